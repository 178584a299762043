// The run's set-up: project criteria and their defaults, the component codes, the cladding
// option, the design code, and the knowledge-base location with its existence checks and the
// results database in the current directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_bench.h"

namespace {

namespace fs = std::filesystem;
using run_test::Bench;

// A project with one component E-1 of the given codes, criteria and configuration lines
// (each a "Key: value" YAML line; empty for none).
std::string Project(const std::string& criteria, const std::string& config = "",
                    const std::string& category = "HE", const std::string& item_type = "TEMA") {
    std::string yaml = "project: Setup Plant\nunit_system: 0\n";
    // The text goes under its section as a single indented line, so a caller can pass only one
    // criterion; an empty text leaves the whole section out, which is how the "not given" rows are
    // made.
    if (!criteria.empty()) yaml += "criteria:\n  " + criteria + "\n";
    if (!config.empty()) yaml += "config:\n  " + config + "\n";
    yaml += "areas:\n  - name: AREA-1\n    components:\n      - name: E-1\n";
    // An empty category leaves the key out of the YAML instead of writing an empty value; the item
    // type is treated the same way.
    if (!category.empty()) yaml += "        category: \"" + category + "\"\n";
    if (!item_type.empty()) yaml += "        item_type: \"" + item_type + "\"\n";
    return yaml;
}

// The life is cut to whole years, not rounded: 12.9 gives 12 and 0.5 gives 0. Zero, a negative
// number and a missing criterion all give the default of 5, so a life of 0 can come only from a
// fraction of a year.
TEST(Setup, LifeOfEquipment) {
    struct Case {
        double years;  // 0 with given false: not given
        bool given;
        int life;
    } cases[] = {
        {12.9, true, 12}, {0.5, true, 0}, {-3, true, 5}, {0, true, 5}, {20, true, 20}, {0, false, 5},
    };
    for (const Case& c : cases) {
        Bench bench;
        // An empty criteria section, then the value written past the loader, which refuses
        // lives under a year.
        bench.LoadProject(Project("Explore Cladding Option: \"No\""));
        // Must follow LoadProject, which builds the store this writes into, and precede the
        // reading of the criteria below.
        if (c.given) bench.SetCriterion("Maximum Life of Equipment", c.years, "Year");
        auto job = bench.Job("E-1");
        // Falling back to the default still counts as success, so the result is 1 in every row.
        EXPECT_EQ(job->ReadProjectCriteria(), 1);
        EXPECT_EQ(job->EquipmentLife(), c.life) << c.years << (c.given ? "" : " (not given)");
    }
}

// An objective that is empty and one that is absent both end as C; no check of the letter's case
// or change to it is made on the way.
TEST(Setup, DesiredObjective) {
    struct Case {
        const char* criterion;
        const char* objective;
    } cases[] = {
        {"Desired Objective: B+", "B+"},
        {"Desired Objective: b+", "b+"},  // kept as written; grade tests ignore case
        {"Desired Objective: \"\"", "C"},
        {"", "C"},
    };
    for (const Case& c : cases) {
        Bench bench;
        bench.LoadProject(Project(c.criterion));
        auto job = bench.Job("E-1");
        job->ReadProjectCriteria();
        EXPECT_EQ(job->DesiredClass(), c.objective) << c.criterion;
    }
}

// HE is filled with blanks to four characters and HEATX cut to HEAT. An item type gains five
// blanks but stops at ten characters: TEMA becomes nine long, ABCDE ten, and ABCDEFGHIJKL loses
// its last two letters. An empty code stays empty. The logic name joins both codes and drops the
// trailing blanks, keeping the inner ones: "HE  " and "TEMA     " give "HE  TEMA".
TEST(Setup, ComponentCodesPaddedAndCut) {
    struct Case {
        const char* category;
        const char* item_type;
        const char* category_code;
        const char* item_type_code;
        const char* logic_name;
    } cases[] = {
        {"HE", "TEMA", "HE  ", "TEMA     ", "HE  TEMA"},
        {"HEATX", "ABCDEFGHIJKL", "HEAT", "ABCDEFGHIJ", "HEATABCDEFGHIJ"},
        {"ABCD", "ABCDE", "ABCD", "ABCDE     ", "ABCDABCDE"},
        {"", "TEMA", "", "TEMA     ", "TEMA"},
        {"HE", "", "HE  ", "", "HE"},
    };
    for (const Case& c : cases) {
        Bench bench;
        bench.LoadProject(Project("", "", c.category, c.item_type));
        auto job = bench.Job("E-1");
        EXPECT_EQ(job->ReadComponentCodes(), 1);
        const std::string row = std::string(c.category) + "/" + c.item_type;
        EXPECT_EQ(job->CategoryCode(), c.category_code) << row;
        EXPECT_EQ(job->ItemTypeCode(), c.item_type_code) << row;
        EXPECT_EQ(job->SelectionLogicName(), c.logic_name) << row;
    }
}

// Only the whole word yes, in any mix of case, turns the option on. Y alone or a trailing blank
// counts as no, as does a missing criterion.
TEST(Setup, CladdingOption) {
    struct Case {
        const char* criterion;
        int explored;
    } cases[] = {
        {"Explore Cladding Option: \"Yes\"", 1}, {"Explore Cladding Option: \"yes\"", 1},
        {"Explore Cladding Option: \"YES\"", 1}, {"Explore Cladding Option: \"Y\"", 0},
        {"Explore Cladding Option: \"No\"", 0},  {"Explore Cladding Option: \"Yes \"", 0},
        {"Explore Cladding Option: \"\"", 0},    {"", 0},
    };
    for (const Case& c : cases) {
        Bench bench;
        bench.LoadProject(Project(c.criterion));
        auto job = bench.Job("E-1");
        // Asked without ReadProjectCriteria before it, so the answer must not depend on that call.
        EXPECT_EQ(job->IsCladdingExplored(), c.explored) << c.criterion;
    }
}

TEST(Setup, DesignCodeCarriedIntoTheRequest) {
    struct Case {
        const char* config;
        int read;
        const char* request_code;
    } cases[] = {
        {"Pressure vessel design code: BS 5500", 1, "BS 5500"},
        {"Pressure vessel design code: \"\"", 0, "ASME"},
        {"", 0, "ASME"},
    };
    for (const Case& c : cases) {
        Bench bench;
        bench.LoadProject(Project("", c.config));
        auto job = bench.Job("E-1");
        // A leftover value, to show that a failed read clears the caller's string.
        std::string code = "stale";
        EXPECT_EQ(job->ReadDesignCode(code), c.read) << c.config;
        if (!c.read) {
            EXPECT_EQ(code, "") << c.config;
        }

        SelectionRequest* request = job->NewSelectionRequest();
        ASSERT_NE(request, nullptr);
        // The design code is not among the arguments, so the request has to get it from the job;
        // when the project gives none, the request carries ASME although ReadDesignCode itself
        // returned an empty text.
        EXPECT_EQ(job->FillSelectionRequest(request, "Shell material", "HE  TEMA", "Steam", 300),
                  1);
        EXPECT_EQ(request->design_code, c.request_code) << c.config;
        job->FreeSelectionRequest(request);
    }
}

TEST(Setup, RequestFields) {
    Bench bench;
    bench.LoadProject(Project("Desired Objective: B"));
    auto job = bench.Job("E-1");
    // Reads the objective B from the project before the request is filled; desired_grade is
    // checked for it below.
    job->ReadProjectCriteria();
    SelectionRequest* request = job->NewSelectionRequest();
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->list_count, kGradeCount);
    // A new request already owns one empty result list per grade, before anything is filled in.
    for (int i = 0; i < request->list_count; ++i) {
        ASSERT_NE(request->result_lists[i], nullptr);
        EXPECT_TRUE(request->result_lists[i]->IsEmpty());
    }
    job->FillSelectionRequest(request, "Shell material", "HE  TEMA", "Sulfuric Acid", 300);
    EXPECT_EQ(request->temperature, 300);
    // The concentration, both tolerances and the confidence factor are not passed in: these are
    // the fixed values every caller of this fill gets with such arguments.
    EXPECT_EQ(request->concentration, 100);
    EXPECT_EQ(request->temperature_tolerance, 10);
    EXPECT_EQ(request->concentration_tolerance, 10);
    EXPECT_EQ(request->confidence_factor, 1);
    EXPECT_EQ(request->entry_name, "Shell material");
    EXPECT_EQ(request->equipment_key, "HE  TEMA");
    EXPECT_EQ(request->fluid, "Sulfuric Acid");
    EXPECT_EQ(request->desired_grade, "B");
    job->FreeSelectionRequest(request);
    // Freeing null must be accepted.
    job->FreeSelectionRequest(nullptr);
}

// Knowledge-base location: which database is missing, and whether the set-up may go on.
TEST(Setup, KnowledgeBaseChecks) {
    // CLADMATL is the one database here whose absence does not stop the set-up; each of the others
    // makes the result 0.
    struct Case {
        const char* missing;  // empty: none
        int ok;
    } cases[] = {
        {"", 1},         {"CLADMATL", 1}, {"DESCRIP", 0}, {"MENUTEXT", 0}, {"MATERIAL", 0},
        {"PXPROP", 0},   {"PLATE", 0},    {"APPLICA", 0}, {"TUBEMATL", 0}, {"DESIGN", 0},
        {"STD", 0},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> overrides;
        if (*c.missing) overrides[c.missing] = "";
        Bench bench(overrides);
        bench.LoadProject(Project(""));
        auto job = bench.Job("E-1");
        EXPECT_EQ(job->LocateKnowledgeBase(), c.ok) << "missing " << c.missing;
        // The closing status line appears even when a database is missing, so success can be told
        // only from the return value.
        EXPECT_EQ(run_test::StatusLines(),
                  (std::vector<std::string>{"7 4 Completed checking all the object files."}))
            << "missing " << c.missing;
        // The results database is made sure of whatever the checks gave.
        EXPECT_TRUE(fs::exists(bench.WorkDir() + "/MSRESULT")) << "missing " << c.missing;
        // Compared as paths, so that a different spelling of the separators does not matter.
        EXPECT_EQ(fs::path(job->Databases().msresult), fs::path(bench.WorkDir()) / "MSRESULT");
    }
}

TEST(Setup, PathsFromTheInstallationDirectories) {
    Bench bench;
    fs::create_directories(bench.WorkDir() + "/cache");
    wb::Host::Get().SetSetting("SystemCacheDir", bench.WorkDir() + "/cache");
    // PXPROP must really exist in the cache directory, or the existence check would fail. The
    // other databases stay in the knowledge-base directory, so each path below shows which
    // directory it was built from.
    fixture::WriteDatabases(bench.WorkDir() + "/cache", {{"PXPROP", run_test::MinimalKnowledgeBase()["PXPROP"]}});
    bench.LoadProject(Project(""));
    auto job = bench.Job("E-1");
    EXPECT_EQ(job->LocateKnowledgeBase(), 1);
    const fs::path kb = bench.KbDir();
    EXPECT_EQ(fs::path(job->Databases().pxprop), fs::path(bench.WorkDir()) / "cache" / "PXPROP");
    EXPECT_EQ(fs::path(job->Databases().descrip), kb / "DESCRIP");
    EXPECT_EQ(fs::path(job->Databases().menutext), kb / "MENUTEXT");
    EXPECT_EQ(fs::path(job->Databases().material), kb / "MATERIAL");
    EXPECT_EQ(fs::path(job->Databases().plate), kb / "PLATE");
    EXPECT_EQ(fs::path(job->Databases().applica), kb / "APPLICA");
    EXPECT_EQ(fs::path(job->Databases().tubematl), kb / "TUBEMATL");
    EXPECT_EQ(fs::path(job->Databases().cladmatl), kb / "CLADMATL");
    EXPECT_EQ(job->Databases().design, "DESIGN");  // bare names, resolved by the host
    EXPECT_EQ(job->Databases().std_db, "STD");
}

TEST(Setup, MissingDirectorySettingChangesNothing) {
    for (const char* setting : {"SourceDir", "SystemCacheDir"}) {
        Bench bench;
        bench.LoadProject(Project(""));
        // Comes after the bench is built, since its constructor resets the host and its settings.
        wb::Host::Get().RemoveSetting(setting);
        auto job = bench.Job("E-1");
        // A recognizable old path: with either setting gone, the call must fail before it changes
        // any path, reports a status or creates MSRESULT.
        job->SetDatabase(&core::DatabasePaths::descrip, "previous");
        EXPECT_EQ(job->LocateKnowledgeBase(), 0) << setting;
        EXPECT_EQ(job->Databases().descrip, "previous") << setting;
        EXPECT_EQ(job->Databases().msresult, "") << setting;
        EXPECT_TRUE(run_test::StatusLines().empty()) << setting;
        EXPECT_FALSE(fs::exists(bench.WorkDir() + "/MSRESULT")) << setting;
    }
}

TEST(Setup, ResultsDatabaseCreatedOnceInTheCurrentDirectory) {
    Bench bench;
    bench.LoadProject(Project(""));
    auto job = bench.Job("E-1");
    ASSERT_EQ(job->LocateKnowledgeBase(), 1);
    const std::string msresult = bench.WorkDir() + "/MSRESULT";
    ASSERT_TRUE(fs::exists(msresult));
    {
        // The fourth argument 1 creates the object, while the 0 further down only opens an
        // existing one. The inner block closes this handle before the second run.
        CqvGenericObject marker(0, job->Databases().msresult.c_str(), "Marker", 1, nullptr, 0);
        ASSERT_TRUE(marker.IsValid());
        marker.SetValue("Kept", "yes");
    }
    ASSERT_EQ(job->LocateKnowledgeBase(), 1);
    CqvGenericObject marker(0, job->Databases().msresult.c_str(), "Marker", 0, nullptr, 0);
    EXPECT_TRUE(marker.IsValid() && marker.Exists()) << "the second run created MSRESULT anew";
}

TEST(Setup, ResultsDatabaseThatCannotBeCreated) {
    Bench bench;
    bench.LoadProject(Project(""));
    // A directory in the way: MSRESULT can be neither opened nor created.
    fs::create_directories(bench.WorkDir() + "/MSRESULT");
    auto job = bench.Job("E-1");
    // Unlike a missing knowledge-base database, this failure ends the call before the closing
    // status line is sent.
    EXPECT_EQ(job->LocateKnowledgeBase(), 0);
    EXPECT_TRUE(run_test::StatusLines().empty());
}

TEST(Setup, RunSetupStopsAtTheFirstFailure) {
    {
        // With TUBEMATL left out, the location step fails after its status line, and the absence
        // of any "8 4" line shows that the corrosion rates were not started.
        Bench bench(run_test::Kb{{"TUBEMATL", ""}});
        bench.LoadProject(Project(""));
        auto job = bench.Job("E-1");
        EXPECT_EQ(job->RunSetup(), 0);
        EXPECT_EQ(run_test::StatusLines(),
                  (std::vector<std::string>{"7 4 Completed checking all the object files."}));
    }
    {
        Bench bench;
        bench.LoadProject(
            Project("Maximum Life of Equipment: {number: 10, units: Year}", "", "HE", "TEMA"));
        auto job = bench.Job("E-1");
        EXPECT_EQ(job->RunSetup(), 1);
        EXPECT_EQ(run_test::StatusLines(),
                  (std::vector<std::string>{"7 4 Completed checking all the object files.",
                                            "8 4 Setting corrosion rates...",
                                            "8 4 Corrosion rates set successfully."}));
        // The upper rate counts: 20 x 10 = 200, and 200 x 0.0254 = 5.08. The default life of 5
        // would give 2.54, so this also proves that the criteria were read before the rates were
        // set.
        EXPECT_EQ(job->GradeAllowance(6), "5.08");  // C: 10 to 20 over 10 years
        EXPECT_EQ(job->CategoryCode(), "HE  ");
    }
}

}  // namespace
