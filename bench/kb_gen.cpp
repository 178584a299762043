// Synthetic knowledge bases and plants (see kb_gen.h).
#include "kb_gen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "workbench.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

// A fixed pseudo-random sequence (splitmix64): the same on every platform and library. Each
// kind of draw has a sequence of its own, started from the seed and the kind through the mixing
// function, so that the draws of one kind never depend on how many another made: the fluids,
// the streams and so the process conditions are the same whatever the number of materials.
// (Sequences started at nearby states would be the same sequence shifted by a few steps.)
class Sequence {
  public:
    Sequence(std::uint64_t seed, std::uint64_t kind)
        : state_(Mix(Mix(seed + 0x632BE59BD9B4E019ull) ^ (kind * 0x9E3779B97F4A7C15ull + 1))) {}
    // The state advances by a fixed odd step and only a mixed copy of it leaves the class, so the
    // state runs through all 2^64 values before it repeats. Unsigned overflow wraps by definition,
    // which these sums and products rely on.
    std::uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
    // 0 <= x < 1
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    // An n of zero or less gives 0 without taking a draw, so such a call leaves the position in
    // the sequence unchanged.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }

  private:
    // Each step can be undone (a shifted xor, a product with an odd constant), so two different
    // states never give the same result.
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

// The kinds of draw, one sequence each; the grades have one per fluid (kGradeDraws + the
// fluid's index), so a material's grades in a fluid are the same at every number of materials.
enum Draw : std::uint64_t {
    // The values are part of the output: renumbering one changes each text drawn from it.
    // kGradeDraws has to stay the highest, since fluid j uses 16 + j; a further kind belongs in
    // the gap from 4 to 15.
    kMaterialDraws = 1,
    kFluidDraws = 2,
    kPlantDraws = 3,
    kGradeDraws = 16,
};

// One row of the table that Build, the database writers and CostYaml share. The prefixes are
// joined directly to a number, so a space a name needs must stand in the prefix itself, as in
// "A890 ".
struct Family {
    const char* spec;         // plate standard designation, the first word of a material name
    const char* uns;          // UNS prefix
    const char* description;  // of the family
    double quality;           // 0 (attacked by most fluids) .. 1 (resists most)
    int max_t;                // typical ASME limit, deg F
    double density;           // KG/M3
    double cost;              // USD/KG of plate
    const char* tube;         // tube name prefix
    const char* casting;      // casting name prefix
    bool cladding;            // may line a clad vessel
};

// The order of the rows is part of the output: material i belongs to row i % kFamilyCount, so
// inserting or moving a row renames materials and shifts their draws. The first row also supplies
// material 0, of which the plants' components are made.
const Family kFamilies[] = {
    {"SA-516", "K02", "Carbon steel plate, killed, fine grain", 0.10, 1000, 7850, 0.55, "SA-179 T",
     "A216 WC", false},
    {"SA-387", "K11", "Chromium-molybdenum steel plate", 0.20, 1100, 7850, 1.30, "SA-213 T",
     "A217 WC", false},
    {"SA-240", "S30", "Austenitic stainless steel plate", 0.55, 1200, 7900, 2.60, "SA-213 TP",
     "A351 CF", true},
    {"SA-240", "S32", "Duplex stainless steel plate", 0.70, 600, 7800, 4.80, "SA-789 S",
     "A890 ", true},
    {"SB-463", "N08", "Iron-nickel-chromium-molybdenum alloy plate", 0.75, 800, 8080, 12.0,
     "SB-729 N", "A351 CN", true},
    {"SB-127", "N04", "Nickel-copper alloy plate", 0.75, 900, 8800, 15.0, "SB-163 N", "A494 M",
     true},
    {"SB-575", "N10", "Nickel-chromium-molybdenum alloy plate", 0.90, 1250, 8890, 32.0,
     "SB-622 N", "A494 CW", true},
    {"SB-265", "R50", "Titanium plate", 0.92, 600, 4510, 25.0, "SB-338 Gr", "B367 C", true},
    {"SB-171", "C70", "Copper-nickel alloy plate", 0.45, 500, 8940, 9.0, "SB-111 C", "B369 C",
     false},
    {"SB-209", "A95", "Aluminium alloy plate", 0.30, 400, 2700, 3.50, "SB-234 A", "B26 A", true},
};
constexpr int kFamilyCount = static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]);
// Materials of one family share castings in a cycle of this length: the family's first and eighth
// material (indexes 0 and 70 for the first row) both map to "A216 WC1".
constexpr int kCastingsPerFamily = 7;

const char* const kChemicals[] = {
    "Sulfuric Acid",    "Dilute Sulfuric Acid", "Hydrochloric Acid", "Nitric Acid",
    "Phosphoric Acid",  "Acetic Acid",          "Formic Acid",       "Caustic Soda",
    "Ammonia",          "Wet Chlorine",         "Dry Chlorine",      "Hydrogen Sulfide",
    "Crude Oil",        "Methanol",             "Ethanol",           "Hydrofluoric Acid",
    "Sodium Hypochlorite", "Benzene",           "Phenol",            "Urea",
    "Ethylene Glycol",  "Chloroform",           "Citric Acid",       "Oxalic Acid",
};
constexpr int kChemicalCount = static_cast<int>(sizeof kChemicals / sizeof kChemicals[0]);

// Best to worst, so a higher index is a worse grade; MaterialYaml clamps its index to 0..7 for
// this table. The same eight names are the slots of "Corrosion Rates - Plate" and have to stay in
// step with them.
const char* const kGrades[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D"};

// A YAML double-quoted scalar.
std::string Q(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // The backslash goes in front and the character itself is still appended below, so a"b
        // becomes "a\"b". A newline takes the other branch and becomes the two characters \n,
        // which keeps the scalar on one line.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

// Gives a flow mapping such as {number: 7850, units: KG/M3}. Six significant digits are kept, so a
// value of a million or more that is not round loses its last digits.
std::string Number(double value, const char* units) {
    char text[64];
    std::snprintf(text, sizeof text, "{number: %.6g, units: %s}", value, units);
    return text;
}

// Pad(7, 4) gives "0007". A number wider than the width is kept whole (100000 stays "100000"), so
// names built from different numbers remain different at every size.
std::string Pad(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// ---- the model behind the texts ----

struct Material {
    std::string name;
    int family = 0;
    // Points at the first material of the same family, which never inherits itself, so following
    // the index once reaches the limits.
    int inherits = -1;  // index of the material it inherits from, or -1
    // An inheriting material has 0 in all three limits; PlateYaml then leaves the slots out, while
    // TubeYaml looks the values up in the material inherited from.
    int max_t = 0;      // own limits (0: none of its own)
    int max_t_bs = 0;
    int max_t_jis = 0;
    // Indexes into Model::materials, each higher than the material's own and in the same family,
    // so the links cannot form a circle.
    std::vector<int> equivalents;
    std::string tube;
    std::string casting;
    double quality = 0;
};

struct Fluid {
    std::string name;                  // corrosion object "<name> - Corrosion"
    std::vector<std::string> aliases;  // PXPROP names
    // Either the fluid's own name or one of its aliases; for water and steam it is a different
    // text that no PXPROP entry written here carries.
    std::string stream_name;           // the name a stream gives it
    int low = 32, high = 212;          // default temperature range, deg F
    double aggressiveness = 0.5;
};

// A material's position is its identity: inherits and equivalents hold positions, and the number
// in its name is the position plus one. Sorting or removing materials after Build would break
// these links.
struct Model {
    std::vector<Material> materials;
    std::vector<Fluid> fluids;
    std::vector<std::string> castings;  // every casting name, each once
};

// Rounds to the nearest multiple of step, halves upwards: 1234 by 10 gives 123.4 + 0.5, cut to
// 123, so 1230, and 1235 gives 1240. The cut is towards zero, so value must not be negative.
int RoundTo(double value, int step) { return static_cast<int>(value / step + 0.5) * step; }

// Works out everything the texts have in common, so that the plate, tube, cost and corrosion texts
// agree on names and limits. How many draws a material takes depends on its index alone (two, or
// one when it inherits), which keeps its values the same whatever the total.
Model Build(const KbOptions& o) {
    // Later code counts on these minimums: ComponentBody reads material 0, PlantYaml picks from
    // the fluids and MaterialYaml divides by the number of lines.
    if (o.materials < 1 || o.fluids < 1 || o.lines < 1 || o.components < 0 ||
        o.trial_candidates < 0)
        throw std::runtime_error("gen_kb: counts must be positive");
    if (o.trial_candidates > 0 && o.trial_candidates != o.materials)
        throw std::runtime_error(
            "gen_kb: trial candidates must equal the number of materials (every material is "
            "then graded once, and equivalents add none)");
    Sequence rnd(o.seed, kMaterialDraws);
    Model m;
    m.materials.resize(static_cast<std::size_t>(o.materials));
    for (int i = 0; i < o.materials; ++i) {
        Material& mat = m.materials[static_cast<std::size_t>(i)];
        // f is the row of the family and k the material's place within it: i = 23 gives f = 3 and
        // k = 2, the third duplex steel, named "SA-240 S320024". The running number keeps names
        // apart even where two rows share a designation.
        const int f = i % kFamilyCount;
        const int k = i / kFamilyCount;
        const Family& fam = kFamilies[f];
        mat.family = f;
        mat.name = std::string(fam.spec) + " " + fam.uns + Pad(i + 1, 4);
        // The family's quality moved by up to 0.1 either way. The clamp matters at the top of the
        // table, where 0.92 + 0.1 would pass 1.
        mat.quality = std::clamp(fam.quality + (rnd.Unit() - 0.5) * 0.2, 0.0, 1.0);
        // Every fifth of a family takes its limits and equivalents from the family's first.
        if (k % 5 == 4) {
            // The family's first material has index f, because k is 0 there. Materials 40 to 49
            // are the first to inherit, from 0 to 9, so the target always exists already.
            mat.inherits = f;
        } else {
            // Up to 100 degrees either side of the family's limit, in steps of 10. With the
            // present table the floor of 150 is not reached: the lowest outcome is 400 - 100 =
            // 300, from which the other two codes derive 240 and 226.
            mat.max_t = std::max(150, RoundTo(fam.max_t + (rnd.Unit() - 0.5) * 200, 10));
            // Every third material of a family gets no BS limit and every second no JIS limit, so
            // the texts also hold materials that lack a limit under one code.
            if (k % 3 != 2) mat.max_t_bs = std::max(150, RoundTo(mat.max_t * 0.8, 2));
            if (k % 2 == 0) mat.max_t_jis = std::max(150, RoundTo(mat.max_t * 0.75, 2));
            if (k % 3 == 0) {
                // One equivalent for an even k, two for an odd one, each the next of the same
                // family: material 30 (k = 3) gets 40 and 50.
                for (int step = 1; step <= 1 + (k % 2); ++step) {
                    int other = i + step * kFamilyCount;
                    // Indexes past the end are dropped, not wrapped round: with 45 materials,
                    // number 30 keeps 40 and loses 50. This is the one part of a material that
                    // depends on the total.
                    if (other < o.materials) mat.equivalents.push_back(other);
                }
            }
        }
        mat.tube = std::string(fam.tube) + Pad(i + 1, 4);
        mat.casting = std::string(fam.casting) + std::to_string(k % kCastingsPerFamily + 1);
        // The first seven of a family cover its whole cycle of casting names, so each name enters
        // the list once and CostYaml writes no duplicate.
        if (k < kCastingsPerFamily) m.castings.push_back(mat.casting);
    }

    Sequence fluid_rnd(o.seed, kFluidDraws);
    for (int j = 0; j < o.fluids; ++j) {
        Fluid fl;
        // The first two fluids are fixed and take no draws, so the sequence starts at the third, j
        // = 2.
        if (j == 0) {
            fl.name = "Water - Neutral";
            fl.stream_name = "Cooling water";
            fl.low = 32;
            fl.high = 212;
            fl.aggressiveness = 0.25;
        } else if (j == 1) {
            fl.name = "Steam";
            fl.stream_name = "Low pressure steam";
            fl.low = 212;
            fl.high = 800;
            fl.aggressiveness = 0.15;
        } else {
            // Past the end of the list the chemicals repeat with a number: j = 2 is "Sulfuric
            // Acid" and j = 26 has c = 0 and round = 1, so "Sulfuric Acid 2".
            const int c = (j - 2) % kChemicalCount;
            const int round = (j - 2) / kChemicalCount;
            fl.name = kChemicals[c];
            if (round > 0) fl.name += " " + std::to_string(round + 1);
            // The aliases are built after the number is appended; otherwise the repeats of a
            // chemical would share an alias and PXPROP would hold it twice.
            fl.aliases.push_back(fl.name + " solution");
            fl.aliases.push_back("F" + Pad(j, 4));
            // Alternating the two makes the plant's streams use both routes to a fluid: its own
            // name, and an alias that has to go through PXPROP.
            fl.stream_name = (j % 2 == 0) ? fl.aliases[0] : fl.name;
            fl.low = RoundTo(32 + fluid_rnd.Unit() * 40, 1);
            // At least about 195 degrees above low even after rounding, so the windows cut from
            // the range in MaterialYaml have a positive width. Each draw has its own statement,
            // which fixes the order low, high, aggressiveness.
            fl.high = RoundTo(fl.low + 200 + fluid_rnd.Unit() * 400, 10);
            fl.aggressiveness = 0.1 + fluid_rnd.Unit() * 0.85;
        }
        m.fluids.push_back(fl);
    }
    return m;
}

// ---- the database texts ----

std::string Header(const char* what) {
    // Leaves the list under objects open: what follows has to be entries indented by two spaces.
    return std::string("# Generated by bench/gen_kb: ") + what + "\nobjects:\n";
}

std::string PlateYaml(const Model& m) {
    std::string y = Header("plate materials, their limits and equivalents");
    y.reserve(m.materials.size() * 400);
    for (const Material& mat : m.materials) {
        const Family& fam = kFamilies[mat.family];
        y += "  - name: " + Q(mat.name) + "\n";
        if (mat.inherits >= 0)
            y += "    inherits: " + Q(m.materials[static_cast<std::size_t>(mat.inherits)].name) +
                 "\n";
        y += "    slots:\n";
        y += "      Description: " + Q(fam.description) + "\n";
        // The index comes from the element's address, so the loop has to go by reference; with a
        // copy the subtraction would be meaningless. The result equals the second word of the
        // material's name.
        y += "      UNS: " + Q(fam.uns + Pad(static_cast<int>(&mat - m.materials.data()) + 1, 4)) +
             "\n";
        // A limit of 0 leaves the slot out altogether, so an inheriting material carries no limit
        // text of its own beside its inherits line.
        if (mat.max_t)
            y += "      MAX T: " +
                 Q("TEMP HI = " + std::to_string(mat.max_t) +
                   " F (ASME Sec VIII Div 1, Sec II Part D)") +
                 "\n";
        if (mat.max_t_bs)
            y += "      MAX T -BS: " +
                 Q("TEMP HI = " + std::to_string(mat.max_t_bs) + " F (PD 5500)") + "\n";
        if (mat.max_t_jis)
            y += "      MAX T -JIS: " +
                 Q("TEMP HI = " + std::to_string(mat.max_t_jis) + " F (JIS B 8265)") + "\n";
        if (!mat.equivalents.empty()) {
            y += "      Equivalent plate materials: [";
            for (std::size_t e = 0; e < mat.equivalents.size(); ++e) {
                if (e) y += ", ";
                y += Q(m.materials[static_cast<std::size_t>(mat.equivalents[e])].name);
            }
            y += "]\n";
        }
    }
    // Two objects used as maps, with the plate name as slot and the tube or casting name as value.
    // Several plates may share a casting, but each has a tube of its own.
    y += "  - name: \"Equivalent tube materials\"\n    slots:\n";
    for (const Material& mat : m.materials) y += "      " + Q(mat.name) + ": " + Q(mat.tube) + "\n";
    y += "  - name: \"Equivalent casting materials\"\n    slots:\n";
    for (const Material& mat : m.materials)
        y += "      " + Q(mat.name) + ": " + Q(mat.casting) + "\n";
    return y;
}

std::string TubeYaml(const Model& m) {
    std::string y = Header("tube materials and their limits");
    for (const Material& mat : m.materials) {
        // Tube objects are written without an inherits line, so the limits are taken from the
        // plate that holds them. One step is enough, since that plate has limits itself, and its
        // max_t is never 0.
        const Material& own =
            mat.inherits >= 0 ? m.materials[static_cast<std::size_t>(mat.inherits)] : mat;
        y += "  - name: " + Q(mat.tube) + "\n    slots:\n";
        y += "      Description: " + Q(std::string("Tube of ") + kFamilies[mat.family].description) +
             "\n";
        y += "      Plate equivalent: " + Q(mat.name) + "\n";
        y += "      MAX T: " +
             Q("TEMP HI = " + std::to_string(own.max_t) + " F (ASME Sec VIII Div 1)") + "\n";
        if (own.max_t_bs)
            y += "      MAX T -BS: " +
                 Q("TEMP HI = " + std::to_string(own.max_t_bs) + " F (PD 5500)") + "\n";
    }
    return y;
}

std::string CladYaml(const Model& m) {
    std::string y = Header("process-side cladding materials");
    y += "  - name: \"Process Side Cladding Material\"\n    slots:\n";
    for (const Material& mat : m.materials)
        if (kFamilies[mat.family].cladding)
            y += "      " + Q(mat.name) + ": \"roll-bonded on carbon steel, 3 mm\"\n";
    return y;
}

std::string MaterialYaml(const KbOptions& o, const Model& m) {
    std::string y = Header("corrosion rates and one corrosion object per fluid");
    y.reserve(m.fluids.size() * m.materials.size() * (20 + 24 * static_cast<std::size_t>(o.lines)));
    y += "  - name: \"Corrosion Rates - Plate\"\n    slots:\n"
         "      A: \"0 to 1 mpy\"\n      B++: \"1 to 2 mpy\"\n      B+: \"2 to 3 mpy\"\n"
         "      B: \"3 to 5 mpy\"\n      C++: \"5 to 8 mpy\"\n      C+: \"8 to 10 mpy\"\n"
         "      C: \"10 to 20 mpy\"\n      D: \"20 to 50 mpy\"\n";
    for (const Fluid& fl : m.fluids) {
        // A fresh sequence for each fluid, with exactly two draws per material below, puts the
        // grades of material i at the same place however many materials follow. A draw made under
        // a condition would shift those of all later materials.
        Sequence rnd(o.seed, kGradeDraws + static_cast<std::uint64_t>(&fl - m.fluids.data()));
        y += "  - name: " + Q(fl.name + " - Corrosion") + "\n    slots:\n";
        y += "      Type: " + Q("Generated fluid band of " + fl.name) + "\n";
        y += "      Temperature: " +
             Q(std::to_string(fl.low) + " to " + std::to_string(fl.high)) + "\n";
        y += "      Concentration: \"0 to 100\"\n";
        for (const Material& mat : m.materials) {
            // Windows split the default range (the last one reaches beyond it) without a gap,
            // so the first sweep always finds a rule; grades worsen with temperature.
            int base = static_cast<int>((fl.aggressiveness - mat.quality) * 8 + 3.5) +
                       rnd.Below(3) - 1;
            // With 0 the grade is the same on every line, with 1 it drops one grade per line.
            // Aggressiveness 0.25 against quality 0.10 gives 0.15 * 8 + 3.5 = 4.7, cut to 4; with
            // a draw that adds nothing and a step of 1, three lines read C++, C+, C.
            const int step = rnd.Below(2);
            y += "      " + Q(mat.name) + ": \"";
            // For water, 32 to 212 over three lines, the span is 60 and the windows are 32 to 92,
            // 92 to 152 and 152 to 272.
            const double span = static_cast<double>(fl.high - fl.low) / o.lines;
            for (int l = 0; l < o.lines; ++l) {
                // The clamp comes after the step is added, so a very resistant material with a
                // base below 0 stays at A for the first lines before it starts to worsen.
                const int g = std::clamp(base + l * step, 0, 7);
                const int t0 = fl.low + static_cast<int>(span * l);
                // The same expression as the next line's t0, so both are cut to the same whole
                // number and neighbouring windows meet exactly.
                int t1 = fl.low + static_cast<int>(span * (l + 1));
                if (l == o.lines - 1) t1 = fl.high + static_cast<int>(span);
                // Two characters, a backslash and an n, which the YAML reader turns into the line
                // break between rules. The scalar is quoted by hand here; passing it through Q
                // would double the backslash.
                if (l) y += "\\n";
                y += std::string(kGrades[g]) + " -[(" + std::to_string(t0) + ",0),(" +
                     std::to_string(t1) + ",100)]";
            }
            y += "\"\n";
        }
    }
    // Written last and without draws, so asking for trials leaves the other fluids' texts as they
    // are. The loop stays within the materials because Build insists that the two counts are
    // equal.
    if (o.trial_candidates > 0) {
        y += "  - name: \"Trial Fluid - Corrosion\"\n    slots:\n"
             "      Type: \"Every material grade B: one trial per material\"\n"
             "      Temperature: \"32 to 400\"\n      Concentration: \"0 to 100\"\n";
        for (int i = 0; i < o.trial_candidates; ++i)
            y += "      " + Q(m.materials[static_cast<std::size_t>(i)].name) + ": B\n";
    }
    return y;
}

std::string PxpropYaml(const Model& m) {
    std::string y = Header("stream fluid names and their representative chemicals");
    for (const Fluid& fl : m.fluids)
        for (const std::string& alias : fl.aliases)
            y += "  - {name: " + Q(alias) + ", slots: {Representative Chemical: " + Q(fl.name) +
                 "}}\n";
    // With one or two fluids there are no aliases, and this entry is then the only one, which
    // keeps the list from being empty.
    y += "  - {name: \"Generated placeholder\", slots: {Representative Chemical: \"None\"}}\n";
    return y;
}

std::string CostYaml(const Model& m) {
    std::string y = Header("prices for the cost evaluator");
    auto price = [&](const std::string& name, const char* form, double cost, double density) {
        y += "  - name: " + Q(name) + "\n    slots:\n      Form: " + form +
             "\n      Cost per kg: " + Number(cost, "USD/KG") + "\n      Density: " +
             Number(density, "KG/M3") + "\n";
    };
    for (const Material& mat : m.materials) {
        const Family& fam = kFamilies[mat.family];
        // From 0.9 to 1.1 with the material's quality, so plates of one family differ in price. At
        // quality 0.10 a SA-516 plate costs 0.55 * 0.92 = 0.506 per kg and its tube 0.759.
        const double factor = 0.9 + 0.2 * mat.quality;
        price(mat.name, "Plate", fam.cost * factor, fam.density);
        price(mat.tube, "Tube", fam.cost * factor * 1.5, fam.density);
    }
    for (const std::string& casting : m.castings) {
        int f = 0;
        // The family is found again from the start of the name, rfind at position 0 being a test
        // for a prefix. This needs prefixes of which none begins another; with two matches the
        // later row would win.
        for (int i = 0; i < kFamilyCount; ++i)
            if (casting.rfind(kFamilies[i].casting, 0) == 0) f = i;
        price(casting, "Casting", kFamilies[f].cost * 2, kFamilies[f].density);
    }
    return y;
}

// The six kinds of equipment of the bundled knowledge base.
const char* const kDescrip = R"(  - name: VES VERT
    slots:
      Shell material: "Plate\nAll Fluid\nCorrosion allowance"
      Corrosion allowance: "Allowance\nAll Fluid"
  - name: VES HORIZ
    slots:
      type: VES VERT
  - name: "HE  TEMA"
    slots:
      Shell material: "Plate\nShell side\nShell allowance"
      Shell allowance: "Allowance\nShell side"
      Channel material: "Plate\nTube side\nChannel allowance"
      Channel allowance: "Allowance\nTube side"
      Tube material: "Tube\nTube side\nTube allowance"
      Tube allowance: "Allowance\nTube side"
  - name: "TK  API650"
    slots:
      Shell material: "Plate\nAll Fluid\nCorrosion allowance"
      Corrosion allowance: "Allowance\nAll Fluid"
  - name: PUMPCENTRIF
    slots:
      Casing material: "Casting\nAll Fluid\nCasing allowance"
      Casing allowance: "Allowance\nAll Fluid"
      Impeller material: "Casting\nAll Fluid"
  - name: "RX  CLAD"
    slots:
      Cladding material: "Clad Plate\nAll Fluid"
      Agitator material: "Casting\nAll Fluid"
)";

const char* const kMenutext = R"(  - name: Process equipment
    slots:
      "VES VERT": Vertical pressure vessel
      "VES HORIZ": Horizontal drum
      "HE  TEMA": Shell-and-tube heat exchanger (TEMA)
      "TK  API650": Atmospheric storage tank (API 650)
      "PUMPCENTRIF": Centrifugal pump
      "RX  CLAD": Clad reactor
)";

const char* const kApplica = R"(  - name: Plate
    slots: {Materials: PLATE, Limits: "PLATE MAX T of the design code"}
  - name: Tube
    slots: {Materials: TUBEMATL, Limits: "TUBEMATL MAX T of the design code"}
  - name: Clad Plate
    slots: {Materials: CLADMATL}
  - name: Casting
    slots: {Materials: "mapped from plate"}
)";

const char* const kDesign = R"(  - name: ASME
    slots: {Code: "ASME Section VIII Division 1", Limit slot: MAX T}
  - name: BS
    slots: {Code: "PD 5500", Limit slot: MAX T -BS}
  - name: JIS
    slots: {Code: "JIS B 8265", Limit slot: MAX T -JIS}
)";

std::string StdYaml(const Model& m) {
    std::string y = Header("material specifications");
    for (const Family& fam : kFamilies) {
        std::string spec = fam.spec;
        // Searches the text written so far, so a designation shared by two families (SA-240)
        // appears once, with the first row's title. Including the quotes restricts the match to a
        // whole name.
        if (y.find(Q(spec)) != std::string::npos) continue;
        y += "  - {name: " + Q(spec) + ", slots: {Title: " + Q(fam.description) + "}}\n";
    }
    (void)m;
    return y;
}

void WriteText(const fs::path& path, const std::string& text) {
    // Binary mode keeps line ends as they are on every platform, so the same options give the same
    // bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing writes out what is still buffered; testing the stream only afterwards also catches a
    // failure at that point, such as a full disk.
    out.close();
    if (!out) throw std::runtime_error("gen_kb: cannot write " + path.string());
}

// ---- plants ----

struct Kind {
    const char* prefix;
    const char* category;
    const char* item_type;
    bool exchanger;  // shell and tube sides
};
// Component c takes row c % 8. The second row makes component 2 an exchanger, "E-0002", which
// matsel_bench.cpp times by that name, and TrialPlantYaml relies on row 0 being the vertical
// vessel.
const Kind kKinds[] = {
    {"V", "VES", "VERT", false},    {"E", "HE", "TEMA", true},   {"T", "TK", "API650", false},
    {"P", "PUMP", "CENTRIF", false}, {"D", "VES", "HORIZ", false}, {"R", "RX", "CLAD", false},
    {"E", "HE", "TEMA", true},      {"V", "VES", "VERT", false},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

std::string ProjectHead(const char* name) {
    return std::string("project: ") + name +
           "\nunit_system: 1\ncriteria:\n  Desired Objective: C\n"
           "  Maximum Life of Equipment: {number: 20, units: Year}\n"
           "  Explore Cladding Option: \"Yes\"\nconfig:\n  Pressure vessel design code: ASME\n";
}

std::string Stream(const std::string& name, int type, double temperature,
                   const std::string& fluid) {
    return "  - {name: " + Q(name) + ", type: " + std::to_string(type) +
           ", slots: {Temperature: " + Number(temperature, "DEG F") +
           ", Primary fluid component: " + Q(fluid) + "}}\n";
}

// The cards, values and description of one component of a kind.
void ComponentBody(const Kind& kind, const Model& m, std::string& y) {
    // Material 0 exists at every size and does not change with it, so a plant's components are the
    // same whatever the number of materials.
    const std::string plate = m.materials[0].name;
    const std::string tube = m.materials[0].tube;
    const std::string casting = m.materials[0].casting;
    std::string cards, values, description;
    auto part = [&](const char* slot, const std::string& material, const char* volume,
                    const char* area, const char* allowance) {
        // Each part goes into three texts at once: a card, a slot value and the description. The
        // cards share one double-quoted scalar, so they are separated by the two characters \n and
        // the names go in without quotes.
        cards += std::string("part=") + slot + "; material=" + material + "; volume=" + volume +
                 "; area=" + area;
        if (allowance) cards += std::string("; allowance=") + allowance;
        cards += "\\n";
        values += std::string("          ") + slot + ": " + Q(material) + "\n";
        description += std::string("          ") + slot + ": " + Q(material) + "\n";
        if (allowance) {
            values += std::string("          ") + allowance + ": {number: 3, units: MM}\n";
            description += std::string("          ") + allowance + ": {number: 3, units: MM}\n";
        }
    };
    // Category and type joined without padding, hence "RXCLAD" here against "RX  CLAD" in the
    // texts above, where the category is filled up to four characters.
    const std::string key = std::string(kind.category) + kind.item_type;
    if (kind.exchanger) {
        part("Shell material", plate, "0.22", "18", "Shell allowance");
        part("Channel material", plate, "0.05", "3", "Channel allowance");
        part("Tube material", tube, "0.17", "70", "Tube allowance");
    } else if (key == "PUMPCENTRIF") {
        part("Casing material", casting, "0.03", "1.2", "Casing allowance");
        part("Impeller material", casting, "0.005", "0.5", nullptr);
    } else if (key == "RXCLAD") {
        part("Cladding material", plate, "0.15", "25", nullptr);
        part("Agitator material", casting, "0.02", "2", nullptr);
    } else {
        // Both kinds of vessel and the tank come here. In every branch the part and allowance
        // names repeat the slots of that kind in kDescrip, so a change has to be made in both
        // places.
        part("Shell material", plate, "0.8", "40", "Corrosion allowance");
    }
    // The fixed card closes the quoted scalar that the parts left open, and the values follow as
    // further slots at the same indentation.
    y += "        slots:\n          cards: \"" + cards + "fixed=20000\"\n" + values;
    y += "        description:\n" + description;
}

}  // namespace

// The same eleven names, in the same order, as the texts in Generate; a database added there has
// to be added here too.
const std::vector<std::string>& DatabaseNames() {
    static const std::vector<std::string> names = {"DESCRIP", "MENUTEXT", "MATERIAL", "PXPROP",
                                                   "PLATE",   "APPLICA",  "TUBEMATL", "CLADMATL",
                                                   "DESIGN",  "STD",      "COST"};
    return names;
}

std::string PlantYaml(const KbOptions& o) {
    // Builds the model again from the options; since the result depends on nothing else, it
    // matches the one behind the database texts.
    Model m = Build(o);
    Sequence rnd(o.seed, kPlantDraws);
    std::string y = ProjectHead("Generated Plant");
    y.reserve(static_cast<std::size_t>(o.components) * 1200);
    // Shared streams: about one for every two components, each of one generated fluid at a
    // temperature inside that fluid's default range.
    const int stream_count = std::max(8, o.components / 2);
    y += "streams:\n";
    for (int s = 0; s < stream_count; ++s) {
        const Fluid& fl = m.fluids[static_cast<std::size_t>(rnd.Below(static_cast<int>(m.fluids.size())))];
        // Between 10 and 80 percent of the way through the range: for water from 50 up to just
        // under 176 degrees, before the cut to a whole number.
        const double t = fl.low + (fl.high - fl.low) * (0.1 + 0.7 * rnd.Unit());
        y += Stream("S-" + Pad(s + 1, 4), s % 5 == 4 ? 3105 : 3305, static_cast<int>(t),
                    fl.stream_name);
    }
    y += "areas:\n";
    for (int c = 0; c < o.components; ++c) {
        // Opens a new area before components 1, 101, 201 and so on: c = 100 starts AREA-002.
        if (c % 100 == 0) y += "  - name: " + Q("AREA-" + Pad(c / 100 + 1, 3)) + "\n    components:\n";
        const Kind& kind = kKinds[c % kKindCount];
        // The number runs on through all kinds, so names stay unique although two rows share a
        // prefix: c = 6 is "E-0007".
        y += "      - name: " + Q(std::string(kind.prefix) + "-" + Pad(c + 1, 4)) + "\n";
        y += std::string("        category: ") + kind.category + "\n";
        y += std::string("        item_type: ") + kind.item_type + "\n";
        ComponentBody(kind, m, y);
        auto stream = [&]() { return "S-" + Pad(rnd.Below(stream_count) + 1, 4); };
        y += "        connectors:\n";
        if (kind.exchanger) {
            // One draw per statement fixes the order N1 to N4. Several calls in one expression
            // could be evaluated in a different order by another compiler, and the plants would
            // then differ.
            y += "          - {name: N1, port_function: Shell side inlet, stream: " + stream() + "}\n";
            y += "          - {name: N2, port_function: Shell side outlet, stream: " + stream() + "}\n";
            y += "          - {name: N3, port_function: Tube side inlet, stream: " + stream() + "}\n";
            y += "          - {name: N4, port_function: Tube side outlet, stream: " + stream() + "}\n";
        } else {
            y += "          - {name: N1, port_function: Inlet, stream: " + stream() + "}\n";
            y += "          - {name: N2, port_function: Outlet, stream: " + stream() + "}\n";
        }
    }
    return y;
}

namespace {
std::string TrialPlantYaml(const Model& m) {
    std::string y = ProjectHead("Trial Plant");
    y += "streams:\n";
    // Names the fluid that MaterialYaml adds only when trials are asked for. Both temperatures lie
    // inside its 32 to 400 range.
    y += Stream("TRIAL-1", 3305, 100, "Trial Fluid");
    y += Stream("TRIAL-2", 3305, 90, "Trial Fluid");
    y += "areas:\n  - name: AREA-100\n    components:\n      - name: V-1\n"
         "        category: VES\n        item_type: VERT\n";
    ComponentBody(kKinds[0], m, y);
    y += "        connectors:\n"
         "          - {name: N1, port_function: Inlet, stream: TRIAL-1}\n"
         "          - {name: N2, port_function: Outlet, stream: TRIAL-2}\n";
    return y;
}
}  // namespace

void Generate(const KbOptions& o, const std::string& dir, bool load) {
    // Building the model first means that bad counts throw before a directory is created.
    Model m = Build(o);
    const fs::path root(dir);
    const fs::path yaml = root / "yaml";
    // An existing directory is no error here; files of the same names in it are overwritten.
    fs::create_directories(yaml);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"DESCRIP", Header("selection logic of six kinds of equipment") + kDescrip},
        {"MENUTEXT", Header("menu texts") + kMenutext},
        {"MATERIAL", MaterialYaml(o, m)},
        {"PXPROP", PxpropYaml(m)},
        {"PLATE", PlateYaml(m)},
        {"APPLICA", Header("applicability of the material classes") + kApplica},
        {"TUBEMATL", TubeYaml(m)},
        {"CLADMATL", CladYaml(m)},
        {"DESIGN", Header("design codes") + kDesign},
        {"STD", StdYaml(m)},
        {"COST", CostYaml(m)},
    };
    for (const auto& [name, text] : texts) WriteText(yaml / (name + ".yaml"), text);
    if (o.components > 0) WriteText(root / "plant.yaml", PlantYaml(o));
    if (o.trial_candidates > 0) WriteText(root / "trial-plant.yaml", TrialPlantYaml(m));
    // Has to come after the writing loop, since the databases are built from the YAML files just
    // written and not from the texts in memory.
    if (load) {
        const std::string kb = (root / "kb").string();
        for (const auto& [name, text] : texts)
            wb::LoadObjectDatabaseFile((yaml / (name + ".yaml")).string(), kb);
    }
}

}  // namespace bench
