/*
 * Runs the built matsel program through the system's command interpreter and supplies the YAML
 * texts that command tests feed it. Matsel assembles one command string from quoted parts, sends
 * the program's output to files, and reads these back into a Ran with the exit code. A test
 * normally writes SmallKb through WriteSmallKb and SmallPlant through the fixture first, then
 * calls Matsel with the same directory, so that relative paths in the arguments resolve there. The
 * knowledge base and the plant refer to each other by name, so a name changed in one text has to
 * be followed up in the others.
 */
#include "cli_support.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/fixture.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace clitest {

namespace {

// A POSIX single-quoted string cannot hold a single quote, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. The Windows branch puts a backslash
// before a double quote instead. An empty argument still gives a pair of quotes and so keeps its
// place on the command line.
std::string Quote(const std::string& arg) {
#if defined(_WIN32)
    std::string out = "\"";
    for (char c : arg) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
#else
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

}  // namespace

Ran Matsel(const std::vector<std::string>& args, const std::string& dir) {
    // The captured output goes to a directory of its own, so a test that looks at what matsel left
    // in dir does not find these two files there.
    fixture::TempDir capture;
    const std::string out = capture / "out", err = capture / "err";
#if defined(_WIN32)
    // The /d switch lets cd change the drive as well as the folder. With && the program does not
    // start when the change of folder fails.
    std::string command = "cd /d " + Quote(dir) + " && " + Quote(fixture::BinDir() + "/matsel.exe");
#else
    std::string command = "cd " + Quote(dir) + " && " + Quote(fixture::BinDir() + "/matsel");
#endif
    for (const std::string& arg : args) command += " " + Quote(arg);
#if defined(_WIN32)
    command += " <NUL >" + Quote(out) + " 2>" + Quote(err);
    // When a command holds several quoted parts, cmd strips the first and the last quote of the
    // whole string. This outer pair is there to be stripped, so the quotes around the paths
    // survive.
    command = "\"" + command + "\"";
#else
    // The redirections belong to the command after &&, so a message from cd itself does not land
    // in err.
    command += " </dev/null >" + Quote(out) + " 2>" + Quote(err);
#endif
    Ran ran;
    int status = std::system(command.c_str());
#if defined(_WIN32)
    // Under load, Wine now and then fails to start the command interpreter itself: it never
    // got to the redirections, so the output file does not exist. That start alone is tried
    // once more.
    if (!std::filesystem::exists(out)) status = std::system(command.c_str());
    ran.exit_code = status;
#else
    // On POSIX, std::system gives a wait status, not an exit code: exit code 2 typically arrives
    // as 512 and must be unpacked. A shell that did not exit normally gives -1.
    ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    ran.out = fixture::ReadFile(out);
    ran.err = fixture::ReadFile(err);
#if defined(_WIN32)
    // Under load, Wine's command interpreter now and then fails to start a program that is
    // there ("Can't recognize ... as an internal or external command", status 9009), before
    // the program has run at all: that start alone is tried once more. A program that ran and
    // failed is never run again.
    if (ran.exit_code == 9009 && ran.out.empty() &&
        ran.err.find("as an internal or external command") != std::string::npos) {
        // The same command string opens both files afresh, so the texts of the failed start are
        // overwritten and have to be read again.
        ran.exit_code = std::system(command.c_str());
        ran.out = fixture::ReadFile(out);
        ran.err = fixture::ReadFile(err);
    }
    // A Windows program's text output ends its lines with CR LF.
    for (std::string* text : {&ran.out, &ran.err}) {
        std::string lf;
        // A CR is dropped when an LF follows it directly, and a lone CR stays: "a\r\nb\r" becomes
        // "a\nb\r". The bound on i + 1 keeps the test for the last character inside the text.
        for (std::size_t i = 0; i < text->size(); ++i)
            if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')) lf += (*text)[i];
        *text = lf;
    }
#endif
    return ran;
}

// The texts depend on one another: "Battery acid" leads through "Acid" to the object "Acid -
// Corrosion", and CS and SS each have a PLATE and a COST object. Databases without content are
// still present as "objects: []", because a missing database is itself a finding of kb check.
std::map<std::string, std::string> SmallKb() {
    return {
        {"DESCRIP", R"(objects:
  - name: VES VERT
    slots:
      Shell material: |-
        Plate
        All Fluid
        Corrosion allowance
      Corrosion allowance: |-
        Allowance
        All Fluid
)"},
        {"MENUTEXT", "objects:\n  - {name: Process equipment, slots: {VES VERT: Vertical vessel}}\n"},
        {"MATERIAL", R"(objects:
  - name: Corrosion Rates - Plate
    slots: {A: 0 to 1 mpy, B++: 1 to 2 mpy, B+: 2 to 3 mpy, B: 3 to 5 mpy, C++: 5 to 8 mpy,
            C+: 8 to 10 mpy, C: 10 to 20 mpy, D: 20 to 50 mpy}
  - name: Acid - Corrosion
    slots:
      Temperature: 32 to 300
      Concentration: 0 to 100
      CS: C -[(32,0),(300,100)]
      SS: A
)"},
        {"PXPROP", "objects:\n  - {name: Battery acid, slots: {Representative Chemical: Acid}}\n"},
        {"PLATE", R"(objects:
  - {name: CS, slots: {MAX T: TEMP HI = 1000 F}}
  - {name: SS, slots: {MAX T: TEMP HI = 800 F}}
)"},
        {"APPLICA", "objects: []\n"},
        {"TUBEMATL", "objects: []\n"},
        {"CLADMATL", "objects:\n  - {name: Process Side Cladding Material, slots: {SS: yes}}\n"},
        {"DESIGN", "objects: []\n"},
        {"STD", "objects: []\n"},
        {"COST", R"(objects:
  - {name: CS, slots: {Cost per kg: {number: 1, units: USD/KG}, Density: {number: 7850, units: KG/M3}}}
  - {name: SS, slots: {Cost per kg: {number: 4, units: USD/KG}, Density: {number: 7900, units: KG/M3}}}
)"},
    };
}

std::string WriteSmallKb(const std::string& dir, const std::map<std::string, std::string>& replace) {
    const std::string kb = (fs::path(dir) / "kb").string();
    fs::create_directories(kb);
    std::map<std::string, std::string> texts = SmallKb();
    // A replacement takes the place of the whole text of that database; nothing is merged into it.
    // A name that SmallKb lacks adds another file, and no entry can take one away.
    for (const auto& [name, text] : replace) texts[name] = text;
    for (const auto& [name, text] : texts)
        fixture::WriteFile((fs::path(kb) / (name + ".yaml")).string(), text);
    return kb;
}

// The components list comes last in the text, so extra_component continues it directly. Its dash
// needs the same six spaces of indentation as the two vessels.
std::string SmallPlant(const std::string& extra_component) {
    std::string plant = R"(project: Small Plant
unit_system: 1
criteria:
  Desired Objective: C
  Maximum Life of Equipment: {number: 10, units: Year}
streams:
  - {name: S1, type: 3305, slots: {Temperature: {number: 100, units: DEG F}, Primary fluid component: Acid}}
areas:
  - name: A1
    components:
)";
    for (const char* name : {"V-1", kVessel2}) {
        // The raw string starts with a line break, which ends the name line before category
        // begins.
        plant += std::string("      - name: ") + name + R"(
        category: VES
        item_type: VERT
        slots:
          cards: "part=Shell material; material=CS; volume=1; area=10; allowance=Corrosion allowance"
        description: {Shell material: CS}
        connectors:
          - {name: N1, port_function: Inlet, stream: S1}
)";
    }
    return plant + extra_component;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line break opens no further line: "a\nb\n" gives two entries, and an empty text
    // gives none. Blank lines inside the text are kept as empty strings.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace clitest
