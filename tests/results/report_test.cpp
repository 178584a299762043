// The report MATL_SEL.MRP, written from results-database fixtures: the golden reports (with and
// without FINAL SELECTION), rows of text values and of long names, slots without candidates,
// and the failures (no file name, a report that cannot be written, which still starts the
// viewer).
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include "platform/afx.h"
#include "results_bench.h"

namespace {

using results_test::Bench;

// The example component: one final value (Shell Allowance 3.175 MM) and one material slot
// Shell with M1 of grade "A".
const char* kExampleResults = R"(objects:
  - name: E-101
    slots:
      Material Slot List: [Shell]
      Shell: [Shell-A-E-101]
      Final Slot Values: Final Slot Values--E-101
  - name: Final Slot Values--E-101
    slots:
      Shell Allowance: {number: 3.175, units: MM}
  - name: Shell-A-E-101
    slots:
      Class: A
      Material: [M1]
)";

// The golden file as the platform writes text: line feeds become the platform's line end.
std::string Golden(const std::string& name) {
    std::string text =
        fixture::ReadFile(fixture::SourceDir() + "/tests/results/golden/" + name);
#if defined(_WIN32)
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    text = crlf;
#endif
    return text;
}

// A text as the report writes it on this platform.
std::string Lines(const std::string& text) {
#if defined(_WIN32)
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
#else
    return text;
#endif
}

std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Header(const std::string& objective) {
    return Pad("", 30) + "Material Selection Report\n\n\n" + Pad("", 30) + "E-101\n" +
           Pad("", 30) + "Desired Objective Class: " + objective + "\n\n\n\n";
}

std::string SlotHead(const std::string& slot) {
    return "\n\n" + slot + "\n----------------\n\n\n  " + Pad("Parameter", 48) + Pad("Value", 20) +
           "\n  " + Pad("--------", 48) + Pad("-----", 20) + "\n";
}

std::string ExtendedTitle() { return Pad("", 30) + "EXTENDED LIST OF MATERIALS\n\n\n"; }

std::vector<std::string> ViewerCommands() {
    std::vector<std::string> commands;
    for (const wb::Record& r : wb::Host::Get().Records())
        if (r.kind == wb::Record::kViewer) commands.push_back(r.text);
    return commands;
}

TEST(Report, GoldenExample) {
    Bench bench;
    bench.LoadResults(kExampleResults);
    EXPECT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Golden("example.MRP"));
}

// Numbers print the same whatever locale the host process runs in.
TEST(Report, GoldenExampleInADecimalCommaLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    Bench bench;
    bench.LoadResults(kExampleResults);
    const int result = bench.Job().WriteReport("MATL_SEL.MRP");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Golden("example.MRP"));
}

TEST(Report, WithoutFinalValues) {
    Bench bench;
    std::string results = kExampleResults;
    results.erase(results.find("      Final Slot Values: Final"),
                  std::string("      Final Slot Values: Final Slot Values--E-101\n").size());
    bench.LoadResults(results);
    // An earlier report is replaced, not extended.
    fixture::WriteFile(bench.Path("MATL_SEL.MRP"), "an earlier report\n");
    EXPECT_EQ(bench.Job().WriteFinalSelection(), 0);  // no file name yet
    EXPECT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Golden("no_final_values.MRP"));
    EXPECT_EQ(bench.Job().WriteFinalSelection(), 0);
}

TEST(Report, FinalValueRowsTextAndNumber) {
    Bench bench;
    bench.LoadResults(R"(objects:
  - name: E-101
    slots:
      Final Slot Values: Final Slot Values--E-101
  - name: Final Slot Values--E-101
    slots:
      Shell material: SA-516 70
      Shell allowance: {number: 0.0625, units: INCHES}
)");
    bench.Job().SetDesiredClass("B+");
    ASSERT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    const std::string want =
        Header("B+") + Pad("", 30) + "FINAL SELECTION\n\n\n  " + Pad("Parameter", 48) +
        Pad("Value", 20) + "Units\n  " + Pad("---------", 48) + Pad("-----", 20) + "-----\n\n" +
        "  " + Pad("Shell material", 48) + Pad("SA-516 70", 20) + "\n\n" + "  " +
        Pad("Shell allowance", 48) + Pad("0.0625", 20) + "INCHES\n\n" + "\n\n" + ExtendedTitle();
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Lines(want));
}

TEST(Report, FinalValuesObjectMissing) {
    Bench bench;
    bench.LoadResults(R"(objects:
  - name: E-101
    slots:
      Final Slot Values: Final Slot Values--E-101
)");
    ASSERT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    // Title and heads, no rows and no closing empty lines.
    const std::string want = Header("C") + Pad("", 30) + "FINAL SELECTION\n\n\n  " +
                             Pad("Parameter", 48) + Pad("Value", 20) + "Units\n  " +
                             Pad("---------", 48) + Pad("-----", 20) + "-----\n\n" +
                             ExtendedTitle();
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Lines(want));
    EXPECT_EQ(bench.Job().WriteFinalSelection(), 1);
}

TEST(Report, LongNamesPushColumns) {
    const std::string long_slot(60, 's');
    const std::string long_material(50, 'm');
    const std::string long_grade(25, 'g');
    const std::string long_value(300, 'v');  // beyond any 255-character buffer: kept whole
    Bench bench;
    bench.LoadResults("objects:\n"
                      "  - name: E-101\n"
                      "    slots:\n"
                      "      Material Slot List: [Shell, Tube, Head]\n"
                      "      Shell: [Shell-A-E-101]\n"
                      "      Final Slot Values: FV\n"
                      "  - name: FV\n"
                      "    slots:\n"
                      "      " + long_slot + ": " + long_value + "\n"
                      "  - name: Shell-A-E-101\n"
                      "    slots:\n"
                      "      Class: " + long_grade + "\n"
                      "      Material: [" + long_material + ", M2]\n"
                      "  - name: Tube-A-E-101\n"
                      "    slots:\n"
                      "      Material: [T1]\n");
    // Tube lists an object whose "Class" is missing: its material has an empty grade.
    {
        CqvGenericObject results(0, bench.Paths().msresult.c_str(), "E-101", 0, nullptr, 0);
        results.SetValue("Tube", "Tube-A-E-101", 0);
    }
    ASSERT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    const std::string want =
        Header("C") + Pad("", 30) + "FINAL SELECTION\n\n\n  " + Pad("Parameter", 48) +
        Pad("Value", 20) + "Units\n  " + Pad("---------", 48) + Pad("-----", 20) + "-----\n\n" +
        "  " + long_slot + long_value + "\n\n" + "\n\n" + ExtendedTitle() + SlotHead("Shell") +
        "  " + long_material + long_grade + "\n\n" + "  " + Pad("M2", 48) + long_grade + "\n\n" +
        SlotHead("Tube") + "  " + Pad("T1", 48) + Pad("", 20) + "\n\n" + SlotHead("Head");
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Lines(want));
}

TEST(Report, EmptyResultsGiveHeaderAndTitle) {
    Bench bench;  // no component results object at all
    ASSERT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 1);
    EXPECT_EQ(fixture::ReadFile(bench.Path("MATL_SEL.MRP")), Lines(Header("C") + ExtendedTitle()));
}

TEST(Report, NoFileName) {
    Bench bench;
    EXPECT_EQ(bench.Job().WriteReport(""), 0);
    EXPECT_EQ(bench.Job().WriteExtendedList(), 0);
    bench.Job().ShowReport();
    EXPECT_TRUE(ViewerCommands().empty());
}

// A report that cannot be written gives 0 and leaves the old file; the viewer still starts.
TEST(Report, UnwritableReportStillShown) {
    Bench bench;
    bench.LoadResults(kExampleResults);
    const std::string path = bench.Path("MATL_SEL.MRP");

    // Read-only file (effective only for users that permissions bind).
    fixture::WriteFile(path, "old report\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const bool binding = !std::ofstream(path, std::ios::app).is_open();
    if (binding) {
        EXPECT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 0);
        EXPECT_EQ(fixture::ReadFile(path), "old report\n");
        bench.Job().ShowReport();
        EXPECT_EQ(ViewerCommands(), std::vector<std::string>{"Notepad.exe MATL_SEL.MRP"});
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove(path);

    // A directory in the report's place cannot be opened by anyone.
    std::filesystem::create_directory(path);
    wb::Host::Get().ClearRecords();
    EXPECT_EQ(bench.Job().WriteReport("MATL_SEL.MRP"), 0);
    bench.Job().ShowReport();
    EXPECT_EQ(ViewerCommands(), std::vector<std::string>{"Notepad.exe MATL_SEL.MRP"});
}

}  // namespace
