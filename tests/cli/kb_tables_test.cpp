// kb import, kb export and compare, run as the matsel program on the small knowledge base and
// on the bundled one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/fixture.h"

namespace fs = std::filesystem;
using clitest::Matsel;

namespace {

const char* const kHeader = "fluid,material,grade,t_from,t_to,units,c_from,c_to,note\n";

// An empty part is found in any text, so the tests that use "" to mean "no message" must branch on
// it before calling this.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(KbImportTest, EachPlantedFaultIsRefusedWithItsLineAndNothingWritten) {
    // An empty message marks a row that must be accepted. The others are matched as parts of
    // stderr, so the line feed after the Hastelloy message matters: it proves that no "did you
    // mean" follows when no name is close. Byte positions count from 1, so the tab in "Lye\t" is
    // at byte 4.
    struct Case {
        const char* row;
        const char* message;
    } cases[] = {
        {"Lye,SS,E,20,60,C,,,", "table.csv:3: unknown grade \"E\""},
        {"Lye,SS,b,20,60,C,,,", "table.csv:3: unknown grade \"b\""},
        {"Lye,SZ,A,20,60,C,,,", "table.csv:3: unknown material \"SZ\": PLATE has no such plate "
                                "material; did you mean \"SS\"?"},
        {"Lye,ss,A,20,60,C,,,", "table.csv:3: unknown material \"ss\": PLATE has no such plate "
                                "material; did you mean \"SS\"?"},
        {"Lye,Hastelloy,A,20,60,C,,,", "table.csv:3: unknown material \"Hastelloy\": PLATE has "
                                       "no such plate material\n"},
        {"Lye,SS,A,80,60,C,,,", "table.csv:3: t_from 80 is above t_to 60"},
        {"Lye,SS,A,20,6O,C,,,", "table.csv:3: t_to \"6O\" is not a number"},
        {"Lye,SS,A,20,60,C,50,,", "table.csv:3: c_to \"\" is not a number"},
        {"Lye,SS,A,20,60,K-ish,,,", "table.csv:3: unknown temperature units \"K-ish\" (the "
                                    "temperature units are DEG F (F), DEG C (C), K, DEG R (R))"},
        {"Lye,SS,A,293.15,333.15,K,,,", ""},  // every temperature unit of the unit table
        {"Lye,SS,A,\"20,60,C,,,", "table.csv:3: a quoted field is never closed"},
        {"Lye,SS,A,20,60,C,,,,", "table.csv:3: the row has 10 fields, the header 9"},
        {"Lye,SS,A,20,60", "table.csv:3: the row has 5 fields, the header 9 (fluid, material"},
        // The fluid names a corrosion object: a name the loaders would refuse afterwards.
        {"\"L\x1B[2Jye\",SS,A,20,60,C,,,",
         "table.csv:3: the fluid name holds a control character (U+001B) at byte 2"},
        {"\"Ly\ne\",SS,A,20,60,C,,,", "table.csv:3: the fluid name holds a line feed (U+000A)"},
        {"\"Lye\t\",SS,A,20,60,C,,,", "table.csv:3: the fluid name holds a tab (U+0009) at byte 4"},
        {"Lye,SS,A,20,60,C", ""},  // the optional cells at the end may be left out
    };
    for (const Case& c : cases) {
        fixture::TempDir dir;
        const std::string kb = clitest::WriteSmallKb(dir.Path());
        const std::string before = fixture::ReadFile(kb + "/MATERIAL.yaml");
        fixture::WriteFile(dir / "table.csv",
                           std::string(kHeader) + "Lye,CS,C,0,100,C,,,\n" + c.row + "\n");
        const clitest::Ran ran = Matsel({"kb", "import", "table.csv", "--kb", "kb"}, dir.Path());
        // Accepted rows stop here, because they do change MATERIAL.yaml and must not reach the
        // comparison below.
        if (!*c.message) {
            EXPECT_EQ(ran.exit_code, 0) << c.row << "\n" << ran.err;
            continue;
        }
        EXPECT_EQ(ran.exit_code, 2) << c.row << "\n" << ran.err;
        EXPECT_TRUE(Has(ran.err, c.message)) << c.row << "\n" << ran.err;
        // The file is compared byte for byte, so even a rewrite with the same meaning would fail.
        EXPECT_EQ(fixture::ReadFile(kb + "/MATERIAL.yaml"), before) << c.row;
    }
}

TEST(KbImportTest, AFileThatIsNoTableIsRefusedWithItsPlace) {
    const struct {
        // A std::string, not a char pointer, because one text holds NUL bytes and is built with
        // its length. A pointer would end that text at the first NUL.
        std::string text;
        const char* message;
    } cases[] = {
        {"", "table.csv: is empty"},
        {"\n \n", "table.csv: is empty"},
        {kHeader, "table.csv:1: has a header line but no rows"},
        {"\xEF\xBB\xBF\r\nfluid,material,grade,t_from,t_to\r\nLye,CS,C,0,100\r\n",
         "table.csv:2: the header has no column \"units\""},
        {"Lye,CS,C,0,100,C\n", "table.csv:1: unknown column \"Lye\""},
        // Lines ended by CR alone, as older spreadsheets write them, a quoted one inside a note.
        {"fluid,material,grade,t_from,t_to,units,note\rLye,CS,C,0,100,C,\"two\rlines\"\r\r"
         "Lye,SS,E,0,100,C\r",
         "table.csv:5: unknown grade \"E\""},
        {"\xFF\xFE" "f", "table.csv: the table is UTF-16; save it as UTF-8"},
        {"\xFE\xFF", "table.csv: the table is UTF-16; save it as UTF-8"},
        {std::string("f\0l\0", 4), "table.csv:1: a NUL byte: the table looks UTF-16"},
        {"fluid;material;grade;t_from;t_to;units\nLye;CS;C;0;37,5;C\n",
         "table.csv:1: the header line has no comma: a table must be comma-separated, and this "
         "one looks separated by ';'"},
        {"fluid\tmaterial\tgrade\tt_from\tt_to\tunits\n", "this one looks separated by tabs"},
        {"fluid,material,grade,t_from,t_to,units,note\r\nLye,CS,C,0,100,C,caf\xE9\r\n",
         "table.csv:2: the byte 0xE9 is not UTF-8: the table must be UTF-8"},
        {"fluid,material,grade,t_from,t_to,units,note\nLye,CS,C,0,100,C,\"a\n\xC3\xA9\xED\xA0\x80\"\n",
         "table.csv:3: the byte 0xED is not UTF-8"},  // a surrogate after a good character
    };
    for (const auto& c : cases) {
        fixture::TempDir dir;
        const std::string kb = clitest::WriteSmallKb(dir.Path());
        const std::string before = fixture::ReadFile(kb + "/MATERIAL.yaml");
        fixture::WriteFile(dir / "table.csv", c.text);
        const clitest::Ran ran = Matsel({"kb", "import", "table.csv", "--kb", "kb"}, dir.Path());
        EXPECT_EQ(ran.exit_code, 2) << c.text << "\n" << ran.err;
        EXPECT_TRUE(Has(ran.err, c.message)) << c.text << "\n" << ran.err;
        // Refusals of the whole file must leave the knowledge base untouched too, just as refusals
        // of a single row do.
        EXPECT_EQ(fixture::ReadFile(kb + "/MATERIAL.yaml"), before) << c.text;
    }
}

TEST(KbImportTest, RatingsMapTheTablesOwnGradesBlanksAsideAndAreRefusedWhenWrong) {
    // Blanks and tabs around a rating or a grade are dropped before ratings are compared, so "1=A,
    // 1 =C" gives the rating 1 twice. A rating that the table never uses, such as 0 here, is no
    // error.
    const struct {
        const char* ratings;
        const char* message;  // "" for a map that takes rating 1 to C
    } cases[] = {
        {" 0 = A, 1 = C ", ""},
        {"0=A,\t1\t=\tC", ""},
        {"0=A, = C", "--ratings: \"= C\" is not RATING=GRADE"},
        {"0=A,1", "--ratings: \"1\" is not RATING=GRADE"},
        {"0=A,1=E", "--ratings: \"E\" is not a grade of the scale"},
        {"1=A, 1 =C", "--ratings: the rating \"1\" is given twice"},
    };
    for (const auto& c : cases) {
        fixture::TempDir dir;
        const std::string kb = clitest::WriteSmallKb(dir.Path());
        // The grade cell holds 1, which is not on the scale, so the row can be taken only through
        // the map.
        fixture::WriteFile(dir / "table.csv", std::string(kHeader) + "Lye,CS,1,0,100,C,,,\n");
        const clitest::Ran ran = Matsel(
            {"kb", "import", "table.csv", "--kb", "kb", "--ratings", c.ratings}, dir.Path());
        if (!*c.message) {
            EXPECT_EQ(ran.exit_code, 0) << c.ratings << "\n" << ran.err;
            // Rating 1 became C, 0 to 100 C became 32 to 212 F, and the empty concentration cells
            // became 0 to 100. The check includes the indentation of the block, so a change in how
            // slots are laid out fails here.
            EXPECT_TRUE(Has(fixture::ReadFile(kb + "/MATERIAL.yaml"), "CS: |-\n        C -[(32,0),(212,100)]\n"))
                << c.ratings;
            continue;
        }
        EXPECT_EQ(ran.exit_code, 2) << c.ratings << "\n" << ran.err;
        EXPECT_TRUE(Has(ran.err, c.message)) << c.ratings << "\n" << ran.err;
    }
}

// The knowledge-base files that import reads or edits are read as the loader reads them: a text
// the loader would refuse is refused here too, with its line, and MATERIAL.yaml stays as it was.
TEST(KbImportTest, AFileTheLoaderWouldRefuseIsRefusedWithItsLineAndNothingWritten) {
    // The three dashes begin a second YAML document after the text that the small knowledge base
    // already has. PLATE.yaml is covered as well as MATERIAL.yaml, because import looks up
    // material names there.
    const struct {
        const char* file;
        const char* appended;
        const char* message;
    } cases[] = {
        {"MATERIAL.yaml", "---\nobjects: []\n", "a database text holds one document"},
        {"PLATE.yaml", "---\nobjects: []\n", "a database text holds one document"},
    };
    for (const auto& c : cases) {
        fixture::TempDir dir;
        const std::string kb = clitest::WriteSmallKb(dir.Path());
        const std::string file = kb + "/" + c.file;
        fixture::WriteFile(file, fixture::ReadFile(file) + c.appended);
        // Read after the extra document was appended, so that for MATERIAL.yaml the comparison is
        // with the text import was given and not with the one first written.
        const std::string before = fixture::ReadFile(kb + "/MATERIAL.yaml");
        fixture::WriteFile(dir / "table.csv", std::string(kHeader) + "Lye,CS,C,0,100,C,,,\n");
        const clitest::Ran ran = Matsel({"kb", "import", "table.csv", "--kb", "kb"}, dir.Path());
        EXPECT_NE(ran.exit_code, 0) << c.file << "\n" << ran.err;
        // The message has to name the knowledge-base file at fault, since the table itself is
        // good.
        EXPECT_TRUE(Has(ran.err, c.file)) << c.file << "\n" << ran.err;
        EXPECT_TRUE(Has(ran.err, c.message)) << c.file << "\n" << ran.err;
        EXPECT_EQ(fixture::ReadFile(kb + "/MATERIAL.yaml"), before) << c.file;
    }
}

TEST(KbImportTest, WritesTheFluidInFahrenheitKeepsTheRestAndTwiceChangesNothing) {
    fixture::TempDir dir;
    const std::string kb = clitest::WriteSmallKb(dir.Path());
    const std::string before = fixture::ReadFile(kb + "/MATERIAL.yaml");
    // The header ends in LF and the rows in CRLF, and both must be read in one table. The fluid is
    // quoted for its comma, and the note holds doubled quotes. The Acid row tests the conversion:
    // -17.5 C is -31.5 + 32 = 0.5 F, which becomes the low end of that fluid's default range.
    fixture::WriteFile(dir / "table.csv",
                       std::string(kHeader) +
                           "\"Lye, 50%\",CS,2,0,60,C,,,\"to 60 C, then \"\"stress cracking\"\"\"\r\n"
                           "\"Lye, 50%\",CS,3,60,100,C,,,\r\n"
                           "\"Lye, 50%\",SS,0,32,250,F,0,100,\r\n"
                           "Acid,SS,1,-17.5,2.35,C,,,\r\n");
    // Kept in a variable because the second import has to run with exactly the same arguments.
    const std::vector<std::string> args{"kb",        "import", "table.csv", "--kb",
                                        "kb",        "--ratings", "0=A,1=B,2=C,3=D"};
    const clitest::Ran ran = Matsel(args, dir.Path());
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    const std::string after = fixture::ReadFile(kb + "/MATERIAL.yaml");
    // The existing object keeps its first slots; its rules are replaced, CS left as it was
    // (and spanned by the default range). 2.35 C is 36.23 F exactly (not 36.230000000000004).
    EXPECT_TRUE(Has(after, "  - name: Acid - Corrosion\n    slots:\n      Temperature: 0.5 to 300\n"
                           "      Concentration: 0 to 100\n      CS: C -[(32,0),(300,100)]\n"
                           "      SS: |-\n        B -[(0.5,0),(36.23,100)]\n"))
        << after;
    // For CS, 0, 60 and 100 C become 32, 140 and 212 F, and the two bands meet at 140 without a
    // warning. The default range spans all the rows of the fluid: CS ends at 212 and SS at 250,
    // which gives 32 to 250.
    EXPECT_TRUE(Has(after, "  - name: \"Lye, 50% - Corrosion\"\n    slots:\n      Temperature: 32 to 250\n"
                           "      Concentration: 0 to 100\n      CS: |-\n        C -[(32,0),(140,100)]\n"
                           "        D -[(140,0),(212,100)]\n      SS: |-\n        A -[(32,0),(250,100)]\n"))
        << after;
    // Everything before the edited object is byte for byte what it was.
    const size_t acid = before.find("  - name: Acid");
    // The offset comes from the old text. It cuts the new one at the same place only because
    // nothing before the Acid object may change, which is what is being checked.
    EXPECT_EQ(after.substr(0, acid), before.substr(0, acid));

    const clitest::Ran again = Matsel(args, dir.Path());
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_TRUE(Has(again.err, "unchanged")) << again.err;
    // The second import must give the same bytes, not add its rules to those of the first.
    EXPECT_EQ(fixture::ReadFile(kb + "/MATERIAL.yaml"), after);

    // What was written is read by the engine as meant: the kb checks clean.
    const clitest::Ran check = Matsel({"kb", "check", "kb"}, dir.Path());
    // Exit code 0 from the check also covers the rules of the slots that import left alone.
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

TEST(KbImportTest, OverlapsGapsAndWindowsAwayFrom100AreWarnedAndWritten) {
    fixture::TempDir dir;
    const std::string kb = clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "table.csv",
                       std::string(kHeader) +
                           "Lye,,,32,300,F,0,100,\n"
                           "Lye,CS,C,32,150,F,,,\n"
                           "Lye,CS,D,100,300,F,,,\n"
                           "Lye,SS,A,200,300,F,,,\n"
                           "Lye,SS,A,32,100,F,10,50,\n"
                           "Lye,CS,C,32,150,F,,,\n");  // line 3 again
    const clitest::Ran ran = Matsel({"kb", "import", "table.csv", "--kb", "kb"}, dir.Path());
    // Exit code 3 means written with warnings. It differs from 2, which is a refusal that writes
    // nothing.
    EXPECT_EQ(ran.exit_code, 3) << ran.err;
    EXPECT_TRUE(Has(ran.err, "table.csv:7: warning: Lye, CS: repeats grade \"C\" of line 3 for an "
                             "overlapping window"))
        << ran.err;
    // The same band and grade given twice is reported as a repeat, and must not come up again as
    // an overlap of two grades.
    EXPECT_FALSE(Has(ran.err, "(C and C)")) << ran.err;
    EXPECT_TRUE(Has(ran.err, "table.csv:4: warning: Lye, CS: the band 100 to 300 F overlaps the "
                             "band of line 3"))
        << ran.err;
    EXPECT_TRUE(Has(ran.err, "Lye: from 150 to 200 F, inside the default range 32 to 300 F, no "
                             "material has a grade of C or better"))
        << ran.err;
    EXPECT_TRUE(Has(ran.err, "table.csv:6: warning: the concentration window 10 to 50 does not "
                             "hold 100"))
        << ran.err;
    // In spite of all these warnings the fluid must be in the file.
    EXPECT_TRUE(Has(fixture::ReadFile(kb + "/MATERIAL.yaml"), "  - name: Lye - Corrosion\n"));
}

// A table that names some materials of an existing fluid keeps the object's other material
// slots: the default range spans their rule lines too, and the gap warning counts them.
TEST(KbImportTest, APartialImportCountsTheKeptSlotsInTheDefaultRangeAndTheGaps) {
    // A kept "SS: A" has no window, so it adds nothing to the range but covers all of it: the D
    // for CS leaves no gap. In the third case the range is 0 to 400, from the kept lines. The C of
    // CS covers 32 to 200 and the A of SS starts at 250, so D alone is left from 0 to 32 and from
    // 200 to 250. In the last case the row without a material sets 32 to 500, past the end of SS
    // at 400.
    const struct {
        const char* kept;  // the slot SS of the small kb's Acid, which the table leaves alone
        const char* rows;
        const char* temperature;
        const char* gaps;  // "" for none
    } cases[] = {
        {"SS: A", "Acid,CS,D,32,200,F,,,\n", "32 to 200", ""},
        {"SS: A -[(32,0),(400,100)]", "Acid,CS,C,32,200,F,,,\n", "32 to 400", ""},
        {"SS: |-\n        A -[(250,0),(400,100)]\n        D -[(0,0),(250,100)]",
         "Acid,CS,C,32,200,F,,,\n", "0 to 400",
         "Acid: from 0 to 32 F, inside the default range 0 to 400 F, no material has a grade of "
         "C or better: a run there finds candidates only after widening its tolerances, or "
         "none\ntable.csv:2: warning: Acid: from 200 to 250 F,"},
        {"SS: A -[(32,0),(400,100)]", "Acid,,,32,500,F,,,\nAcid,CS,C,32,200,F,,,\n", "32 to 500",
         "Acid: from 400 to 500 F, inside"},
    };
    for (const auto& c : cases) {
        fixture::TempDir dir;
        std::string material = clitest::SmallKb().at("MATERIAL");
        const size_t ss = material.find("SS: A\n");
        // Stops the test if the small knowledge base no longer has this slot text, because replace
        // would throw on npos.
        ASSERT_NE(ss, std::string::npos);
        // Five characters are replaced, "SS: A", and the line feed after them stays to end the new
        // text.
        material.replace(ss, 5, c.kept);
        const std::string kb = clitest::WriteSmallKb(dir.Path(), {{"MATERIAL", material}});
        fixture::WriteFile(dir / "table.csv", std::string(kHeader) + c.rows);
        const clitest::Ran ran = Matsel({"kb", "import", "table.csv", "--kb", "kb"}, dir.Path());
        // The gap warning alone makes the difference between exit codes 3 and 0, so a case without
        // gaps must bring no other warning either.
        EXPECT_EQ(ran.exit_code, *c.gaps ? 3 : 0) << c.kept << "\n" << ran.err;
        if (*c.gaps) {
            EXPECT_TRUE(Has(ran.err, c.gaps)) << c.kept << "\n" << ran.err;
        }
        const std::string after = fixture::ReadFile(kb + "/MATERIAL.yaml");
        // The range is worked out anew: the small knowledge base has 32 to 300 F for Acid, and the
        // first case has to bring it down to 200.
        EXPECT_TRUE(Has(after, std::string("Temperature: ") + c.temperature + "\n")) << after;
        // The kept slot must come through with its text and indentation unchanged, block texts
        // included.
        EXPECT_TRUE(Has(after, std::string("      ") + c.kept + "\n")) << after;
    }
}

// The bundled knowledge base is what its tables make: importing them changes nothing, and so
// does importing its own export.
TEST(KbTablesTest, BundledKnowledgeBaseIsItsTablesAndSurvivesExportAndImport) {
    fixture::TempDir dir;
    const std::string kb = dir / "kb";
    // Works on a copy, since import rewrites MATERIAL.yaml in place and the source tree must not
    // change.
    fs::copy(fixture::SourceDir() + "/kb", kb, fs::copy_options::recursive);
    const std::string original = fixture::ReadFile(kb + "/MATERIAL.yaml");
    std::vector<std::string> args{"kb", "import"};
    // A directory iterator gives the files in no fixed order, so the result must not depend on the
    // order in which the tables are named.
    for (const auto& entry : fs::directory_iterator(kb + "/tables"))
        if (entry.path().extension() == ".csv") args.push_back(entry.path().string());
    // Two arguments are there from the start, so more than two means that at least one table was
    // found. Without this the import would run with no table at all.
    ASSERT_GT(args.size(), 2u);
    args.insert(args.end(), {"--kb", "kb"});
    const clitest::Ran built = Matsel(args, dir.Path());
    // Code 0 and not 3: the bundled tables must import without a single warning.
    EXPECT_EQ(built.exit_code, 0) << built.err;
    EXPECT_EQ(fixture::ReadFile(kb + "/MATERIAL.yaml"), original)
        << "kb/MATERIAL.yaml is not what matsel kb import makes of kb/tables";

    // In either units: a Celsius export writes each temperature so that it reads back exactly.
    for (const char* units : {"F", "C"}) {
        const clitest::Ran exported =
            Matsel({"kb", "export", "--kb", "kb", "--units", units}, dir.Path());
        // A failed export would leave nothing useful to import, so the test ends here instead of
        // failing again further on.
        ASSERT_EQ(exported.exit_code, 0) << units << exported.err;
        fixture::WriteFile(dir / "all.csv", exported.out);
        const clitest::Ran imported = Matsel({"kb", "import", "all.csv", "--kb", "kb"}, dir.Path());
        EXPECT_EQ(imported.exit_code, 0) << units << imported.err;
        // The import writes to the same copy in both rounds. The second starts from what the first
        // left, which is the original text as long as this holds.
        EXPECT_EQ(fixture::ReadFile(kb + "/MATERIAL.yaml"), original) << units;
    }
}

TEST(KbExportTest, OneFluidInCelsiusWithTheDefaultsFirst) {
    fixture::TempDir dir;
    clitest::WriteSmallKb(dir.Path());
    const clitest::Ran ran =
        Matsel({"kb", "export", "--kb", "kb", "--fluid", "Acid", "--units", "C"}, dir.Path());
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    // The first row, without material and grade, carries the default range. SS is a bare "A" in
    // the small knowledge base, so its row is filled in from that range. 300 F is 148.88... C and
    // is written with enough digits to read back as 300. There is no note column, so notes do not
    // survive an export.
    EXPECT_EQ(ran.out,
              "fluid,material,grade,t_from,t_to,units,c_from,c_to\n"
              "Acid,,,0,148.8888888888889,C,0,100\n"
              "Acid,CS,C,0,148.8888888888889,C,0,100\n"
              "Acid,SS,A,0,148.8888888888889,C,0,100\n");
    const clitest::Ran missing = Matsel({"kb", "export", "--kb", "kb", "--fluid", "Lye"}, dir.Path());
    // Asking for a fluid that is not there is an error, not an empty table.
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_TRUE(Has(missing.err, "no corrosion object \"Lye - Corrosion\"")) << missing.err;
}

// Runs V-1 of the small plant on dir/kb into dir/workdir.
void RunSmallVessel(const fixture::TempDir& dir, const std::string& workdir) {
    const clitest::Ran ran = Matsel({"run", "--project", "plant.yaml", "--kb", "kb", "--workdir",
                                     workdir, "--component", "V-1", "--yes", "--quiet"},
                                    dir.Path());
    // ASSERT in a helper returns from the helper only. The calling test goes on, and then also
    // fails on what the run should have left behind.
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
}

// Runs a and b on the small knowledge base, then c after CS was made unfit for the acid (SS
// is chosen and CS drops out of the candidates).
void ThreeRuns(const fixture::TempDir& dir) {
    clitest::WriteSmallKb(dir.Path());
    fixture::WriteFile(dir / "plant.yaml", clitest::SmallPlant());
    RunSmallVessel(dir, "a");
    RunSmallVessel(dir, "b");
    // Takes CS from C to D over the whole default range of Acid. SS keeps its A there, so no gap
    // opens and the import ends with 0.
    fixture::WriteFile(dir / "table.csv", std::string(kHeader) + "Acid,CS,D,32,300,F,,,\n");
    ASSERT_EQ(Matsel({"kb", "import", "table.csv", "--kb", "kb"}, dir.Path()).exit_code, 0);
    // Must come after the import, as runs a and b must come before it: all three read the same kb
    // directory.
    RunSmallVessel(dir, "c");
}

// stdout of matsel results ARGS... --workdir workdir, saved as dir/file.
void Save(const fixture::TempDir& dir, std::vector<std::string> args, const std::string& workdir,
          const std::string& file) {
    // The arguments were passed by value, so the caller's list is not changed. The subcommand has
    // to come first, and the options that are the same for each call go to the end.
    args.insert(args.begin(), "results");
    args.insert(args.end(), {"--workdir", workdir, "--json"});
    const clitest::Ran ran = Matsel(args, dir.Path());
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    fixture::WriteFile(dir / file, ran.out);
}

TEST(CompareTest, SameRunsAreEqualAndAnEditedRuleShowsWhatMoved) {
    fixture::TempDir dir;
    ThreeRuns(dir);
    // Runs a and b have the same input, so a difference here would mean that a run is not
    // repeatable or that compare reports things like the directory name.
    const clitest::Ran same = Matsel({"compare", "--workdir", "a", "--workdir", "b"}, dir.Path());
    EXPECT_EQ(same.exit_code, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "nothing changed\n");

    // The table shows costs as results does, to the cent; JSON keeps them exact.
    const clitest::Ran table = Matsel({"compare", "--workdir", "a", "--workdir", "c"}, dir.Path());
    // Compare ends with 1 when something changed, 0 when nothing did, and 2 when it could not
    // compare.
    EXPECT_EQ(table.exit_code, 1) << table.err;
    // 8248.779999999999 is rounded to 8248.78 and 31680.264 to 31680.26.
    EXPECT_TRUE(Has(table.out, "  direct cost         8248.78 USD -> 31680.26 USD\n")) << table.out;
    const clitest::Ran moved =
        Matsel({"compare", "--workdir", "a", "--workdir", "c", "--json"}, dir.Path());
    EXPECT_EQ(moved.exit_code, 1) << moved.out << moved.err;
    EXPECT_TRUE(Has(moved.out, "\"changed\": true")) << moved.out;
    EXPECT_TRUE(Has(moved.out, "\"what\": \"chosen\",\n      \"before\": \"CS\",\n      \"after\": \"SS\""))
        << moved.out;
    EXPECT_TRUE(Has(moved.out, "\"what\": \"candidates dropped\",\n      \"before\": \"CS\""))
        << moved.out;
    // The long digits are the double as it was computed. Rounding the cost before it is written to
    // JSON would break this.
    EXPECT_TRUE(Has(moved.out, "\"what\": \"direct cost\",\n      \"before\": \"8248.779999999999 USD\",\n"
                               "      \"after\": \"31680.264 USD\""))
        << moved.out;
}

// A run saved by results --json compares as its work directory does, in either place of the
// command line; the plant summary has no candidates and says that it compares without them.
TEST(CompareTest, SavedRunsCompareAsTheirWorkDirectories) {
    fixture::TempDir dir;
    ThreeRuns(dir);
    Save(dir, {"--all"}, "a", "a.json");
    Save(dir, {"--all"}, "c", "c.json");
    Save(dir, {"--component", "V-1"}, "c", "c-v1.json");
    // Without --all or --component, results saves the plant summary, which lacks the candidates.
    Save(dir, {}, "a", "a-summary.json");
    Save(dir, {}, "c", "c-summary.json");
    // The output for the two work directories is the yardstick that the saved files below are
    // measured against.
    const clitest::Ran dirs =
        Matsel({"compare", "--workdir", "a", "--workdir", "c", "--json"}, dir.Path());
    ASSERT_EQ(dirs.exit_code, 1) << dirs.err;
    // The pairs cover two saved files, a saved file before a directory and one after it. The last
    // also uses a file saved for one component, which has a different layout from the one saved
    // with --all but must compare alike.
    const std::vector<std::vector<std::string>> same_as_dirs = {
        {"--results", "a.json", "--results", "c.json"},
        {"--results", "a.json", "--workdir", "c"},
        {"--workdir", "a", "--results", "c-v1.json"},
    };
    // A copy, not a reference, because the loop adds to it. With "compare" in front, args[2] and
    // args[4] are the names of the two runs.
    for (std::vector<std::string> args : same_as_dirs) {
        args.insert(args.begin(), "compare");
        args.push_back("--json");
        const clitest::Ran ran = Matsel(args, dir.Path());
        EXPECT_EQ(ran.exit_code, 1) << args[2] << " " << args[4] << "\n" << ran.err;
        EXPECT_EQ(ran.out, dirs.out) << args[2] << " " << args[4];
        // Full runs have their candidates, so the notice about a plant summary must not appear.
        EXPECT_EQ(ran.err, "") << args[2] << " " << args[4];
    }
    // The earlier run is the one named first, whichever option names it.
    const clitest::Ran reversed =
        Matsel({"compare", "--workdir", "c", "--results", "a.json"}, dir.Path());
    // Everything is the other way round from the run above: SS goes back to CS, CS is added
    // instead of dropped, and the cost falls.
    EXPECT_TRUE(Has(reversed.out, "SS -> CS")) << reversed.out;
    EXPECT_TRUE(Has(reversed.out, "candidates added  - -> CS")) << reversed.out;
    EXPECT_TRUE(Has(reversed.out, "31680.26 USD -> 8248.78 USD\n")) << reversed.out;

    const clitest::Ran summary = Matsel(
        {"compare", "--results", "a-summary.json", "--results", "c-summary.json", "--json"},
        dir.Path());
    EXPECT_EQ(summary.exit_code, 1) << summary.err;
    // The JSON itself says that candidates were left out, so a reader of stdout alone does not
    // take their absence for "no change".
    EXPECT_TRUE(Has(summary.out, "\"candidates_compared\": false")) << summary.out;
    EXPECT_TRUE(Has(summary.out, "\"before\": \"CS\",\n      \"after\": \"SS\"")) << summary.out;
    EXPECT_FALSE(Has(summary.out, "candidates dropped")) << summary.out;
    EXPECT_TRUE(Has(summary.err, "a-summary.json is a plant summary without candidates"))
        << summary.err;
    const clitest::Ran unchanged = Matsel(
        {"compare", "--results", "a-summary.json", "--workdir", "b"}, dir.Path());
    // Missing candidates on one side must not count as a change: a and b are equal, so the result
    // is 0.
    EXPECT_EQ(unchanged.exit_code, 0) << unchanged.out << unchanged.err;
}

TEST(CompareTest, ASavedRunThatCannotBeReadIsRefusedWithItsPlace) {
    // Broken JSON is placed by line, and JSON that parses but has the wrong shape is placed by its
    // path, where array positions count from 0. The component may stand at the top or in
    // "components", so the path starts with /costs or /components. 1e999 is valid JSON but too
    // large for a double.
    struct Case {
        const char* text;  // "" leaves the file out
        const char* message;
    } cases[] = {
        {"", "run.json: cannot read the file"},
        {"{\"components\": [\n  {\"component\": \"V-1\",\n  \"slots\": [}\n]}",
         "run.json:3: not JSON"},
        {"[1, 2]", "run.json: at /: an object was expected"},
        {"{\"component\": \"V-1\"}", "run.json: at /: neither \"components\" nor"},
        {"{\"components\": [{\"component\": \"V-1\"}]}",
         "run.json: at /components/0: neither \"costs\" nor \"slots\" is there"},
        {"{\"components\": [{\"component\": \"V-1\", \"slots\": [{\"slot\": \"Shell material\", "
         "\"chosen\": \"CS\", \"grade\": \"A\", \"allowance\": \"1\", \"allowance_units\": "
         "\"MM\"}]}]}",
         "run.json: at /components/0/slots/0/allowance: \"allowance\" should be a number"},
        {"{\"component\": \"V-1\", \"material_slots\": [], \"costs\": [{\"slot\": \"S\", "
         "\"chosen\": null}]}",
         "run.json: at /costs/0: \"candidates\" is missing"},
        {"{\"components\": [{\"component\": \"V-1\", \"slots\": [{\"slot\": \"S\", \"chosen\": "
         "\"CS\", \"grade\": \"A\", \"allowance\": 1e999, \"allowance_units\": \"MM\"}]}]}",
         "run.json: a number cannot be read: number overflow parsing '1e999'"},
    };
    for (const Case& c : cases) {
        fixture::TempDir dir;
        if (*c.text) fixture::WriteFile(dir / "run.json", c.text);
        // The same file is named twice, because compare wants two runs before it reads either of
        // them.
        const clitest::Ran ran =
            Matsel({"compare", "--results", "run.json", "--results", "run.json"}, dir.Path());
        EXPECT_EQ(ran.exit_code, 2) << c.text << "\n" << ran.err;
        EXPECT_TRUE(Has(ran.err, c.message)) << c.text << "\n" << ran.err;
        // Nothing may reach stdout, so a script that reads it never takes part of a result for a
        // whole one.
        EXPECT_EQ(ran.out, "") << c.text;
    }
    fixture::TempDir dir;
    // This directory has no run.json, yet the complaint must be about the number of runs and not
    // about the file.
    const clitest::Ran one = Matsel({"compare", "--results", "run.json"}, dir.Path());
    EXPECT_EQ(one.exit_code, 2);
    EXPECT_TRUE(Has(one.err, "compare wants two runs")) << one.err;
}

// Names from a saved file are shown in the table with their control characters written out:
// an escape sequence there recoloured or cleared the screen, a NUL hid what followed it.
TEST(CompareTest, ControlCharactersInSavedNamesAreShownWrittenOut) {
    fixture::TempDir dir;
    // The doubled backslashes put JSON escapes into the file, so it is plain text, and the control
    // characters come into being only when compare parses it.
    auto summary = [](const std::string& component) {
        return "{\"components\": [{\"component\": \"" + component +
               "\", \"slots\": [{\"slot\": \"S\\u009b1\", \"chosen\": \"CS\", \"grade\": \"A\", "
               "\"allowance\": null, \"allowance_units\": \"\", \"direct_cost\": null, "
               "\"cost_units\": \"\"}]}]}";
    };
    // The two component names differ, so compare has something to report and prints the name with
    // the escape and the NUL.
    fixture::WriteFile(dir / "a.json", summary("V-1\\u001b[2J\\u0000x"));
    fixture::WriteFile(dir / "b.json", summary("V-1"));
    const clitest::Ran ran =
        Matsel({"compare", "--results", "a.json", "--results", "b.json"}, dir.Path());
    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    // The x after \x00 proves that the name was not cut off at the NUL.
    EXPECT_TRUE(Has(ran.out, "V-1\\x1B[2J\\x00x  ")) << ran.out;
    EXPECT_EQ(ran.out.find('\x1B'), std::string::npos) << ran.out;
    // The search is for a char. As a string literal "\0" would be empty and would be found in any
    // text.
    EXPECT_EQ(ran.out.find('\0'), std::string::npos) << ran.out;
}

}  // namespace

namespace {

// The knowledge-base owner's command: an edit that moves nothing says so for every plant.
TEST(CompareTest, DemoOnAnUnchangedCopyOfTheSampleMovesNothing) {
    fixture::TempDir dir;
    // The copy has the same content under another name and path, so a difference can come only
    // from how demo runs or compares, not from the rules.
    fs::copy(fixture::SourceDir() + "/kb", dir / "mykb", fs::copy_options::recursive);
    const clitest::Ran ran = Matsel({"demo", "--source", fixture::SourceDir(), "--workdir", "w",
                                     "--compare-with", "mykb", "--quiet"},
                                    dir.Path());
    EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    // The plant's heading is part of the check, so the message has to stand under the plant it
    // belongs to.
    EXPECT_TRUE(Has(ran.out, "# demo-plant\nnothing changed\n")) << ran.out;
}

}  // namespace
