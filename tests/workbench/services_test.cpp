// Host services: units, installation settings, text utilities, the C locale under a decimal
// comma locale, and the record of what the host showed with its --log form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "host/qv_odb.h"
#include "host/qv_services.h"
#include "support/fixture.h"
#include "terminal.h"
#include "unit_table.h"
#include "workbench.h"

namespace {

// The host is one object shared by the whole process, so it is reset both before and after each
// test: settings, answers and records of one test must not reach the next. Quiet keeps progress
// lines off stderr, and a test that wants them turns it off itself.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wb::Host::Get().Reset();
        wb::Host::Get().SetQuiet(true);
    }
    void TearDown() override { wb::Host::Get().Reset(); }
};

TEST_F(ServicesTest, UnitsTable) {
    struct Row {
        const char* from;
        const char* to;
        double in;
        double out;
        // 1 means converted and 0 refused. A refused conversion still fills the output with the
        // input number: 5 MM to DEG C gives back 5.
        int result;
    } rows[] = {
        {"DEG F", "DEG C", 212, 100, 1},
        {"DEG C", "DEG F", -40, -40, 1},
        {"DEG C", "K", 0, 273.15, 1},
        {"K", "DEG R", 100, 180, 1},
        {"DEG R", "DEG F", 0, -459.67, 1},
        {"INCHES", "MM", 1, 25.4, 1},
        {"MM", "INCHES", 3, 3 / 25.4, 1},
        {"FEET", "M", 10, 3.048, 1},
        {"CM", "MM", 2, 20, 1},
        {"M", "FEET", 0.3048, 1, 1},
        {"LB", "KG", 1, 0.45359237, 1},
        {"KG", "LB", 0.45359237, 1, 1},
        {"Year", "YEAR", 20, 20, 1},
        {"deg c", " DEG F ", 100, 212, 1},  // case and blanks do not matter
        {"MM", "DEG C", 5, 5, 0},           // incompatible
        {"FURLONG", "M", 5, 5, 0},          // unknown
        {"", "MM", 5, 5, 0},                // empty
        {"MM", "", 5, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        // The output starts at -1, a value that no row expects, so a call that leaves it unwritten
        // is caught.
        double in = row.in, out = -1;
        std::string work;
        units_open();
        EXPECT_EQ(units_adjust(row.from, row.to, &in, &out, work, "", "b"), row.result);
        units_close();
        EXPECT_NEAR(out, row.out, 1e-9);
        EXPECT_EQ(in, row.in);
        // The work text receives the target unit as the caller spelled it, even when the
        // conversion is refused.
        EXPECT_EQ(work, row.to);
        double same = row.in;  // in and out may be one variable
        // This call comes after units_close, so converting does not depend on an open units
        // session.
        units_adjust(row.from, row.to, &same, &same, work, "", "b");
        EXPECT_NEAR(same, row.out, 1e-9);
    }
}

// Every spelling of the table converts, in any case, and a temperature that is exact in both
// scales comes out exact (a rule window starting at 140 F must hold a stream at 60 DEG C).
TEST_F(ServicesTest, UnitSpellingsConvertExactly) {
    struct Row {
        const char* from;
        const char* to;
        double in;
        double out;
    } rows[] = {
        {"DEG C", "DEG F", 60, 140},   {"degC", "F", 60, 140},     {"°C", "degF", 90, 194},
        {"C", "°F", 100, 212},         {"deg c", "DEG F", -40, -40}, {"DEG F", "DEG C", 140, 60},
        {"F", "C", 212, 100},          {"K", "DEG C", 373.15, 100}, {"DEG C", "K", 60, 333.15},
        {"K", "R", 100, 180},          {"DEG R", "F", 0, -459.67},  {"R", "K", 180, 100},
        {"IN", "mm", 1, 25.4},         {"INCHES", "MM", 2, 50.8},   {"inch", "M", 100, 2.54},
        {"mm", "INCHES", 25.4, 1},     {"ft", "IN", 1, 12},         {"MILS", "MM", 1000, 25.4},
        {"years", "Year", 20, 20},     {"Yr", "YEAR", 5, 5},        {"lbs", "KG", 1, 0.45359237},
        {"USD/LB", "USD/KG", 0.45359237, 1},
        // A degree sign, a blank, the letter: as engineers write it.
        {"° C", "° f", 60, 140},       {"  º  C ", "K", 0, 273.15},
        // A decimal converts as written, rounded once (double arithmetic gives 36.230000000000004,
        // -57.81999999999999, 37.99999999999999 and -459.66999999999996).
        {"DEG C", "DEG F", 2.35, 36.23},  {"C", "F", -49.9, -57.82},   {"F", "C", 100.4, 38},
        {"K", "F", 0, -459.67},           {"C", "F", 1e-300, 32},      {"C", "F", 1e300, 1.8e300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        double in = row.in, out = -1;
        std::string work;
        EXPECT_EQ(units_adjust(row.from, row.to, &in, &out, work, "", "b"), 1);
        // Compared without a tolerance, unlike the table test above. For 2.35 DEG C the exact
        // result is 4.23 + 32 = 36.23, and the double nearest to that decimal is required.
        EXPECT_EQ(out, row.out);
    }
    // Texts convert as written, however long; a converted text reads back exactly.
    EXPECT_EQ(wb::units::ConvertText("2.35", "C", "F"), 36.23);
    // The exact product is -82.0000000000000008, and adding 32 gives a value whose nearest double
    // is -50.
    EXPECT_EQ(wb::units::ConvertText("-45.555555555555556", "C", "F"), -50);
    EXPECT_EQ(wb::units::ConvertText("1e3", "MM", "M"), 1);
    // A decimal comma is not read as a number: the result is empty rather than 2 or 235.
    EXPECT_FALSE(wb::units::ConvertText("2,35", "C", "F").has_value());
    const struct {
        double f;
        const char* to;
        const char* text;
    } texts[] = {{140, "C", "60"}, {-50, "C", "-45.555555555555556"}, {32.18, "C", "0.1"},
                 {-459.67, "K", "0"}, {300, "C", "148.8888888888889"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(wb::units::ConvertedText(t.f, "F", t.to), t.text);
        // The text must carry enough digits to lead back to the same double, so -50 F needs all of
        // -45.555555555555556 while 32.18 F needs only 0.1.
        EXPECT_EQ(wb::units::ConvertText(t.text, t.to, "F"), t.f);
    }
    // Near misses must not match: a known spelling with a letter added, such as MMS, or the degree
    // sign or word without its scale.
    for (const char* unknown : {"FURLONG", "DEG", "CC", "°", "degrees", "MMS"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(wb::units::Find(unknown).has_value());
    }
    // Blanks around the name and the run of blanks inside it do not count, and the entry found
    // gives the table's own spelling.
    EXPECT_STREQ(wb::units::Find("  deg   c ")->canonical, "DEG C");
}

TEST_F(ServicesTest, Settings) {
    wb::Host& host = wb::Host::Get();
    std::string out = "untouched";
    EXPECT_EQ(QvRegGetInstallSetting("Material Selection", out, 255), 1);
    EXPECT_EQ(out, "Yes");
    EXPECT_EQ(ZEKRegGetInstallDir("SourceDir", out, 255), 1);
    // An empty value is still a success: a setting that exists but is empty returns 1, while a
    // missing one returns 0.
    EXPECT_EQ(out, "");
    host.SetKnowledgeBase("/kb");
    // This setting is not set by name: it follows the knowledge base folder given to the host.
    EXPECT_EQ(ZEKRegGetInstallDir("SystemCacheDir", out, 255), 1);
    EXPECT_EQ(out, "/kb");
    host.SetSetting("Long", std::string(1000, 'x'));
    EXPECT_EQ(QvRegGetInstallSetting("Long", out, 255), 1);
    EXPECT_EQ(out.size(), 1000u);  // carried whole
    host.RemoveSetting("Material Selection");
    out = "untouched";
    EXPECT_EQ(QvRegGetInstallSetting("Material Selection", out, 255), 0);
    // A missing setting leaves the caller's text as it was, so callers can put a default there
    // first.
    EXPECT_EQ(out, "untouched");
    // Reset works in both directions: it brings back the removed default and drops the setting
    // that was added.
    host.Reset();
    EXPECT_EQ(QvRegGetInstallSetting("Material Selection", out, 255), 1);
    EXPECT_EQ(QvRegGetInstallSetting("Long", out, 255), 0);
}

TEST_F(ServicesTest, TextUtilities) {
    struct Trim {
        const char* in;
        const char* out;
    } trims[] = {{"abc  \t ", "abc"}, {"  a b ", "  a b"}, {"   ", ""}, {"", ""}};
    for (const Trim& t : trims) {
        std::string text = t.in;
        text_remove_trailing_blanks(text);
        EXPECT_EQ(text, t.out) << "[" << t.in << "]";
    }
    // Here 0 is success, the opposite of the units calls. The whole text must be one plain decimal
    // number, with blanks allowed around it, so "3.5 mm" is refused rather than read as 3.5.
    struct Number {
        const char* text;
        int result;
        double value;
    } numbers[] = {{"3.5", 0, 3.5},  {" -2e3 ", 0, -2000}, {"+.5", 0, 0.5}, {"3,5", 1, 0},
                   {"3.5 mm", 1, 0}, {"", 1, 0},           {"nan", 1, 0},   {"0x10", 1, 0}};
    for (const Number& n : numbers) {
        // The start value of 99 shows that a refused text sets the result to 0 instead of leaving
        // it alone.
        double value = 99;
        EXPECT_EQ(convert_todouble(n.text, &value), n.result) << n.text;
        EXPECT_EQ(value, n.value) << n.text;
    }
    double value = 99;
    EXPECT_NE(convert_todouble(nullptr, &value), 0);
}

TEST_F(ServicesTest, DecimalCommaLocaleChangesNothing) {
    ASSERT_NE(std::setlocale(LC_ALL, fixture::kDecimalCommaLocale), nullptr) << "locales-all is missing";
    // The destructor also runs when an ASSERT leaves the test early. Without it the comma locale
    // would stay in force for the tests that follow in this process.
    struct Restore {
        ~Restore() { std::setlocale(LC_ALL, "C"); }
    } restore;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale is really in force

    double value = 0;
    EXPECT_EQ(convert_todouble("3.5", &value), 0);
    EXPECT_EQ(value, 3.5);
    m_printf("%g and %.2f", 0.254, 1.5);
    ASSERT_FALSE(wb::Host::Get().Records().empty());
    // The same %g that gave a comma in the probe above must give a point when it goes through
    // m_printf.
    EXPECT_EQ(wb::Host::Get().Records().back().text, "0.254 and 1.50");

    fixture::TempDir dir;
    std::string db = dir / "DB";
    wb::LoadObjectDatabase("objects: [{name: A, slots: {T: '3.5', N: {number: 0.254, units: MM}}}]",
                           "x.yaml", db);
    CqvGenericObject object(0, db.c_str(), "A", 0, nullptr, 0);
    std::string text, units;
    EXPECT_EQ(object.GetValue("N", text), 1);
    EXPECT_EQ(text, "0.254");
    // T is a text slot, and this form of GetValue reads it as a number, so the point must be
    // understood under the comma locale too.
    EXPECT_EQ(object.GetValue("T", value, units), 1);
    EXPECT_EQ(value, 3.5);
    CStrList names, values;
    object.LoadAllSlots(names, values);
    // A number with units is listed as one text, the number and the units on separate lines. N is
    // the second slot, hence index 1.
    EXPECT_STREQ(values.GetTextAt(1), "0.254\nMM");
    std::ostringstream dump;
    wb::DumpObjectDatabase(db, dump);
    EXPECT_NE(dump.str().find("{number: 0.254, units: MM}"), std::string::npos) << dump.str();
}

TEST_F(ServicesTest, RecordsAndLog) {
    wb::Host& host = wb::Host::Get();
    // The answer stays in force until it is changed: Cancel makes the first question return 2, and
    // OK makes the second return 1.
    host.SetAnswer(wb::Answer::kCancel);
    status_init(" ", "IMC_ZEK", "IMC_CALC");
    status_write(5, 3, "Reading\tcriteria");
    m_printf("Two\nlines %d", 2);
    EXPECT_EQ(QvHostMessageBox("Go on?", 1), 2);
    host.SetAnswer(wb::Answer::kOk);
    EXPECT_EQ(QvHostMessageBox("Sure?", 1), 1);
    // Type 0 is a plain note without a choice, so it returns 1 and is logged as a message, not as
    // a question.
    EXPECT_EQ(QvHostMessageBox("Note", 0), 1);
    EXPECT_EQ(QvHostStartViewer("Notepad.exe MATL_SEL.MRP"), 0);  // no viewer set
    status_close();

    const auto& r = host.Records();
    // Each of the eight calls leaves one record, in call order. This is an ASSERT because the
    // lines below index up to r[7].
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0].kind, wb::Record::kStatusInit);
    EXPECT_EQ(r[0].text, " \tIMC_ZEK\tIMC_CALC");
    EXPECT_EQ(r[1].kind, wb::Record::kStatus);
    EXPECT_EQ(r[1].percent, 5);
    EXPECT_EQ(r[1].level, 3);
    EXPECT_EQ(r[3].kind, wb::Record::kQuestion);
    EXPECT_FALSE(r[3].ok);
    EXPECT_EQ(r[7].kind, wb::Record::kStatusClose);

    std::ostringstream log;
    // The log has six lines for eight records, since opening and closing the status window are
    // left out. Tabs separate its fields, so a tab or newline inside a text is written as \t or \n
    // and each record stays on one line.
    host.WriteLog(log);
    EXPECT_EQ(log.str(),
              "status\t5\t3\tReading\\tcriteria\n"
              "message\tTwo\\nlines 2\n"
              "question\tGo on?\tCancel\n"
              "question\tSure?\tOK\n"
              "message\tNote\n"
              "viewer\tNotepad.exe MATL_SEL.MRP\n");
    host.ClearRecords();
    EXPECT_TRUE(host.Records().empty());
}

TEST_F(ServicesTest, ProgressOnStderr) {
    struct Row {
        bool quiet;
        const char* shown;  // stderr is not a terminal here: plain lines
    } rows[] = {{true, ""}, {false, "[  5%] Reading\n[100%] Done\n"}};
    for (const Row& row : rows) {
        wb::Host::Get().SetQuiet(row.quiet);
        testing::internal::CaptureStderr();
        status_init(" ", "IMC_ZEK", "IMC_CALC");
        status_write(5, 3, "Reading");
        status_write(100, 4, "Done");
        status_close();
        // The percentage is padded to three places, so 5 appears as "[  5%]", and the level passed
        // to status_write is not shown.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.shown) << "quiet " << row.quiet;
    }
}

TEST_F(ServicesTest, UnansweredQuestionWithoutTerminalIsOk) {
    // The workbench's own test: on Windows isatty is also true for NUL, which is no terminal.
    if (wb::term::StdinIsTerminal()) GTEST_SKIP() << "stdin is a terminal";
    EXPECT_EQ(QvHostMessageBox("Go on?", 1), 1);
    EXPECT_TRUE(wb::Host::Get().Records().back().ok);
}

#if !defined(_WIN32)  // the viewer here is a shell script
TEST_F(ServicesTest, ViewerStartsWithoutShell) {
    fixture::TempDir dir;
    // The viewer copies its one argument's name into a file: a shell would split or expand it.
    std::string viewer = dir / "viewer";
    std::string seen = dir / "seen";
    // The script writes the argument count and the first argument to a temporary file and then
    // renames it, so the file the test waits for appears only when it is complete.
    fixture::WriteFile(viewer, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + seen +
                                   ".tmp'\nmv '" + seen + ".tmp' '" + seen + "'\n");
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    wb::Host::Get().SetSetting("Report viewer", viewer);
    const std::string file = dir / "my report; $(touch x) *.MRP";
    // The configured viewer runs in place of Notepad.exe, and everything after that word is handed
    // over as a single argument.
    EXPECT_NE(QvHostStartViewer(("Notepad.exe " + file).c_str()), 0);
    // Wait for the viewer to have run (it is not waited for by the host).
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop above gives up after 200 waits of 50 ms, about ten seconds, and this check then
    // fails before the file is read.
    ASSERT_TRUE(std::filesystem::exists(seen));
    EXPECT_EQ(fixture::ReadFile(seen), "1|" + file);

    // A viewer that is set but cannot be started reports 0, the same as having no viewer set.
    wb::Host::Get().SetSetting("Report viewer", dir / "no-such-program");
    EXPECT_EQ(QvHostStartViewer("Notepad.exe x"), 0);
}
#endif

}  // namespace
