// The rule grammar checked against a plain reference evaluator written here from the grammar's
// description (index-based, with its own number reader), over generated rule texts, well-formed
// and broken, and generated requests: first ApplyRuleText on its own, then the whole corrosion
// scan with its relaxing sweeps over generated corrosion objects in a real MATERIAL database.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <sstream>

#include "engine/selectors.h"
#include "engine_support.h"

namespace {

using enginetest::KnowledgeBase;
using enginetest::RecordingSink;
using enginetest::Request;

// ---------------------------------------------------------------- reference evaluator

const char* const kScale[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D"};

// Input of one evaluation. max_grade is an index into kScale, and lines with a higher index are
// ignored. The dt and dc pairs are the default temperature and concentration ranges, used where a
// line gives no window; ttol and ctol widen a window at both ends.
struct RefSetup {
    std::string object = "Fluid - Corrosion";
    int max_grade = 6;
    double dt_low = 0, dt_high = 0, dc_low = 0, dc_high = 0;
    double temperature = 0, concentration = 100;
    double ttol = 10, ctol = 10;
};

// Lists and diagnostics accumulate over all texts given to the same outcome, which is how a scan
// over several slots and sweeps is collected. The matched flag stays set once any text has
// matched.
struct Outcome {
    bool matched = false;
    std::vector<std::vector<std::string>> lists;  // eight lists, heads included
    std::vector<std::string> diagnostics;
    bool unsure = false;  // a number out of double's range: left out of the comparison
};

// Everything but the visible ASCII characters is blank: space, control characters, 0x7f and each
// byte above it. Both bytes of "\xC3\xA9" are therefore skipped like spaces.
bool Blank(char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return !(u >= 0x21 && u <= 0x7e);
}

// Returns s.size() when only blanks are left, so callers test for the end before they index.
size_t Skip(const std::string& s, size_t i) {
    while (i < s.size() && Blank(s[i])) ++i;
    return i;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Compares whole texts without regard to case: "c+" gives 5 and "B" is not taken for "B+". "E",
// "B+y" and an empty grade give -1.
int ScaleIndex(const std::string& grade) {
    for (int i = 0; i < 8; ++i) {
        const std::string entry = kScale[i];
        if (entry.size() != grade.size()) continue;
        bool same = true;
        for (size_t k = 0; k < entry.size(); ++k) same = same && Lower(entry[k]) == Lower(grade[k]);
        if (same) return i;
    }
    return -1;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as string-to-double reads one: C white space skipped, sign, digits with an
// optional point and fraction, an exponent only when digits follow. No number: 0, i unchanged.
double Number(const std::string& s, size_t& i, bool& unsure) {
    // Work is done on a copy of the position, so the early return below leaves the caller's index
    // where it was.
    size_t j = i;
    while (j < s.size() && (s[j] == ' ' || (s[j] >= '\t' && s[j] <= '\r'))) ++j;
    const size_t start = j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // Digits before and after the point are counted together, so "-.5" and "100." are numbers
    // while "." and "-" are not.
    int digits = 0;
    while (j < s.size() && Digit(s[j])) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && Digit(s[j])) ++j, ++digits;
    }
    if (digits == 0) return 0;
    // In "1e" no digit follows, so the value is 1 and the position stays on the "e"; the caller
    // then finds no comma there. "2e+1" is read whole and gives 20.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && Digit(s[k])) {
            while (k < s.size() && Digit(s[k])) ++k;
            j = k;
        }
    }
    std::string token = s.substr(start, j - start);
    // std::from_chars accepts a leading minus but no plus. It also ignores the process locale.
    if (token[0] == '+') token.erase(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) unsure = true;
    i = j;
    return value;
}

// Holds references, so the setup and the outcome have to outlive it. Text splits a slot text into
// lines, Line evaluates one of them and Point reads one coordinate pair.
struct Evaluator {
    const RefSetup& setup;
    Outcome& out;

    // The message quotes what follows the offending character, not the character itself. For "B
    // y[(1,2)]" the offending position is 2 and the quoted text is "[(1,2)]"; at the end of the
    // line it is empty. The wording is compared exactly with the engine's, so its spelling has to
    // stay as it is.
    void Diag(const std::string& what, const std::string& line, size_t offending) {
        const std::string after = offending < line.size() ? line.substr(offending + 1) : "";
        out.diagnostics.push_back("obj==" + setup.object + ".\nExpecting \"" + what +
                                  "\" at the begining of string \"" + after + "\".");
    }

    // Values are stored as soon as they are read, so a failed point can leave t, or both t and c,
    // changed. Line depends on this: with defaults 20 to 320, "B -[(60" ends up with the
    // temperature window 60 to 320. The position after the point is set on success alone.
    bool Point(const std::string& line, size_t i, double& t, double& c, size_t& after) {
        size_t q = Skip(line, i);
        if (q == line.size() || line[q] != '(') {
            Diag("(", line, q);
            return false;
        }
        size_t k = q + 1;
        // No blanks are skipped before the number except C white space. In "(\x01100," the reader
        // sees no number and gives 0, and the comma test then fails at the "1". An empty number
        // before a comma counts as 0.
        t = Number(line, k, out.unsure);
        q = Skip(line, k);
        // A missing comma fails without a message, unlike a missing parenthesis.
        if (q == line.size() || line[q] != ',') return false;
        k = q + 1;
        c = Number(line, k, out.unsure);
        q = Skip(line, k);
        if (q < line.size() && line[q] == ')') {
            after = q + 1;
            return true;
        }
        Diag(")", line, q);
        return false;
    }

    void Line(const std::string& material, const std::string& line) {
        const size_t i = Skip(line, 0);
        if (i == line.size()) return;
        // The grade ends at a blank or a minus, so "B-[(1,2)]" has grade "B", while "B+y" is one
        // unknown grade.
        size_t j = i;
        while (j < line.size() && !Blank(line[j]) && line[j] != '-') ++j;
        const std::string grade = line.substr(i, j - i);
        const int index = ScaleIndex(grade);
        // An unknown grade is traced but not rejected: -1 is never above max_grade, so the line is
        // still parsed and can count as a match.
        if (index == -1)
            out.diagnostics.push_back("obj==" + setup.object + "\nUnknown class \"" + grade + "\".");
        // A grade beyond the limit leaves before its window is parsed, so syntax errors further on
        // in that line produce no message.
        if (index > setup.max_grade) return;
        double tl = setup.dt_low, th = setup.dt_high, cl = setup.dc_low, ch = setup.dc_high;
        size_t p = Skip(line, j);
        // A line with nothing but a grade keeps the default ranges. A syntax error does not drop
        // the line either; it is tested with whatever range has been set so far.
        if (p < line.size()) {
            if (line[p] != '-') {
                Diag("-", line, p);
            } else {
                p = Skip(line, p + 1);
                size_t after = 0;
                if (p == line.size() || line[p] != '[') {
                    Diag("[", line, p);
                } else if (Point(line, p + 1, tl, cl, after)) {
                    // One point stands for a window of zero width. This comes before the second
                    // point is read, as that point overwrites the upper ends: "(100,90),(150,98)"
                    // becomes 100 to 150 and 90 to 98, and without a readable second point the
                    // window stays at the first.
                    th = tl;
                    ch = cl;
                    const size_t s = Skip(line, after);
                    // The result is ignored because a broken second point does not undo the first.
                    // The closing bracket and anything after it are not examined.
                    if (s < line.size() && line[s] == ',') Point(line, s + 1, th, ch, after);
                }
            }
        }
        // Both edges are inclusive after widening: a window at 140 with tolerance 40 accepts 100
        // but not 99.75.
        const double t = setup.temperature, c = setup.concentration;
        if (!(t >= tl - setup.ttol && t <= th + setup.ttol && c >= cl - setup.ctol &&
              c <= ch + setup.ctol))
            return;
        // The match is noted before a list is looked for. The list head must equal the grade
        // exactly, so "b" and "E" match and place nothing.
        out.matched = true;
        for (auto& list : out.lists)
            if (list.front() == grade) {
                list.push_back(material);
                break;
            }
    }

    // Lines end at line feeds; a text ending in one has no empty last line.
    bool Text(const std::string& material, const std::string& text) {
        // The flag is cleared so that the lines of this text can be judged on their own, and
        // merged with the earlier value at the end.
        const bool before = out.matched;
        out.matched = false;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            // A carriage return before the line feed stays in the line, where it counts as a
            // blank.
            Line(material, text.substr(start, end - start));
            start = end + 1;
        }
        const bool matched = out.matched;
        out.matched = before || matched;
        return matched;
    }
};

// The heads are required, since Line finds the list for a grade by its first element.
Outcome FreshOutcome() {
    Outcome out;
    for (const char* grade : kScale) out.lists.push_back({grade});
    return out;
}

// ---------------------------------------------------------------- generator

class Generator {
public:
    // A fixed seed repeats the same cases in the same build. The standard fixes the output of
    // mt19937 but not that of the distributions, so another standard library may generate other
    // texts.
    explicit Generator(unsigned seed) : rng_(seed) {}

    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // The vector must not be empty. The result refers into it, and most callers pass a temporary,
    // so the value has to be used or copied within the same expression.
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[static_cast<size_t>(Int(0, static_cast<int>(from.size()) - 1))];
    }

    // One rule line, as tokens (a multi-byte character stays one token).
    std::string Line() {
        tokens_.clear();
        // Mixes valid grades with lower-case ones, unknown ones and an empty one, so that the
        // scale lookup and the exact head comparison are both put to the test.
        Add(Pick<std::string>({"A", "B++", "B+", "B", "C++", "C+", "C", "D", "b", "c+", "a", "E",
                               "", "B+y", "D", "A"}));
        Sep();
        if (Chance(0.85))
            Add("-");
        else
            Add(Pick<std::string>({"", "y", "=", "["}));
        Sep();
        if (Chance(0.85))
            Add("[");
        else
            Add(Pick<std::string>({"", "(", "{"}));
        Point();
        if (Chance(0.6)) {
            Sep();
            Add(Chance(0.9) ? "," : Pick<std::string>({"", " ", ";"}));
            Point();
        }
        if (Chance(0.7)) Add("]");
        if (Chance(0.1)) Add(Pick<std::string>({" rest", ",(1,2)", ")"}));
        // Edits act on the tokens, before they are joined, so they can hit any part of the line.
        Mutate();
        std::string line;
        for (const std::string& t : tokens_) line += t;
        return line;
    }

    std::string Text() {
        std::string text;
        const int lines = Int(0, 4);
        for (int i = 0; i < lines; ++i) {
            if (i) text += Chance(0.15) ? "\r\n" : "\n";
            text += Chance(0.1) ? std::string() : Line();
        }
        // A final line feed checks that no empty last line is added.
        if (Chance(0.15)) text += "\n";
        return text;
    }

    // Fractions are quarters, which a double holds exactly, so rounding cannot blur the comparison
    // at a window's edge.
    double Temperature() {
        return Chance(0.7) ? Pick<double>({-20, 0, 20, 50, 80, 100, 150, 300, 500})
                           : Int(-100, 600) + Int(0, 3) * 0.25;
    }

private:
    void Add(const std::string& piece) {
        // Splitting this two-byte character would let Mutate tear it apart and leave invalid
        // UTF-8, which the scan test would then write into YAML.
        if (piece == "\xC3\xA9") {
            tokens_.push_back(piece);
            return;
        }
        for (char c : piece) tokens_.push_back(std::string(1, c));
    }
    void Sep() {
        if (Chance(0.6)) return;
        // All of these are blank to the grammar, but "\x01", "\x7f" and the two-byte character are
        // not white space to the number reader, so their place before or after a number matters.
        Add(Pick<std::string>({" ", "  ", "\t", "\r", "\x01", "\xC3\xA9", "\x7f"}));
    }
    void NumberText() {
        if (Chance(0.6)) {
            Add(std::to_string(Int(-100, 500)));
            return;
        }
        Add(Pick<std::string>({"12.5", "1e2", "+5", "-.5", "", ".", "-", "1e", "2e+1", "1.5E-1",
                               "007", " 90", "\t100", "100.", "3.25e1", "-0"}));
    }
    void Point() {
        Sep();
        Add(Chance(0.9) ? "(" : Pick<std::string>({"", "[", "y"}));
        Sep();
        NumberText();
        Sep();
        Add(Chance(0.9) ? "," : Pick<std::string>({" ", "", ";"}));
        Sep();
        NumberText();
        Sep();
        Add(Chance(0.9) ? ")" : Pick<std::string>({"", "]", " "}));
    }
    void Mutate() {
        static const std::vector<std::string> alphabet = {
            "A", "B", "C", "D", "b", "+", "-", "[", "]", "(", ")", ",", ".", " ", "\t",
            "\r", "\x01", "\xC3\xA9", "0", "1", "5", "9", "e"};
        // The new size is at most the old one, so this cuts the line off at a random token,
        // possibly down to nothing.
        if (Chance(0.15) && !tokens_.empty())
            tokens_.resize(static_cast<size_t>(Int(0, static_cast<int>(tokens_.size()))));
        if (!Chance(0.2)) return;
        const int edits = Int(1, 3);
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the last token. That is valid for inserting, while
            // erasing and replacing check for it.
            const size_t at = static_cast<size_t>(Int(0, static_cast<int>(tokens_.size())));
            const int kind = Int(0, 2);
            if (kind == 0 && at < tokens_.size())
                tokens_.erase(tokens_.begin() + static_cast<std::ptrdiff_t>(at));
            else if (kind == 1)
                tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(at), Pick(alphabet));
            else if (at < tokens_.size())
                tokens_[at] = Pick(alphabet);
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> tokens_;
};

// The ranges are never reversed: dt_high adds zero or more to dt_low, and dc_low is at most 90
// while dc_high is at least that. Adding or moving a draw shifts all later cases of the same seed.
RefSetup RandomSetup(Generator& g) {
    RefSetup s;
    s.max_grade = g.Int(0, 7);
    s.dt_low = g.Pick<double>({0, 20, 50, -10});
    s.dt_high = s.dt_low + g.Pick<double>({0, 100, 300});
    s.dc_low = g.Pick<double>({0, 50, 90});
    s.dc_high = g.Pick<double>({90, 100});
    s.temperature = g.Temperature();
    s.concentration = g.Chance(0.8) ? 100 : g.Pick<double>({0, 50, 98.5});
    // A tolerance of 0 stays 0 when doubled, so in the scan test such a setup cannot gain a match
    // by relaxing.
    s.ttol = g.Pick<double>({10, 10, 20, 40, 0, 5.5});
    s.ctol = g.Pick<double>({10, 10, 20, 0});
    return s;
}

// Makes control characters and bytes outside ASCII visible in failure messages, for example a tab
// as \x09.
std::string Show(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// The selector's grade lists (heads included) and the reference's, in one form.
std::vector<std::vector<std::string>> ListsOf(const CPlate& plate) {
    return {plate.GradeLists().begin(), plate.GradeLists().end()};
}

// ---------------------------------------------------------------- ApplyRuleText

TEST(RuleGrammarReference, ApplyRuleTextAgreesOnGeneratedTexts) {
    Generator g(20240611);
    int compared = 0, matched = 0, traced = 0;
    for (int n = 0; n < 5000; ++n) {
        const RefSetup s = RandomSetup(g);
        const std::string text = g.Text();

        Outcome expected = FreshOutcome();
        Evaluator{s, expected}.Text("M", text);
        // A number that overflows or underflows has no agreed value here, so the case is dropped
        // before the engine runs.
        if (expected.unsure) continue;

        Request request(s.temperature);
        request->concentration = s.concentration;
        request->temperature_tolerance = s.ttol;
        request->concentration_tolerance = s.ctol;
        CPlate plate;
        plate.BeginRun(request.get());
        plate.SetCorrosionObjectName(s.object);
        // ApplyRuleText is called directly, so the ranges and the grade limit that the lookup
        // steps would supply are set by hand.
        plate.DefaultTemperature() = {s.dt_low, s.dt_high};
        plate.DefaultConcentration() = {s.dc_low, s.dc_high};
        plate.SetMaxGradeIndex(s.max_grade);
        RecordingSink sink;
        const int result = plate.ApplyRuleText("M", text.c_str());

        SCOPED_TRACE(testing::Message() << "case " << n << " text \"" << Show(text) << "\" at "
                                        << s.temperature << " F, " << s.concentration
                                        << ", tolerances " << s.ttol << "/" << s.ctol << ", max "
                                        << s.max_grade);
        ASSERT_EQ(result, expected.matched ? 1 : 0);
        ASSERT_EQ(ListsOf(plate), expected.lists);
        ASSERT_EQ(sink.diagnostics, expected.diagnostics);
        ++compared;
        matched += result;
        traced += sink.diagnostics.empty() ? 0 : 1;
    }
    // The generator must exercise both sides of every question.
    EXPECT_GT(compared, 4900);
    // Without these bounds the test could pass on texts that nearly all match, or nearly all fail,
    // or hardly ever produce a message.
    EXPECT_GT(matched, 1000);
    EXPECT_LT(matched, compared - 1000);
    EXPECT_GT(traced, 1000);
}

// ---------------------------------------------------------------- ScanCorrosionRules

struct GeneratedSlot {
    std::string name;
    std::string yaml;       // the slot's value in the database's YAML text
    std::string read_text;  // the text the engine reads from it
};

TEST(RuleGrammarReference, CorrosionScanAgreesOnGeneratedObjects) {
    Generator g(777);
    const int kObjects = 150;
    std::vector<std::vector<GeneratedSlot>> objects;
    std::ostringstream yaml;
    yaml << "objects:\n";
    for (int o = 0; o < kObjects; ++o) {
        std::vector<GeneratedSlot> slots;
        const int count = g.Int(0, 5);
        for (int k = 0; k < count; ++k) {
            GeneratedSlot slot;
            // The reserved names appear in unusual case to check that they are skipped as rules
            // whatever their spelling.
            slot.name = g.Chance(0.1) ? g.Pick<std::string>({"Type", "temperature",
                                                             "CONCENTRATION"})
                                      : "M" + std::to_string(k + 1);
            const int kind = g.Int(0, 9);
            if (kind == 0) {
                // A number reaches the grammar as the text "5", an unknown grade that is traced
                // and can still match through the default ranges.
                slot.yaml = "{number: 5}";
                slot.read_text = "5";
            } else if (kind == 1) {
                const std::string a = g.Line(), b = g.Line();
                slot.yaml = "[" + enginetest::YamlQuote(a) + ", " + enginetest::YamlQuote(b) + "]";
                // The entries of a list are read as successive lines of one text.
                slot.read_text = a + "\n" + b;
            } else {
                slot.read_text = g.Text();
                slot.yaml = enginetest::YamlQuote(slot.read_text);
            }
            // Reserved names can be drawn twice for one object. The later slot is dropped, since a
            // YAML mapping must not repeat a key.
            bool taken = false;
            for (const GeneratedSlot& other : slots) taken = taken || other.name == slot.name;
            if (!taken) slots.push_back(slot);
        }
        yaml << "  - name: F" << o << " - Corrosion\n";
        if (slots.empty()) {
            yaml << "    slots: {}\n";
        } else {
            yaml << "    slots:\n";
            for (const GeneratedSlot& slot : slots)
                yaml << "      " << slot.name << ": " << slot.yaml << "\n";
        }
        objects.push_back(slots);
    }
    KnowledgeBase kb({{"MATERIAL", yaml.str()}});

    int found_count = 0, relaxed = 0;
    for (int o = 0; o < kObjects; ++o) {
        RefSetup s = RandomSetup(g);
        s.object = "F" + std::to_string(o) + " - Corrosion";
        const std::string desired =
            g.Chance(0.1) ? g.Pick<std::string>({"c", "E", "b+"}) : kScale[s.max_grade];

        // Reference: the desired grade's index, then sweeps until a line matches.
        Outcome expected = FreshOutcome();
        double confidence = 1, ttol = s.ttol, ctol = s.ctol;
        bool found = false;
        // The limit follows from the desired text, so "b+" gives 2 and "E" gives -1, which ends
        // the reference with one message and no sweep.
        s.max_grade = ScaleIndex(desired);
        if (s.max_grade == -1) {
            expected.diagnostics.push_back("obj==" + s.object + "\nUnknown class \"" + desired +
                                           "\".");
        } else if (!objects[o].empty()) {
            // With no match this runs 18 times, until 0.95^18, about 0.397, falls below the limit.
            // An object without slots does not get here and keeps confidence 1.
            while (!found && confidence > 0.4) {
                RefSetup at = s;
                at.ttol = ttol;
                at.ctol = ctol;
                // Each sweep writes into the same outcome, so a faulty line is traced again on
                // every sweep, as the engine is expected to do.
                Evaluator eval{at, expected};
                for (const GeneratedSlot& slot : objects[o]) {
                    if (slot.name == "Type" || slot.name == "temperature" ||
                        slot.name == "CONCENTRATION" || slot.read_text.empty())
                        continue;
                    // The sweep carries on after a match, so later slots are graded at the same
                    // tolerances.
                    if (eval.Text(slot.name, slot.read_text)) found = true;
                }
                // Relaxing is left out after a match, so the final tolerances are those of the
                // matching sweep. After 18 failures a tolerance of 10 has grown to 2621440.
                if (!found) {
                    confidence *= 0.95;
                    ttol *= 2;
                    ctol *= 2;
                }
            }
        }
        if (expected.unsure) continue;

        Request request(s.temperature);
        request->concentration = s.concentration;
        request->temperature_tolerance = s.ttol;
        request->concentration_tolerance = s.ctol;
        // Here the limit reaches the engine as text through the request, so its own reading of the
        // grade is tested too.
        request->desired_grade = desired;
        CPlate plate;
        plate.BeginRun(request.get());
        plate.SetCorrosionObjectName(s.object);
        plate.DefaultTemperature() = {s.dt_low, s.dt_high};
        plate.DefaultConcentration() = {s.dc_low, s.dc_high};
        RecordingSink sink;
        const int result = plate.ScanCorrosionRules();

        SCOPED_TRACE(testing::Message() << "object " << s.object << " desired " << desired
                                        << " at " << s.temperature << " F");
        ASSERT_EQ(result, found ? 1 : 0);
        // Exact equality holds because the reference multiplies by 0.95 step by step, as the
        // engine must; std::pow could differ in the last digits.
        ASSERT_EQ(plate.Confidence(), confidence);
        ASSERT_EQ(plate.TemperatureTolerance(), ttol);
        ASSERT_EQ(plate.ConcentrationTolerance(), ctol);
        ASSERT_EQ(ListsOf(plate), expected.lists);
        ASSERT_EQ(sink.diagnostics, expected.diagnostics);
        found_count += result;
        relaxed += confidence < 1 ? 1 : 0;
    }
    // Ensures that enough objects matched and that enough needed at least one relaxation for the
    // agreement to mean something.
    EXPECT_GT(found_count, 30);
    EXPECT_GT(relaxed, 20);
}

}  // namespace
