// matsel report --html on a slot with more candidates than a chart draws: each chart draws the
// first twelve and the chosen one, and one line counts the rest by grade; the table of
// alternatives lists every candidate. A name too long for a chart's label is cut there and shown
// whole in the table. The header gives the criteria as the run took them; a run that priced nothing lists its
// candidates as not priced. And a refused project text leaves no scratch folder in
// the temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

using clitest::Matsel;

// The texts between each `open` (an element's start) and the next `close` after it.
std::vector<std::string> Sections(const std::string& html, const std::string& open,
                                  const std::string& close) {
    std::vector<std::string> found;
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
        const std::size_t end = html.find(close, at);
        found.push_back(html.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return found;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The text of each <text> element of an SVG section.
std::vector<std::string> Texts(const std::string& svg) {
    std::vector<std::string> texts;
    for (const std::string& element : Sections(svg, "<text", "</text>"))
        texts.push_back(element.substr(element.find('>') + 1));
    return texts;
}

// SS (grade A) with 19 equivalents and CS (grade C, the cheapest) with 4: 25 candidates of
// the shell, the chosen CS after the 20 of grade A.
std::map<std::string, std::string> ManyEquivalents() {
    std::string plate = "objects:\n", cost = "objects:\n";
    auto add = [&](const std::string& base, int count, double price) {
        std::string equivalents;
        for (int i = 1; i <= count; ++i) {
            const std::string name = base + "-" + std::to_string(i);
            equivalents += (i > 1 ? ", " : "") + name;
            plate += "  - {name: " + name + ", slots: {MAX T: TEMP HI = 800 F}}\n";
            cost += "  - {name: " + name + ", slots: {Cost per kg: {number: " +
                    std::to_string(price + i) + ", units: USD/KG}, Density: {number: 7900, "
                    "units: KG/M3}}}\n";
        }
        plate += "  - {name: " + base + ", slots: {MAX T: TEMP HI = 800 F, Equivalent plate "
                 "materials: [" + equivalents + "]}}\n";
        cost += "  - {name: " + base + ", slots: {Cost per kg: {number: " + std::to_string(price) +
                ", units: USD/KG}, Density: {number: 7900, units: KG/M3}}}\n";
    };
    add("SS", 19, 4);
    add("CS", 4, 1);
    return {{"PLATE", plate}, {"COST", cost}};
}

TEST(ReportPage, ChartsFoldWhatTheyDoNotDrawAndTheTableListsEveryCandidate) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path(), ManyEquivalents());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    const clitest::Ran run = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                     "work", "--quiet", "--yes", "--component", "V-1"},
                                    dir.Path());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const clitest::Ran results =
        Matsel({"results", "--workdir", "work", "--component", "V-1", "--json"}, dir.Path());
    ASSERT_EQ(results.exit_code, 0) << results.err;
    const nlohmann::json costs = nlohmann::json::parse(results.out)["costs"];
    ASSERT_EQ(costs.size(), 1u) << results.out;
    const nlohmann::json& candidates = costs[0]["candidates"];
    ASSERT_EQ(candidates.size(), 25u) << results.out;
    ASSERT_EQ(costs[0]["chosen"], "CS") << results.out;
    std::size_t chosen_at = 0;
    while (chosen_at < candidates.size() && !candidates[chosen_at]["chosen"].get<bool>())
        ++chosen_at;
    ASSERT_GE(chosen_at, 12u) << "the chosen candidate must stand past the drawn twelve";

    const clitest::Ran report = Matsel({"report", "--workdir", "work", "--project", "plant.yaml",
                                        "--kb", "kb", "--html", "page.html"},
                                       dir.Path());
    ASSERT_EQ(report.exit_code, 0) << report.out << report.err;
    const std::string html = fixture::ReadFile(dir / "page.html");

    // 12 drawn of grade A, the chosen CS drawn too; 8 of grade A and the 4 CS equivalents not.
    const std::string folded =
        "and 12 more candidates, not drawn (grade A: 8, C: 4); the table lists them all";
    const std::vector<std::string> bars = Sections(html, "<svg class=\"costs\"", "</svg>");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(Count(bars[0], "<rect"), 13u) << bars[0];
    std::set<std::string> drawn;
    for (const std::string& text : Texts(bars[0])) drawn.insert(text);
    EXPECT_TRUE(drawn.count("CS")) << "the chosen one is not drawn:\n" << bars[0];
    EXPECT_NE(bars[0].find("\xE2\x97\x80 chosen"), std::string::npos) << bars[0];
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_TRUE(drawn.count(candidates[i]["material"].get<std::string>()))
            << candidates[i]["material"] << " is among the first twelve and not drawn";
    for (std::size_t i = 12; i < candidates.size(); ++i) {
        if (i == chosen_at) continue;
        EXPECT_FALSE(drawn.count(candidates[i]["material"].get<std::string>()))
            << candidates[i]["material"] << " is drawn though it is counted";
    }
    EXPECT_NE(bars[0].find(folded), std::string::npos) << bars[0];

    const std::vector<std::string> windows = Sections(html, "<svg class=\"windows\"", "</svg>");
    ASSERT_EQ(windows.size(), 1u) << html;
    EXPECT_NE(windows[0].find(folded), std::string::npos) << windows[0];
    EXPECT_NE(windows[0].find(">CS</text>"), std::string::npos)
        << "the chosen one has no row in the grade-window chart:\n" << windows[0];

    const std::vector<std::string> tables =
        Sections(html, "<table class=\"alternatives\"", "</table>");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Count(tables[0], "<tr"), candidates.size() + 1) << "a head row and one per candidate";
    for (const nlohmann::json& c : candidates)
        EXPECT_NE(tables[0].find("<td>" + c["material"].get<std::string>() + "</td>"),
                  std::string::npos)
            << c["material"] << " is not in the table";
}

// A material named longer than a chart's row label, with markup characters: each chart cuts
// its label (on a character, before escaping) and carries the whole name as the label's
// tooltip; the tables show it whole.
TEST(ReportPage, LongNameIsCutInChartLabelsAndWholeInTables) {
    const std::string name = "St\xC3\xA4inless <316L> \"low carbon\" & annealed, pickled plate";
    const std::string escaped =
        "St\xC3\xA4inless &lt;316L&gt; &quot;low carbon&quot; &amp; annealed, pickled plate";
    const std::string label = "St\xC3\xA4inless &lt;316L&gt; &quot;low car\xE2\x80\xA6";  // 25 characters and the ellipsis
    std::map<std::string, std::string> kb = clitest::SmallKb();
    for (const char* db : {"MATERIAL", "PLATE", "CLADMATL", "COST"}) {
        std::string& text = kb[db];
        for (std::size_t at = text.find("SS"); at != std::string::npos; at = text.find("SS", at))
            text.replace(at, 2, "'" + name + "'"), at += name.size() + 2;
    }
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path(), kb);
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    const clitest::Ran run = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                     "work", "--quiet", "--yes", "--component", "V-1"},
                                    dir.Path());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const clitest::Ran report = Matsel({"report", "--workdir", "work", "--project", "plant.yaml",
                                        "--kb", "kb", "--html", "page.html"},
                                       dir.Path());
    ASSERT_EQ(report.exit_code, 0) << report.out << report.err;
    const std::string html = fixture::ReadFile(dir / "page.html");
    for (const char* chart : {"<svg class=\"costs\"", "<svg class=\"windows\""}) {
        const std::vector<std::string> svgs = Sections(html, chart, "</svg>");
        ASSERT_EQ(svgs.size(), 1u) << chart << html;
        const std::vector<std::string> texts = Texts(svgs[0]);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "<title>" + escaped + "</title>" + label),
                  texts.end())
            << chart << " has no cut label for the long name:\n" << svgs[0];
    }
    const std::vector<std::string> tables =
        Sections(html, "<table class=\"alternatives\"", "</table>");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NE(tables[0].find("<td>" + escaped + "</td>"), std::string::npos) << tables[0];
}

// A run whose cost question was answered Cancel priced nothing: the summary shows the slot
// with no choice, the table lists the candidates as not priced, there is no cost chart, and
// the CSV has their rows with empty numbers.
TEST(ReportPage, UnpricedRunListsCandidatesAsNotPriced) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    const clitest::Ran run = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                     "work", "--quiet", "--no", "--component", "V-1"},
                                    dir.Path());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const clitest::Ran report = Matsel({"report", "--workdir", "work", "--project", "plant.yaml",
                                        "--kb", "kb", "--html", "page.html", "--csv", "rows.csv"},
                                       dir.Path());
    ASSERT_EQ(report.exit_code, 0) << report.out << report.err;
    const std::string html = fixture::ReadFile(dir / "page.html");
    const std::vector<std::string> summary = Sections(html, "<table id=\"summary\"", "</table>");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("<td>(none)</td><td>-</td><td class=\"num\">-</td><td "
                              "class=\"num\">-</td></tr>"),
              std::string::npos)
        << summary[0];
    const std::vector<std::string> tables =
        Sections(html, "<table class=\"alternatives\"", "</table>");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Count(tables[0], "<td>not priced</td>"), 2u) << tables[0];
    EXPECT_EQ(Count(html, "<svg class=\"costs\""), 0u);
    EXPECT_NE(html.find("No candidate of this slot was priced."), std::string::npos);
    EXPECT_EQ(fixture::ReadFile(dir / "rows.csv"),
              "component,slot,material,grade,allowance,allowance_units,direct_cost,cost_units,"
              "chosen\r\n"
              "V-1,Shell material,SS,A,,,,,no\r\n"
              "V-1,Shell material,CS,C,,,,,no\r\n");
}

// The header's row of that name: the text of its cell.
std::string HeaderRow(const std::string& html, const std::string& name) {
    const std::string start = "<tr><th>" + name + "</th><td>";
    const std::size_t at = html.find(start);
    if (at == std::string::npos) return "(no row " + name + ")";
    const std::size_t from = at + start.size();
    return html.substr(from, html.find("</td>", from) - from);
}

// The header names the project and gives the objective and equipment life as the run took
// them: whole years, the defaults where the criteria leave them out.
TEST(ReportPage, HeaderGivesTheCriteriaAsTheRunTookThem) {
    struct Case {
        const char* criteria;  // the plant's criteria block
        const char* objective;
        const char* life;
    };
    const Case cases[] = {
        {"criteria:\n  Desired Objective: C\n  Maximum Life of Equipment: {number: 12.9, units: Year}\n",
         "C", "12 years"},
        {"criteria:\n  Desired Objective: B\n  Maximum Life of Equipment: {number: 1, units: Year}\n",
         "B", "1 year"},
        {"criteria:\n  Desired Objective: B\n", "B", "5 years"},
        {"", "C", "5 years"},
    };
    const std::string plant = clitest::SmallPlant();
    const std::size_t from = plant.find("criteria:"), to = plant.find("streams:");
    ASSERT_NE(from, std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        fixture::TempDir dir;
        clitest::WriteSmallKb(dir.Path());
        fixture::WriteFile(dir / "plant.yaml", plant.substr(0, from) + c.criteria + plant.substr(to));
        const clitest::Ran run = Matsel({"run", "--project", "plant.yaml", "--kb", "kb",
                                         "--workdir", "work", "--quiet", "--yes", "--component",
                                         "V-1"},
                                        dir.Path());
        ASSERT_LE(run.exit_code, 3) << run.out << run.err;
        const clitest::Ran report = Matsel({"report", "--workdir", "work", "--project",
                                            "plant.yaml", "--kb", "kb", "--html", "page.html"},
                                           dir.Path());
        ASSERT_EQ(report.exit_code, 0) << report.out << report.err;
        const std::string html = fixture::ReadFile(dir / "page.html");
        EXPECT_EQ(HeaderRow(html, "Project"), "Small Plant");
        EXPECT_EQ(HeaderRow(html, "Project file"), (fs::path(dir.Path()) / "plant.yaml").string());
        EXPECT_EQ(HeaderRow(html, "Objective"), c.objective);
        EXPECT_EQ(HeaderRow(html, "Equipment life"), c.life);
    }
}

// The small knowledge base and plant in dir, V-1 run in dir/work with its trials priced.
void RunSmallPlantPriced(const fixture::TempDir& dir) {
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    ASSERT_EQ(Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir", "work",
                      "--quiet", "--yes", "--component", "V-1"},
                     dir.Path())
                  .exit_code,
              0);
}

// The temporary directory of a child process, set for the lifetime of the object.
class ScopedTempDir {
public:
    explicit ScopedTempDir(const std::string& dir) {
#if defined(_WIN32)
        for (const char* name : {"TMP", "TEMP"}) {
            const char* was = std::getenv(name);
            saved_.emplace_back(name, was ? was : "");
            _putenv_s(name, dir.c_str());
        }
#else
        const char* was = std::getenv("TMPDIR");
        saved_.emplace_back("TMPDIR", was ? was : "");
        setenv("TMPDIR", dir.c_str(), 1);
#endif
    }
    ~ScopedTempDir() {
        for (const auto& [name, value] : saved_) {
#if defined(_WIN32)
            _putenv_s(name.c_str(), value.c_str());
#else
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
#endif
        }
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(ReportPage, RefusedProjectTextLeavesNoScratchFolder) {
    fixture::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(RunSmallPlantPriced(dir));
    // A temperature in units the workbench does not know: the project text is refused.
    std::string refused = clitest::SmallPlant();
    refused.replace(refused.find("units: DEG F"), 12, "units: DEG X");
    fixture::WriteFile(dir / "refused.yaml", refused);
    const std::string tmp = dir / "tmp";
    fs::create_directories(tmp);
    clitest::Ran report;
    {
        ScopedTempDir scoped(tmp);
        report = Matsel({"report", "--workdir", "work", "--project", "refused.yaml", "--kb", "kb",
                         "--csv", "page.csv", "--html", "page.html"},
                        dir.Path());
    }
    EXPECT_EQ(report.exit_code, 2) << report.out << report.err;
    EXPECT_NE(report.err.find("refused.yaml"), std::string::npos) << report.err;
    EXPECT_FALSE(fs::exists(dir / "page.csv"));
    EXPECT_FALSE(fs::exists(dir / "page.html"));
    for (const fs::directory_entry& left : fs::directory_iterator(tmp))
        ADD_FAILURE() << left.path() << " is left in the temporary directory";
}

// --xlsx in a build without the XLSX writer (the Windows build) is refused before any file of
// the call is written; where the writer is built in, the workbook is written beside the page.
TEST(ReportPage, XlsxWithoutTheWriterIsRefusedBeforeAnythingIsWritten) {
    fixture::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(RunSmallPlantPriced(dir));
    const clitest::Ran report =
        Matsel({"report", "--workdir", "work", "--project", "plant.yaml", "--kb", "kb", "--html",
                "page.html", "--csv", "page.csv", "--xlsx", "page.xlsx"},
               dir.Path());
#if defined(_WIN32)
    EXPECT_EQ(report.exit_code, 2) << report.out << report.err;
    EXPECT_NE(report.err.find("page.xlsx: this build of matsel has no XLSX writer"),
              std::string::npos)
        << report.err;
    for (const char* name : {"page.html", "page.csv", "page.xlsx"})
        EXPECT_FALSE(fs::exists(dir / name)) << name << " was written";
#else
    EXPECT_EQ(report.exit_code, 0) << report.out << report.err;
    for (const char* name : {"page.html", "page.csv", "page.xlsx"})
        EXPECT_TRUE(fs::exists(dir / name)) << name << " was not written";
#endif
}

}  // namespace
