/*
 * Turns a comma-separated table of corrosion grades into checked rules per fluid.
 * ReadCorrosionTable throws for a fault of the whole file or its header, but collects the faults
 * of rows as errors and doubtful content as warnings, so one pass reports many of them. Rows are
 * checked as written, converted to F and filed under their fluid; only after the last row are
 * missing default ranges worked out and each fluid handed to CheckFluid, which judges its windows
 * together. A table with ratings of its own needs the map from ParseRatings first, and RuleTexts
 * turns a fluid's rules into rule text.
 */
#include "corrosion_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common.h"
#include "core/grade_scale.h"
#include "core/rule_text.h"
#include "core/text.h"
#include "csv_reader.h"
#include "duplicate_rule_lines.h"
#include "name_text.h"
#include "nearest_name.h"
#include "unit_table.h"
#include "workbench.h"

namespace cli {

namespace {

// Every request carries this concentration, and the engine's first sweep widens windows by
// this tolerance (both set for every request by the module).
constexpr double kRequestConcentration = 100;
constexpr double kFirstTolerance = 10;
// The longest fluid name whose corrosion object name the engine can hold.
constexpr size_t kLongestFluid = 243;
// Header names are lowered before they are looked up in these two lists, so an entry here must be
// in lower case. The messages for an unknown column and a short row spell the names out themselves
// and have to follow a change.
constexpr const char* kRequired[] = {"fluid", "material", "grade", "t_from", "t_to", "units"};
constexpr const char* kOptional[] = {"c_from", "c_to", "note"};

// The comparison is exact, so case and blanks count: the grade goes into the rule text just as it
// is given.
bool OnScale(const std::string& grade) {
    for (int i = 0; i < kGradeCount; ++i)
        if (grade == kGradeScale[i]) return true;
    return false;
}

std::string ScaleText() {
    std::string text;
    for (int i = 0; i < kGradeCount; ++i) text += std::string(i ? ", " : "") + kGradeScale[i];
    return text;
}

// A whole field as a finite number in C notation, or nothing.
std::optional<double> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    // from_chars takes a leading minus but no leading plus, so a plus is stepped over here.
    if (*begin == '+') ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    // The whole text must be used up: "12 F" is refused, not read as 12. from_chars also reads
    // "inf" and "nan", which the last test turns away, so the range arithmetic further down meets
    // finite numbers only.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Changes A to Z only, whatever the locale. It serves the header names; fluids, materials and
// grades keep their case.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Num(double value) { return core::RuleNumber(value); }

// A rule line as it counts for the default range: its grade's place on the scale as written
// there (-1 for a grade the engine lists no material under) and its windows.
struct LineWindows {
    int grade = -1;
    core::Range t, c;
};

// The rule lines of slots (material, rule text) as the engine reads them, a line without
// windows taking those of defaults; blank lines left out.
std::vector<LineWindows> ReadSlots(const std::vector<std::pair<std::string, std::string>>& slots,
                                   const core::RuleWindow& defaults) {
    std::vector<LineWindows> lines;
    for (const auto& slot : slots)
        for (const std::string& line : core::RuleTextLines(slot.second)) {
            const core::RuleLineReading r =
                core::ReadRuleLine(line.c_str(), {defaults.t_low, defaults.t_high},
                                   {defaults.c_low, defaults.c_high});
            // A line with an unlisted grade is kept with -1: CheckFluid ignores it for coverage,
            // but its windows still count when default ranges are widened.
            if (!r.blank)
                lines.push_back({core::ExactGradeIndex(r.grade), r.temperature, r.concentration});
        }
    return lines;
}

// Overlaps of one material's windows (as the knowledge-base check judges them: rows of one
// grade as its repeated rule lines) and temperatures of the default range that no window of
// grade C or better covers, of the table's rows or of kept (the rule lines of the object's
// other material slots).
void CheckFluid(const TableFluid& fluid, const std::vector<LineWindows>& kept,
                const std::string& file, std::vector<TableProblem>& warnings) {
    std::map<std::string, DuplicateRuleLines> repeats;  // per material
    // Each row is compared with the earlier ones only, so a pair is reported once, at the later
    // line. Rows of equal grade are left to the repeat check above the inner loop, which holds one
    // state per material.
    for (size_t j = 0; j < fluid.rules.size(); ++j) {
        const TableRule& b = fluid.rules[j];
        const core::Range bt{b.window.t_low, b.window.t_high}, bc{b.window.c_low, b.window.c_high};
        if (auto repeat = repeats[b.material].Repeats(b.line, b.grade, bt, bc))
            warnings.push_back(
                {file + ":" + std::to_string(b.line), fluid.fluid + ", " + b.material + ": " + *repeat});
        for (size_t i = 0; i < j; ++i) {
            const TableRule& a = fluid.rules[i];
            if (a.material != b.material || a.grade == b.grade) continue;
            // Both windows must overlap. The same temperatures at concentrations 0 to 40 and 60 to
            // 100 may carry different grades.
            if (WindowsOverlap({a.window.t_low, a.window.t_high}, bt) &&
                WindowsOverlap({a.window.c_low, a.window.c_high}, bc))
                warnings.push_back(
                    {file + ":" + std::to_string(b.line),
                     fluid.fluid + ", " + b.material + ": the band " + Num(b.window.t_low) +
                         " to " + Num(b.window.t_high) + " F overlaps the band of line " +
                         std::to_string(a.line) + " (" + Num(a.window.t_low) + " to " +
                         Num(a.window.t_high) + " F): the material then stands in both grades (" +
                         a.grade + " and " + b.grade + "); let bands meet at their end points"});
        }
    }
    // The kept lines count for coverage only. Their materials do not occur in the table, so they
    // cannot overlap with its rows.
    std::vector<LineWindows> lines = kept;
    for (const TableRule& r : fluid.rules)
        lines.push_back({core::ExactGradeIndex(r.grade), {r.window.t_low, r.window.t_high},
                         {r.window.c_low, r.window.c_high}});
    std::vector<std::pair<double, double>> covered;
    for (const LineWindows& l : lines) {
        if (l.grade < 0 || l.grade > 6) continue;  // D, or worse than the default objective C
        // A window that misses the request's concentration even after widening covers nothing. One
        // of 0 to 90 still counts, as 90 + 10 is not below 100; one of 0 to 89 reaches 99 and is
        // left out.
        if (l.c.high + kFirstTolerance < kRequestConcentration ||
            l.c.low - kFirstTolerance > kRequestConcentration)
            continue;
        covered.push_back({l.t.low, l.t.high});
    }
    // The sweep below depends on this order by lower end: once a window starts above the point
    // reached, no later one can fill the gap.
    std::sort(covered.begin(), covered.end());
    // The default range is covered up to this temperature so far. For a range of 50 to 300 and
    // windows 50 to 120, 100 to 200 and 250 to 400 it goes from 50 to 120 to 200, a gap of 200 to
    // 250 is reported, and it ends at 400, so nothing is missing at the top.
    double reached = fluid.defaults.t_low;
    auto gap = [&](double from, double to) {
        warnings.push_back({file + ":" + std::to_string(fluid.rules.empty() ? 0 : fluid.rules[0].line),
                            fluid.fluid + ": from " + Num(from) + " to " + Num(to) +
                                " F, inside the default range " + Num(fluid.defaults.t_low) +
                                " to " + Num(fluid.defaults.t_high) +
                                " F, no material has a grade of C or better: a run there finds "
                                "candidates only after widening its tolerances, or none"});
    };
    for (const auto& [low, high] : covered) {
        // A window may start beyond the default range, so the gap is cut off at the range's upper
        // end.
        if (low > reached && reached < fluid.defaults.t_high)
            gap(reached, std::min(low, fluid.defaults.t_high));
        // The maximum matters for a window that lies inside an earlier one: it must not pull the
        // reached point back.
        reached = std::max(reached, high);
    }
    if (reached < fluid.defaults.t_high) gap(reached, fluid.defaults.t_high);
}

}  // namespace

// Gives one text per material, in the order the materials first appear, with the lines of a
// material in table order. Rows for X, Y and X again give two texts, the first with two lines
// joined by a line break and none at the end.
std::vector<std::pair<std::string, std::string>> TableFluid::RuleTexts() const {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const TableRule& r : rules) {
        auto it = std::find_if(texts.begin(), texts.end(),
                               [&](const auto& t) { return t.first == r.material; });
        const std::string line = core::RuleLine(r.grade, r.window);
        if (it == texts.end())
            texts.push_back({r.material, line});
        else
            it->second += "\n" + line;
    }
    return texts;
}

// Reads a list such as "0=A, 1=C" into a map from the table's rating to a grade of the scale.
// Blanks and tabs around each part are dropped, and the first fault throws a UsageError.
std::map<std::string, std::string> ParseRatings(const std::string& text) {
    auto trimmed = [](const std::string& part) {
        const size_t begin = part.find_first_not_of(" \t");
        return begin == std::string::npos
                   ? std::string()
                   : part.substr(begin, part.find_last_not_of(" \t") + 1 - begin);
    };
    std::map<std::string, std::string> ratings;
    size_t start = 0;
    // The bound includes the text's size so that the empty entry after a final comma is still seen
    // and refused, as is an empty text.
    while (start <= text.size()) {
        // The last entry has no comma after it. Taking the size instead of npos makes start pass
        // the end and the loop stop; npos + 1 would wrap to 0 and read the list again.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string entry = trimmed(text.substr(start, comma - start));
        const size_t equals = entry.find('=');
        const std::string rating = trimmed(entry.substr(0, equals));
        if (equals == std::string::npos || rating.empty())
            throw UsageError("--ratings: \"" + entry + "\" is not RATING=GRADE (e.g. 0=A,1=C,2=D)");
        const std::string grade = trimmed(entry.substr(equals + 1));
        if (!OnScale(grade))
            throw UsageError("--ratings: \"" + grade + "\" is not a grade of the scale " +
                             ScaleText());
        // emplace leaves the first grade in place when the rating is there already, so its result
        // is the sign of a duplicate.
        if (!ratings.emplace(rating, grade).second)
            throw UsageError("--ratings: the rating \"" + rating + "\" is given twice");
        start = comma + 1;
    }
    return ratings;
}

// A caller has to look at errors before it uses fluids: the good rows of a table are filed even
// when other rows are refused. The map current gives the material slots each corrosion object has
// now and is used only after all rows are read.
CorrosionTable ReadCorrosionTable(const std::string& file, const std::vector<std::string>& plate,
                                  const std::map<std::string, std::string>& ratings,
                                  const CurrentSlots& current) {
    const std::vector<CsvRow> rows = ReadCsv(ReadTextFile(file), file);
    if (rows.empty()) throw wb::InputError(file, 0, "is empty: a table starts with a header line");
    // A header of one field that holds semicolons or tabs: a table of another separator
    // (European spreadsheets write ';').
    if (rows[0].fields.size() == 1) {
        const std::string& header = rows[0].fields[0];
        const auto semicolons = std::count(header.begin(), header.end(), ';');
        const auto tabs = std::count(header.begin(), header.end(), '\t');
        if (semicolons || tabs)
            throw wb::InputError(file, rows[0].line,
                                 std::string("the header line has no comma: a table must be "
                                             "comma-separated, and this one looks separated by ") +
                                     (semicolons >= tabs ? "';'" : "tabs") +
                                     " (save it as CSV with ',' as the separator)");
    }
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < rows[0].fields.size(); ++i) {
        const std::string name = Lower(rows[0].fields[i]);
        const bool known = std::count(std::begin(kRequired), std::end(kRequired), name) ||
                           std::count(std::begin(kOptional), std::end(kOptional), name);
        if (!known)
            throw wb::InputError(file, rows[0].line,
                                 "unknown column \"" + rows[0].fields[i] +
                                     "\" (the columns are fluid, material, grade, t_from, t_to, "
                                     "units, c_from, c_to, note)");
        // The names are compared after lowering, so "Fluid" and "fluid" in one header count as the
        // same column twice.
        if (!column.emplace(name, i).second)
            throw wb::InputError(file, rows[0].line, "the column \"" + name + "\" is given twice");
    }
    for (const char* name : kRequired)
        if (!column.count(name))
            throw wb::InputError(file, rows[0].line,
                                 std::string("the header has no column \"") + name + "\"");

    if (rows.size() == 1)
        throw wb::InputError(file, rows[0].line, "has a header line but no rows: nothing to import");

    CorrosionTable table;
    std::map<std::string, bool> has_defaults;
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const std::string where = file + ":" + std::to_string(row.line);
        // An optional column that the header lacks, a cell left out at the row's end and an empty
        // cell all read as "", so the checks below treat them alike.
        auto cell = [&](const char* name) -> std::string {
            auto it = column.find(name);
            return it == column.end() || it->second >= row.fields.size() ? ""
                                                                           : row.fields[it->second];
        };
        auto error = [&](const std::string& message) { table.errors.push_back({where, message}); };
        // A spreadsheet may leave the empty cells at the end of a row out, but not a cell
        // every row needs.
        const bool short_row = std::any_of(std::begin(kRequired), std::end(kRequired),
                                           [&](const char* name) {
                                               // The header check has made sure that each required
                                               // name is in the map, so at() does not throw here.
                                               return column.at(name) >= row.fields.size();
                                           });
        if (row.fields.size() > rows[0].fields.size() || short_row) {
            error("the row has " + std::to_string(row.fields.size()) + " fields, the header " +
                  std::to_string(rows[0].fields.size()) +
                  (short_row ? std::string(" (fluid, material, grade, t_from, t_to and units are "
                                           "needed on every row)")
                             : std::string(" (a text with a comma goes in quotes)")));
            continue;
        }
        // The count tells later whether this row added an error. The checks go on after a fault so
        // that a row's faults are reported together, and the row is dropped before its values are
        // used.
        const size_t errors_before = table.errors.size();
        const std::string fluid = cell("fluid");
        const std::string material = cell("material");
        std::string grade = cell("grade");
        if (fluid.empty()) error("no fluid");
        // The fluid names a corrosion object, whose name the loaders take only as plain text.
        if (std::string bad = wb::ControlCharacterIn(fluid); !bad.empty())
            error("the fluid name holds " + bad + "; a name must be plain text");
        if (fluid.size() > kLongestFluid)
            error("the fluid name is longer than " + std::to_string(kLongestFluid) + " characters");
        // A row without material and grade sets the fluid's default ranges. It skips the material
        // and grade checks but needs units and temperatures like any other row.
        const bool defaults = material.empty() && grade.empty();
        if (!defaults) {
            if (material.empty()) {
                error("no material (a row with neither material nor grade gives the fluid's "
                      "default ranges)");
            } else if (std::find(plate.begin(), plate.end(), material) == plate.end()) {
                error("unknown material \"" + material + "\": PLATE has no such plate material" +
                      DidYouMean(material, plate));
            }
            // With a ratings map, only its ratings are accepted, even where the cell holds a grade
            // of the scale: "A" then needs an entry such as A=A.
            if (!ratings.empty()) {
                auto it = ratings.find(grade);
                if (it == ratings.end())
                    error("unknown grade \"" + grade + "\": not one of the ratings of --ratings");
                else
                    grade = it->second;
            } else if (!OnScale(grade)) {
                error("unknown grade \"" + grade + "\": the grades are " + ScaleText() +
                      (grade.empty() ? "" : " (written as here), or map the table's own "
                                            "ratings with --ratings"));
            }
        }
        const std::string units = cell("units");
        const auto unit = wb::units::Find(units);
        if (!unit || unit->quantity != wb::units::Quantity::kTemperature)
            error("unknown temperature units \"" + units + "\" (the temperature units are " +
                  wb::units::Names(wb::units::Quantity::kTemperature) + ")");
        core::RuleWindow w;
        // Reads a cell into out. An empty cell takes the value of absent if one is given;
        // otherwise it is an error like any text that is not a number.
        auto number = [&](const char* name, double& out, std::optional<double> absent) {
            const std::string text = cell(name);
            if (text.empty() && absent) {
                out = *absent;
                return true;
            }
            const auto value = Number(text);
            if (!value) {
                error(std::string(name) + " \"" + text + "\" is not a number");
                return false;
            }
            out = *value;
            return true;
        };
        number("t_from", w.t_low, std::nullopt);
        number("t_to", w.t_high, std::nullopt);
        // The concentration window is given whole or not at all. Without both ends it is 0 to 100;
        // with c_from alone, the empty c_to is reported as not a number.
        const bool no_window = cell("c_from").empty() && cell("c_to").empty();
        number("c_from", w.c_low, no_window ? std::optional<double>(0) : std::nullopt);
        number("c_to", w.c_high, no_window ? std::optional<double>(100) : std::nullopt);
        // Stops before the ends are compared, since a cell that could not be read has left no
        // value in w.
        if (table.errors.size() != errors_before) continue;
        // Compared before the conversion, while the numbers are still those of the cells the
        // message quotes.
        if (w.t_low > w.t_high)
            error("t_from " + cell("t_from") + " is above t_to " + cell("t_to"));
        if (w.c_low > w.c_high)
            error("c_from " + cell("c_from") + " is above c_to " + cell("c_to"));
        if (table.errors.size() != errors_before) continue;
        // From the texts as written, so that 2.35 C is 36.23 F exactly.
        const auto low = wb::units::ConvertText(cell("t_from"), units, "DEG F");
        const auto high = wb::units::ConvertText(cell("t_to"), units, "DEG F");
        if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high)) {
            error("the temperatures cannot be converted to F");
            continue;
        }
        w.t_low = *low;
        w.t_high = *high;
        // Only a warning, and the row stays. A window of 0 to 10 reaches 20 when widened, so it is
        // reported; one of 95 to 100 holds the request's concentration.
        if (w.c_high + kFirstTolerance < kRequestConcentration ||
            w.c_low - kFirstTolerance > kRequestConcentration)
            table.warnings.push_back(
                {where, "the concentration window " + Num(w.c_low) + " to " + Num(w.c_high) +
                            " does not hold 100, the concentration of every request, even "
                            "widened by the first tolerance: it decides nothing (a strength is "
                            "a fluid of its own, e.g. \"Sulphuric acid 10%\", with the window 0 "
                            "to 100)"});

        auto it = std::find_if(table.fluids.begin(), table.fluids.end(),
                               [&](const TableFluid& f) { return f.fluid == fluid; });
        if (it == table.fluids.end()) {
            table.fluids.push_back({fluid, {}, {}});
            // push_back may move the vector's elements, so the iterator is taken again.
            it = table.fluids.end() - 1;
        }
        if (defaults) {
            // Whether a fluid has its default row is kept apart from the ranges, whose values
            // alone cannot tell. A second such row is an error and the first one stays.
            if (has_defaults[fluid]) {
                error("a second row of default ranges for " + fluid);
                continue;
            }
            has_defaults[fluid] = true;
            it->defaults = w;
        } else {
            it->rules.push_back({row.line, material, grade, w});
        }
    }
    // This waits for the last row because a fluid's rows may be scattered through the table and
    // its default row may follow its rules.
    for (TableFluid& fluid : table.fluids) {
        if (fluid.rules.empty()) {
            table.errors.push_back({file, fluid.fluid + ": default ranges but no rule row"});
            continue;
        }
        // The object's material slots that the table leaves as they are.
        std::vector<std::pair<std::string, std::string>> kept;
        const auto object = current.find(fluid.fluid + core::kCorrosionSuffix);
        if (object != current.end())
            for (const auto& slot : object->second)
                if (std::none_of(fluid.rules.begin(), fluid.rules.end(),
                                 [&](const TableRule& r) { return r.material == slot.first; }))
                    kept.push_back(slot);
        // Without a default row, the range is the smallest one that spans the windows of the
        // table's rules and of the kept lines. Rules for 50 to 120 and 100 to 200 F and a kept
        // line for 30 to 90 F give 30 to 200 F.
        if (!has_defaults[fluid.fluid]) {
            core::RuleWindow& d = fluid.defaults;
            // Starts from a real window, so that no value of an unset one gets into the range.
            d = fluid.rules[0].window;
            auto widen = [&](core::Range t, core::Range c) {
                // A window with an end that is not finite is passed over whole; otherwise one
                // open-ended line would make the default range endless.
                if (!std::isfinite(t.low) || !std::isfinite(t.high) || !std::isfinite(c.low) ||
                    !std::isfinite(c.high))
                    return;
                // Both ends go into the minimum and the maximum, so a window written high to low
                // widens the range correctly too.
                d.t_low = std::min({d.t_low, t.low, t.high});
                d.t_high = std::max({d.t_high, t.low, t.high});
                d.c_low = std::min({d.c_low, c.low, c.high});
                d.c_high = std::max({d.c_high, c.low, c.high});
            };
            for (const TableRule& r : fluid.rules)
                widen({r.window.t_low, r.window.t_high}, {r.window.c_low, r.window.c_high});
            // A kept line without windows reads as the range itself and widens nothing.
            for (const LineWindows& l : ReadSlots(kept, d)) widen(l.t, l.c);
        }
        // The kept lines are read again here because a line without windows takes the default
        // ranges, which are final only now.
        CheckFluid(fluid, ReadSlots(kept, fluid.defaults), file, table.warnings);
    }
    return table;
}

}  // namespace cli
