// bench_report: merges the figures files of the benchmark programs into one JSON document
// (dotted keys become nested objects), adds the machine the figures were taken on, and prints
// the table of the headline figures against their targets.
//   bench_report --out FILE.json FIGURES...
#include <sqlite3.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "results.h"

namespace {

// One member of the JSON tree. The map keeps children sorted by name, so the order in the document
// does not depend on the order in which figures were put.
struct Node {
    bool leaf = false;
    std::string value;  // JSON text of a leaf
    std::map<std::string, std::unique_ptr<Node>> children;
};

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // An escape is six characters and the terminating null, so it fits.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[64];
    // Six significant digits: 1234567 is written as 1.23457e+06, which JSON accepts as a number.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The json argument must already be JSON text, from Quote or Number, because Write copies it out
// as it is. Putting the same key twice keeps the later value.
void Put(Node& root, const std::string& key, const std::string& json) {
    Node* node = &root;
    std::size_t start = 0;
    while (true) {
        // For run_ms_median.n1000 the first pass finds the dot at 13 and enters run_ms_median; the
        // second starts at 14, finds no dot, takes the rest as n1000 and ends the loop.
        const std::size_t dot = key.find('.', start);
        const std::string part = key.substr(start, dot == std::string::npos ? dot : dot - start);
        auto& child = node->children[part];
        if (!child) child = std::make_unique<Node>();
        node = child.get();
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    node->leaf = true;
    node->value = json;
}

void Write(const Node& node, std::ostream& out, int indent) {
    // A node that has children is written as an object even if it is marked as a leaf.
    if (node.leaf && node.children.empty()) {
        out << node.value;
        return;
    }
    out << "{\n";
    bool first = true;
    for (const auto& [key, child] : node.children) {
        // The comma goes before every member but the first, which leaves none after the last.
        if (!first) out << ",\n";
        first = false;
        out << std::string(static_cast<std::size_t>(indent + 2), ' ') << Quote(key) << ": ";
        // The child gets the indent of its own key, so its closing brace lines up with that key.
        Write(*child, out, indent + 2);
    }
    out << "\n" << std::string(static_cast<std::size_t>(indent), ' ') << "}";
}

// Gives the text after the first colon of the first line that starts with the prefix, without
// leading blanks: "MemTotal:   100 kB" gives "100 kB". A missing file or line gives an empty
// string, which ends up in the report as "".
std::string FirstLine(const char* file, const char* prefix) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) {
            const std::size_t colon = line.find(':');
            std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    return "";
}

void Machine(Node& root) {
    Put(root, "machine.cpu", Quote(FirstLine("/proc/cpuinfo", "model name")));
    Put(root, "machine.cores", Number(std::thread::hardware_concurrency()));
    Put(root, "machine.memory", Quote(FirstLine("/proc/meminfo", "MemTotal")));
    struct utsname name {};
    // When the call fails the member is left out rather than written empty; the load average below
    // is treated the same way.
    if (uname(&name) == 0)
        Put(root, "machine.system", Quote(std::string(name.sysname) + " " + name.release));
    Put(root, "machine.compiler", Quote("g++ " __VERSION__));
    Put(root, "machine.sqlite", Quote(sqlite3_libversion()));
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) Put(root, "machine.load_average_1min", Number(load[0]));
    char when[32];
    const std::time_t now = std::time(nullptr);
    // The trailing Z marks UTC, so the time has to come from gmtime and not localtime.
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    Put(root, "machine.date", Quote(when));
}

// The limit is in the displayed unit, since main multiplies the figure by scale before comparing.
// A share of 0.08 with scale 100 becomes 8 and meets a limit of 10 %.
struct Target {
    const char* key;
    const char* what;
    double limit;
    bool below;  // the figure must be at most the limit (else at least)
    double scale;
    const char* unit;
};

const Target kTargets[] = {
    {"floor_ratio_1000", "one run at N = 1,000 / its floor", 1.5, true, 1, "x"},
    {"scaling_5000_over_1000", "run at N = 5,000 / run at N = 1,000", 5.5, true, 1, "x"},
    {"scaling_100000_over_10000", "run at N = 100,000 / run at N = 10,000", 11, true, 1, "x"},
    {"load_100000_seconds", "load of the N = 100,000 YAML (own process)", 15, true, 1, "s"},
    {"load_100000_mb", "peak memory of that load", 500, true, 1, "MB"},
    {"plant_1000_seconds", "1,000 components, matsel run --all --no", 10, true, 1, "s"},
    {"report_1000_seconds", "1,000 components, matsel report --html --csv", 2, true, 1, "s"},
    {"peak_rss_mb", "peak memory of one run (own process)", 30, true, 1, "MB"},
    {"trial_name_share_1000", "trial-name probes in a 1,000-trial optimisation", 10, true, 100,
     "%"},
};

}  // namespace

// Exit codes: 2 for missing arguments, 1 when the JSON cannot be written, 0 otherwise. A missed
// target does not change the code; it shows only in the printed table.
int main(int argc, char** argv) {
    std::string out;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            inputs.push_back(arg);
    }
    if (out.empty() || inputs.empty()) {
        std::fprintf(stderr, "usage: bench_report --out FILE.json FIGURES...\n");
        return 2;
    }
    bench::Figures all;
    for (const std::string& input : inputs) {
        bench::Figures one;
        // An unreadable input is reported and skipped, so one failed benchmark does not cost the
        // report of the others; its figures then count as not measured.
        if (!one.Load(input)) {
            std::fprintf(stderr, "bench_report: cannot read %s (left out)\n", input.c_str());
            continue;
        }
        // Files are merged in command-line order, and a key found in several files keeps the value
        // of the last.
        for (const auto& [key, value] : one.Values()) all.Set(key, value);
        for (const auto& [key, text] : one.Texts()) all.SetText(key, text);
    }
    Node root;
    Machine(root);
    // The figures go in after the machine data, so a figure with the same dotted key would replace
    // the machine's entry.
    for (const auto& [key, value] : all.Values()) Put(root, key, Number(value));
    for (const auto& [key, text] : all.Texts()) Put(root, key, Quote(text));
    {
        std::ofstream file(out, std::ios::trunc);
        Write(root, file, 0);
        file << "\n";
        // Closed explicitly so that a failed final flush is caught by the test below, before the
        // table is printed.
        file.close();
        if (!file) {
            std::fprintf(stderr, "bench_report: cannot write %s\n", out.c_str());
            return 1;
        }
    }

    std::printf("\n%-24s %-50s %10s %10s  %s\n", "figure", "what", "value", "target", "");
    bool all_met = true;
    for (const Target& t : kTargets) {
        if (!all.Has(t.key)) {
            std::printf("%-24s %-50s %10s %10s  %s\n", t.key, t.what, "-", "", "not measured");
            // A target without a figure counts as not met, so a partial run cannot end with "every
            // target met".
            all_met = false;
            continue;
        }
        const double value = all.Get(t.key) * t.scale;
        // The limit itself passes. The comparison uses the unrounded value: 1.504 against 1.5 is
        // printed as 1.5 but is NOT MET.
        const bool met = t.below ? value <= t.limit : value >= t.limit;
        all_met = all_met && met;
        char shown[32], limit[32];
        std::snprintf(shown, sizeof shown, "%.3g %s", value, t.unit);
        std::snprintf(limit, sizeof limit, "%s%g %s", t.below ? "<= " : ">= ", t.limit, t.unit);
        std::printf("%-24s %-50s %10s %10s  %s\n", t.key, t.what, shown, limit,
                    met ? "met" : "NOT MET");
    }
    // Prints a figure that has no target. An absent one is skipped silently and leaves all_met
    // alone, unlike in the loop above.
    const auto row = [&](const char* key, const char* what, double scale, const char* unit) {
        if (!all.Has(key)) return;
        std::printf("%-24s %-50s %7.4g %s\n", key, what, all.Get(key) * scale, unit);
    };
    std::printf("\n");
    // The rate is stored per second and scaled to millions: 2500000 lines are shown as 2.5 M/s.
    row("rule_lines_per_second", "rule lines parsed and evaluated per second", 1e-6, "M/s");
    row("run_ms_median.n100", "one run, N = 100 (median)", 1, "ms");
    row("run_ms_median.n1000", "one run, N = 1,000 (median)", 1, "ms");
    row("run_ms_median.n5000", "one run, N = 5,000 (median)", 1, "ms");
    row("run_ms_median.n10000", "one run, N = 10,000 (median)", 1, "ms");
    row("run_ms_median.n100000", "one run, N = 100,000 (median)", 1, "ms");
    row("floor_ms_median.n1000", "its floor, N = 1,000 (median)", 1, "ms");
    row("floor_ratio_100", "run / floor at N = 100", 1, "x");
    row("floor_ratio_5000", "run / floor at N = 5,000", 1, "x");
    row("floor_ratio_100000", "run / floor at N = 100,000", 1, "x");
    row("reads_100000_over_10000", "reads of a run, N = 100,000 / N = 10,000", 1, "x");
    row("per_read_100000_over_10000", "run time per read, N = 100,000 / N = 10,000", 1, "x");
    row("run_us_per_read.n10000", "run time per read, N = 10,000 (fastest run)", 1, "us");
    row("run_us_per_read.n100000", "run time per read, N = 100,000 (fastest run)", 1, "us");
    row("load_100000_yaml_mb", "YAML text of the N = 100,000 load", 1, "MB");
    row("project_load_mb", "peak memory, store of a 20,000-component plant", 1, "MB");
    row("project_load.yaml_mb", "its YAML text", 1, "MB");
    row("project_load.seconds", "its load (own process)", 1, "s");
    row("host_calls.n1000.total", "host calls of one run at N = 1,000", 1, "");
    row("trials_1000.optimisation_seconds", "the 1,000-trial optimisation", 1, "s");
    row("trials_1000.evaluate_seconds", "of which evaluations", 1, "s");
    row("trials_1000.probe_seconds", "of which trial-name probes", 1, "s");
    std::printf("\n%s; written: %s\n", all_met ? "every target met" : "not every target met",
                out.c_str());
    return 0;
}
