// matsel explain on a small plant where every kind of decision happens once, on the bundled
// sample plant, and against a run without the trace: the same files either way.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "entry/matsel_export.h"
#include "explain_analysis.h"
#include "explain_fixture.h"
#include "explain_run.h"
#include "workbench.h"

namespace {

using explain_test::Plant;
using Json = nlohmann::json;

// E-1 is the component the expected texts below describe. Slot and run_dir keep their defaults, so
// a test that needs an entry filter or a directory of its own sets them on the returned copy.
tools::ExplainOptions Options(const Plant& plant) {
    tools::ExplainOptions options;
    options.project = plant.Project();
    options.component = "E-1";
    options.kb = plant.Kb();
    return options;
}

// An empty slot leaves the report unfiltered, so shell, tube, allowance and cladding entries can
// all be looked up in one string.
std::string Text(const tools::RunRecord& run, const std::string& slot = "") {
    std::ostringstream out;
    tools::WriteExplainText(run, slot, out);
    return out.str();
}

// Returns a reference into doc, so doc must outlive the result. The name is compared exactly, case
// included, unlike the slot option. A missing entry throws with its name, so the test fails there
// and not later on an unrelated lookup.
const Json& Entry(const Json& doc, const std::string& name) {
    for (const Json& entry : doc.at("entries"))
        if (entry.at("name").get<std::string>() == name) return entry;
    throw std::runtime_error("no entry " + name);
}

// The rows follow from a few numbers. 50 DEG C is 50 x 1.8 + 32 = 122 F, so the stream at 200 F is
// hotter and sets the process temperature. M1's window ends at 170 F: with +/-10 it reaches 180
// and misses by 20, with +/-40 it reaches 210 and matches. Tolerances double from 10 to 20 to 40
// while confidence falls from 1 to 0.95 to 0.9025. M6's malformed line is judged by the default
// range of 300 to 400 F, so even widened to 260 it misses by 60.
TEST(Explain, TextNamesEveryDecision) {
    Plant plant;
    const tools::RunRecord run = tools::RunExplained(Options(plant));
    // 1 is the selection's success value. The test stops here on any other result, since the rows
    // below would then fail without saying why.
    ASSERT_EQ(run.result, 1);
    const std::string text = Text(run);
    // One row per decision a reader must find, in the words the text uses.
    const char* const expected[] = {
        // process conditions
        "#1 \"S-WARM\", port function \"Shell side inlet\": stream (type 3305); temperature "
        "50 DEG C = 122 F; fluid \"Acid\"; the first to count: taken",
        "#2 \"S-HOT\", port function \"Shell side outlet\": stream (type 3305); temperature "
        "200 DEG F = 200 F; fluid \"Acid\"; hotter than 122 F: taken",
        "#3 \"S-T\", port function \"Tube side inlet\": the port function does not contain "
        "\"Shell\": not read",
        "#4 \"S-WARM\", port function (none): no port function, so it belongs to no side: skipped",
        "=> fluid \"Acid\" at 200 F, from \"S-HOT\"",
        // corrosion knowledge, default ranges
        "Corrosion knowledge: \"Acid - Corrosion\", the fluid's own object in MATERIAL",
        "Default temperature range: 300 to 400 F",
        // sweeps with their tolerances, and the widening
        "Sweep 1 of the rules: confidence 1, tolerances +/-10 F and +/-10",
        "Sweep 3 of the rules: confidence 0.9025, tolerances +/-40 F and +/-40 (no line "
        "matched before: confidence x 0.95, tolerances doubled)",
        // rule lines: outside by how much, worse than the objective, malformed
        "\"M1\" line \"B -[(100,0),(170,100)]\": window 100 to 170 F / 0 to 100, widened 90 to "
        "180 F / -10 to 110; outside: temperature 200 F is above the widened window 90 to 180 "
        "by 20 F",
        "\"M2\" line \"D\": grade D is worse than the objective C, skipped",
        "\"M6\" line \"C+ [(50,0)]\": window 300 to 400 F / 0 to 100, widened 260 to 440 F / -40 "
        "to 140; outside: temperature 200 F is below the widened window 260 to 440 by 60 F",
        "malformed, the parser says: obj==Acid - Corrosion. Expecting \"-\" at the begining of "
        "string \"(50,0)]\".",
        "\"M1\" line \"B -[(100,0),(170,100)]\": window 100 to 170 F / 0 to 100, widened 60 to "
        "210 F / -40 to 140; placed in grade B",
        // equivalents, mapping, limits
        "Equivalent: grade B gains \"M5\", an equivalent plate material of \"M1\"",
        "Tube mapping (PLATE \"Equivalent tube materials\"): grade B: \"M5\" maps to \"T1\", "
        "which the list already holds: removed",
        "Limit filter: grade B: \"M4\": PLATE limit \"MAX T\" \"TEMP I = 150 F\" gives 150 F < "
        "process 200 F: "
        "removed",
        "Limit filter: grade C: \"M7\": not an object of PLATE: removed",
        // relaxation count and final confidence
        "Handed back: confidence 0.9025 after 2 relaxation(s): B: M1, M5;",
        // stored lists and allowances
        "grade B (\"Shell material-B-E-1\"): M1, M5; allowance",
        "Stored: allowance object \"Shell allowance-All Classes-E-1\":",
        // the deciding line and window of every stored candidate
        "grade B \"M1\": \"M1\" line \"B -[(100,0),(170,100)]\" of \"Acid - Corrosion\": 200 F "
        "/ 100 lies in its window 100 to 170 F / 0 to 100 widened to 60 to 210 F / -40 to 140",
        "grade B \"M5\": \"M1\" line \"B -[(100,0),(170,100)]\" of \"Acid - Corrosion\": 200 F "
        "/ 100 lies in its window 100 to 170 F / 0 to 100 widened to 60 to 210 F / -40 to 140; "
        "\"M5\" added as an equivalent plate material of \"M1\"",
        "grade B \"T1\": \"M1\" line \"B -[(100,0),(170,100)]\"",
        // each removal with its reason
        "\"M4\": grade B lost in the limit filter: PLATE limit \"MAX T\" \"TEMP I = 150 F\" "
        "gives 150 F < process 200 F: removed",
        "\"M7\": grade C lost in the limit filter: not an object of PLATE: removed",
        "\"M5\": grade B lost in the tube mapping: its tube material \"T1\" is already in grade "
        "B: removed",
        "\"M4\": grade B lost in the limit filter: not an object of TUBEMATL: removed",
        "\"M3\": line \"A -[(400,0),(500,100)]\": outside: temperature 200 F is below the "
        "widened window 360 to 540 by 160 F",
        // the skipped entry
        "Entry 4 of 4: \"Clad material\", class \"Clad Plate\", side \"Shell side\"\n  skipped: "
        "the class contains \"Clad\" and the project criterion \"Explore Cladding Option\" is "
        "not \"Yes\"",
    };
    // The match is verbatim, so a changed word, number format or line break in the report breaks
    // its row. EXPECT lets the loop go on and list all the missing rows in one run.
    for (const char* row : expected) EXPECT_NE(text.find(row), std::string::npos) << row;
    // Decision order: the first sweep comes before the placement, the mapping after it.
    EXPECT_LT(text.find("Sweep 1 of the rules"), text.find("placed in grade B"));
    // Both comparisons use the first occurrence of each text. A text that is absent gives npos,
    // the largest size_t, and would pass as the later one; the loop above has already reported
    // that case.
    EXPECT_LT(text.find("placed in grade B"), text.find("Equivalent: grade B gains"));
}

TEST(Explain, JsonParsesAndHoldsTheSame) {
    Plant plant;
    // One run record feeds both writers, so a difference between text and JSON comes from the
    // writers and not from two separate runs.
    const tools::RunRecord run = tools::RunExplained(Options(plant));
    std::ostringstream out;
    tools::WriteExplainJson(run, "", out);
    const Json doc = Json::parse(out.str());
    EXPECT_EQ(doc.at("component"), "E-1");
    EXPECT_EQ(doc.at("result"), 1);
    EXPECT_EQ(doc.at("setup").at("desired_class"), "C");
    ASSERT_EQ(doc.at("entries").size(), 4u);

    const Json& shell = Entry(doc, "Shell material");
    const Json& conditions = shell.at("process_conditions");
    EXPECT_EQ(conditions.at("side"), "Shell");
    // The winner is a zero-based index into connections: 1 is S-HOT, which the text numbers #2.
    // The indexes 2 and 3 below are likewise the text's #3 and #4.
    EXPECT_EQ(conditions.at("winner"), 1);
    EXPECT_EQ(conditions.at("fluid"), "Acid");
    EXPECT_EQ(conditions.at("connections").at(0).at("read").at("temperature_units"), "DEG C");
    // The value is converted from 50 DEG C in floating point, hence a tolerance and not equality.
    EXPECT_NEAR(conditions.at("connections").at(0).at("read").at("temperature_f").get<double>(),
                122, 1e-9);
    EXPECT_EQ(conditions.at("connections").at(2).at("outcome"), "other side");
    EXPECT_EQ(conditions.at("connections").at(3).at("outcome"), "no port function");

    const Json& selection = shell.at("selection");
    EXPECT_EQ(selection.at("relaxations"), 2);
    EXPECT_NEAR(selection.at("confidence").get<double>(), 0.9025, 1e-12);
    // Two relaxations mean three sweeps, because the first one runs with the unrelaxed tolerances.
    // The last sweep's tolerance is 10 x 2 x 2 = 40.
    const Json& sweeps = selection.at("passes").at(0).at("sweeps");
    ASSERT_EQ(sweeps.size(), 3u);
    EXPECT_EQ(sweeps.at(2).at("temperature_tolerance"), 40);
    // Stays false when the sweep holds no M6 line at all, so the check fails both for a line left
    // out of the trace and for one recorded without its parser message.
    bool malformed = false;
    for (const Json& line : sweeps.at(2).at("lines"))
        if (line.at("material").get<std::string>() == "M6")
            malformed = line.at("diagnostics").size() == 1 &&
                        line.at("diagnostics").at(0).get<std::string>().find("Expecting \"-\"") !=
                            std::string::npos;
    EXPECT_TRUE(malformed);

    // Every stored candidate with its deciding line and window, as the text says.
    const std::string text = Text(run);
    const Json& candidates = selection.at("candidates");
    ASSERT_EQ(candidates.size(), 2u);
    // Both candidates, M1 and M5, must carry M1's line: M5 came in as its equivalent, so the line
    // that decided it belongs to another material. The original window of 100 to 170 is kept
    // beside the widened one, whose upper end is 170 + 40 = 210.
    for (const Json& c : candidates) {
        EXPECT_EQ(c.at("grade"), "B");
        EXPECT_EQ(c.at("origin").at("line"), "B -[(100,0),(170,100)]");
        EXPECT_EQ(c.at("origin").at("temperature_window").at("low"), 100);
        EXPECT_EQ(c.at("origin").at("temperature_window").at("high"), 170);
        EXPECT_EQ(c.at("origin").at("widened_temperature_window").at("high"), 210);
        // Rebuilds the text report's row from the JSON fields, which ties the two outputs
        // together: the origin's text must appear word for word after the grade and material.
        EXPECT_NE(text.find("grade B \"" + c.at("material").get<std::string>() +
                            "\": " + c.at("origin").at("text").get<std::string>()),
                  std::string::npos)
            << c.at("material").get<std::string>();
    }
    // The index relies on candidates keeping their list order, M1 and then M5. The step records
    // how M5 got in without a matching line of its own.
    EXPECT_EQ(candidates.at(1).at("origin").at("steps").at(0).at("kind"), "equivalent");
    const Json& removals = selection.at("removals");
    // M4 goes because its PLATE limit of 150 F is below the process's 200 F, M7 because PLATE does
    // not hold it. The order of the two is checked as well.
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals.at(0).at("material"), "M4");
    EXPECT_EQ(removals.at(1).at("material"), "M7");
    for (const Json& r : removals) {
        EXPECT_EQ(r.at("step"), "limit filter");
        EXPECT_NE(text.find("\"" + r.at("material").get<std::string>() + "\": grade " +
                            r.at("grade").get<std::string>() +
                            " lost in the limit filter: " + r.at("reason").get<std::string>()),
                  std::string::npos)
            << r.at("material").get<std::string>();
    }
    // The explanation replays the selection from the trace. This flag says that the replay reached
    // the list the engine handed back; without it the origins above could describe a different
    // result.
    EXPECT_TRUE(selection.at("replay_matches_engine").get<bool>());
    const Json& stored = shell.at("stored").at("grades");
    // Only grade B is stored: M7, placed in grade C, was removed, and a grade left without
    // materials gets no entry here.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.at(0).at("grade"), "B");
    EXPECT_EQ(stored.at(0).at("materials").size(), 2u);

    const Json& tube = Entry(doc, "Tube material");
    EXPECT_EQ(tube.at("selection").at("candidates").at(0).at("material"), "T1");
    // In the tube entry the mapping runs before the limit filter, so the first removal is M5,
    // whose tube material T1 was already listed. M4 follows in the limit filter.
    EXPECT_EQ(tube.at("selection").at("removals").at(0).at("step"), "tube mapping");
    EXPECT_FALSE(Entry(doc, "Shell allowance").at("stored").at("allowances").empty());
    // A skipped entry stays in the document with its reason as the outcome, which is why four
    // entries are expected above.
    EXPECT_EQ(Entry(doc, "Clad material").at("outcome"), "skipped: cladding option off");
}

TEST(Explain, SlotFilterAndUnknownSlot) {
    Plant plant;
    tools::ExplainOptions options = Options(plant);
    options.slot = "tube MATERIAL";  // entry names compare without regard to case
    std::ostringstream out, err;
    // Explain returns an exit code, where 0 is success and 2 an input error. This differs from the
    // result in a RunRecord, where 1 is success.
    EXPECT_EQ(tools::Explain(options, out, err), 0);
    EXPECT_NE(out.str().find("\"Tube material\""), std::string::npos);
    EXPECT_EQ(out.str().find("\"Shell material\""), std::string::npos);

    options.slot = "Nozzle";
    // Fresh streams, because the first call has already filled out and the check for empty output
    // would fail on its text.
    std::ostringstream out2, err2;
    EXPECT_EQ(tools::Explain(options, out2, err2), 2);
    EXPECT_NE(err2.str().find("no entry \"Nozzle\""), std::string::npos) << err2.str();
    // The unknown name must be reported before any of the report is written, so that whoever reads
    // the output never gets part of one.
    EXPECT_TRUE(out2.str().empty());
}

TEST(Explain, MissingComponentOrProjectIsAnInputError) {
    Plant plant;
    // An empty component name has to be refused just like an unknown one, with a message and exit
    // code 2.
    for (const char* component : {"X-9", ""}) {
        tools::ExplainOptions options = Options(plant);
        options.component = component;
        std::ostringstream out, err;
        EXPECT_EQ(tools::Explain(options, out, err), 2) << component;
        EXPECT_FALSE(err.str().empty()) << component;
    }
    tools::ExplainOptions options = Options(plant);
    options.project = plant.Path("missing.yaml");
    std::ostringstream out, err;
    EXPECT_EQ(tools::Explain(options, out, err), 2);
    EXPECT_NE(err.str().find("missing.yaml"), std::string::npos) << err.str();
}

// The files a run leaves and what the host was shown, with and without the trace.
struct RunOutput {
    // A text dump of the MSRESULT database, so that stored content is compared and not the raw
    // bytes of the file.
    std::string msresult;
    std::string report;
    // One line per host call with its kind, percent, level, text and answer, in call order. The
    // traced run's lines must be built in the same format to compare equal.
    std::vector<std::string> records;
};

// The files come from dir, but the records come from the process-wide host and are those of
// whatever ran last. Call it before another run replaces them.
RunOutput Collect(const std::string& dir) {
    RunOutput out;
    std::ostringstream dump;
    wb::DumpObjectDatabase((std::filesystem::path(dir) / "MSRESULT").string(), dump);
    out.msresult = dump.str();
    out.report = fixture::ReadFile((std::filesystem::path(dir) / "MATL_SEL.MRP").string());
    for (const wb::Record& r : wb::Host::Get().Records())
        out.records.push_back(std::to_string(r.kind) + " " + std::to_string(r.percent) + " " +
                              std::to_string(r.level) + " " + r.text + " " +
                              (r.ok ? "OK" : "Cancel"));
    return out;
}

TEST(Explain, SameFilesAndHostCallsWithTheTraceOnAndOff) {
    Plant plant;
    // Each run needs its own directory. A second run of a component into the same MSRESULT stores
    // its final values under a name with a suffix, and the dumps would differ for that reason
    // alone.
    const std::string plain = plant.Path("plain");
    const std::string traced = plant.Path("traced");
    std::filesystem::create_directories(plain);
    std::filesystem::create_directories(traced);

    RunOutput without;
    {
        wb::Host& host = wb::Host::Get();
        // The host is a singleton, so settings and records of earlier tests would otherwise carry
        // over into this run.
        host.Reset();
        host.SetKnowledgeBase(plant.Kb());
        host.SetSetting("Report viewer", "");
        host.SetAnswer(wb::Answer::kCancel);
        host.SetQuiet(true);
        auto store = wb::ProjectStore::FromYaml(fixture::ReadFile(plant.Project()), "plant.yaml",
                                                plant.Path("plain/project.store"));
        // OpenComponent hands over ownership. Declared after the store, the component is destroyed
        // before it.
        std::unique_ptr<CqvProjectObject> component(store->OpenComponent("E-1"));
        // The call is given no output directory; its files land in the current one, where Collect
        // looks for them.
        fixture::ScopedCwd cwd(plain);
        // Drops what opening the store and component may have recorded, so that only the calls of
        // the selection itself are compared.
        host.ClearRecords();
        ASSERT_EQ(call_mat_selection(nullptr, nullptr, nullptr, nullptr, store->Project(),
                                     component.get(), store->SimCase(), nullptr,
                                     store->DescriptionPath("E-1").c_str()),
                  1);
        without = Collect(plain);
    }

    tools::ExplainOptions options = Options(plant);
    options.run_dir = traced;
    const tools::RunRecord run = tools::RunExplained(options);
    ASSERT_EQ(run.result, 1);
    RunOutput with = Collect(traced);
    // Collect took the host's present records; the ones to compare are those kept in the run
    // record.
    with.records.clear();
    for (const wb::Record& r : run.host_records)
        with.records.push_back(std::to_string(r.kind) + " " + std::to_string(r.percent) + " " +
                               std::to_string(r.level) + " " + r.text + " " +
                               (r.ok ? "OK" : "Cancel"));

    // Two failed dumps would both be empty and compare equal, so the plain run must have produced
    // something first.
    EXPECT_FALSE(without.msresult.empty());
    EXPECT_EQ(with.msresult, without.msresult);
    EXPECT_EQ(with.report, without.report);
    EXPECT_EQ(with.records, without.records);
    wb::Host::Get().Reset();
}

// Every component of the sample plant: each stored material is explained by a rule line, and
// the replay of the deciding pass gives what the engine handed back.
TEST(Explain, EverySampleComponentIsExplained) {
    const std::string source = fixture::SourceDir();
    fixture::TempDir dir;
    std::unique_ptr<wb::ProjectStore> store;
    std::vector<std::string> components;
    {
        // This store is opened only to learn the component names and is closed again before the
        // runs, each of which opens the project for itself.
        wb::Host::Get().Reset();
        store = wb::ProjectStore::FromYaml(
            fixture::ReadFile(source + "/examples/demo-plant.yaml"), "demo-plant.yaml",
            dir / "names.store");
        components = store->ComponentNames();
        store.reset();
    }
    // Without any names the loop below would check nothing and the test would pass.
    ASSERT_FALSE(components.empty());
    for (const std::string& name : components) {
        tools::ExplainOptions options;
        options.project = source + "/examples/demo-plant.yaml";
        options.component = name;
        options.kb = source + "/kb";
        const tools::RunRecord run = tools::RunExplained(options);
        EXPECT_EQ(run.result, 1) << name;
        for (const tools::EntryRecord& entry : run.entries) {
            // Entries without a selection have no deciding pass to replay.
            if (!entry.selection.present) continue;
            const std::string row = name + " / " + entry.entry.name;
            const tools::PassRecord* pass = tools::DecidingPass(entry.selection);
            // The pass is dereferenced on the next line, so a null one has to end the test here.
            ASSERT_NE(pass, nullptr) << row;
            const tools::PassAnalysis analysis = tools::AnalysePass(*pass, entry.selection);
            EXPECT_TRUE(analysis.matches_engine) << row;
            for (const tools::StoredGrade& grade : entry.stored_grades)
                for (const std::string& material : grade.materials) {
                    // A material counts as explained only when the replay lists it in the very
                    // grade it is stored under and its origin points to a rule line. The same name
                    // in another grade, or a candidate without a line, is not enough.
                    bool explained = false;
                    for (const tools::GradeCandidates& list : analysis.lists)
                        for (const tools::Candidate& c : list.candidates)
                            if (list.grade == grade.grade && c.name == material && c.origin.line)
                                explained = true;
                    EXPECT_TRUE(explained) << row << ": " << grade.grade << " " << material;
                }
        }
    }
}

}  // namespace
