/*
 * Reads the corrosion objects of a MATERIAL database and turns their rule texts into CSV rows. For
 * each fluid the default ranges are read first, because ReadRuleLine needs them to give a line its
 * window; then each remaining slot is taken as a material and its text split into lines. Rows
 * gather in one string that reaches out only at the end, so a call that returns 2 leaves out
 * untouched, while warnings go to err as they arise.
 */
#include "kb_export.h"

#include <cmath>

#include "core/rule_text.h"
#include "csv_field.h"
#include "host/qv_odb.h"
#include "rule_reading.h"
#include "unit_table.h"

namespace tools {

namespace {

// The default range in a slot: a number, or a default-range text.
std::optional<std::pair<double, double>> DefaultRange(const CqvGenericObject& object,
                                                      const char* slot) {
    std::string text;
    double number = 0;
    std::string units;
    // The number is tried first and becomes a range whose two ends are equal: 70 gives (70, 70).
    // An empty result covers both an absent slot and a text that ReadDefaultRange does not accept.
    if (object.GetValue(slot, number, units)) return std::make_pair(number, number);
    if (object.GetValue(slot, text)) return ReadDefaultRange(text);
    return std::nullopt;
}

}  // namespace

int ExportTable(const std::string& material, const std::string& fluid, const std::string& units,
                std::ostream& out, std::ostream& err) {
    const auto unit = wb::units::Find(units);
    if (!unit || unit->quantity != wb::units::Quantity::kTemperature) {
        err << "matsel kb export: --units " << units << " is not a temperature unit (one of "
            << wb::units::Names(wb::units::Quantity::kTemperature) << ")\n";
        return 2;
    }
    // C and F get one fixed spelling whichever alias was passed in; another temperature unit keeps
    // the caller's spelling.
    const std::string unit_name = unit->canonical == std::string("DEG C") ? "C"
                                  : unit->canonical == std::string("DEG F") ? "F"
                                                                            : units;
    // The text that import reads back as f exactly.
    auto temperature = [&](double f) {
        // Windows are held in DEG F, so 212 is converted to 100 when the units are C. An infinite
        // bound skips the conversion, and so does output in F, which needs none.
        if (!std::isfinite(f) || unit->canonical == std::string("DEG F")) return core::RuleNumber(f);
        return wb::units::ConvertedText(f, "DEG F", units).value_or(core::RuleNumber(f));
    };
    CqvODB database(0, material.c_str(), 0);
    if (!database.IsValid() || !database.Exists()) {
        err << "matsel kb export: no MATERIAL database at " << material << "\n";
        return 2;
    }
    CStrList objects;
    database.GetObjects(objects);
    std::string text = "fluid,material,grade,t_from,t_to,units,c_from,c_to\n";
    bool warned = false, found = false;
    for (int i = 0; i < objects.GetLength(); ++i) {
        const char* name = objects.GetTextAt(i);
        if (!name) continue;
        const std::string object_name = name;
        // (The bare suffix, a fluid without a name, is no row a table can hold.)
        const std::string fluid_name = core::CorrosionObjectFluid(object_name);
        if (fluid_name.empty()) continue;
        if (!fluid.empty() && fluid_name != fluid) continue;
        // Set before the ranges are checked, so that a fluid which exists but has no usable
        // defaults ends in a warning and 3, not in the "no corrosion object" error and 2.
        found = true;
        CqvGenericObject object(0, material.c_str(), object_name.c_str(), 0, nullptr, 0);
        const auto t = DefaultRange(object, core::kTemperatureRangeSlot);
        const auto c = DefaultRange(object, core::kConcentrationRangeSlot);
        if (!t || !c) {
            err << "MATERIAL \"" << object_name
                << "\": no default temperature or concentration range: left out (no material "
                   "can be graded for this fluid)\n";
            warned = true;
            continue;
        }
        const core::RuleWindow defaults{t->first, t->second, c->first, c->second};
        const std::string lead = CsvField(fluid_name) + ",";
        // The two commas after lead leave the material and grade columns empty, which marks this
        // as the fluid's default row.
        text += lead + ",," + temperature(defaults.t_low) + "," + temperature(defaults.t_high) +
                "," + unit_name + "," + core::RuleNumber(defaults.c_low) + "," +
                core::RuleNumber(defaults.c_high) + "\n";
        CStrList slots;
        object.GetSlots(slots, 0, 0);
        for (int k = 0; k < slots.GetLength(); ++k) {
            const char* slot = slots.GetTextAt(k);
            if (!slot || core::IsReservedCorrosionSlot(slot)) continue;
            std::string rules;
            if (!object.GetValue(slot, rules)) continue;
            size_t start = 0;
            int line_number = 0;
            while (start < rules.size()) {
                size_t end = rules.find('\n', start);
                if (end == std::string::npos) end = rules.size();
                const std::string line = rules.substr(start, end - start);
                start = end + 1;
                ++line_number;
                const auto rule = ReadRuleLine(line, defaults);
                if (!rule) continue;
                if (rule->noted) {
                    err << "MATERIAL \"" << object_name << "\" slot \"" << slot << "\" line "
                        << line_number << ": \"" << line
                        << "\" is exported as the engine reads it (run matsel kb check)\n";
                    warned = true;
                }
                // The row carries the window as ReadRuleLine resolved it, not the wording of the
                // line.
                const core::RuleWindow& w = rule->window;
                text += lead + CsvField(slot) + "," + CsvField(rule->grade) + "," +
                        temperature(w.t_low) + "," + temperature(w.t_high) + "," + unit_name +
                        "," + core::RuleNumber(w.c_low) + "," + core::RuleNumber(w.c_high) + "\n";
            }
        }
    }
    if (!fluid.empty() && !found) {
        err << "matsel kb export: MATERIAL has no corrosion object \"" << fluid << core::kCorrosionSuffix
            << "\"\n";
        return 2;
    }
    // Warnings do not hold back the table: it is written in full and only the return value tells
    // of them.
    out << text;
    return warned ? 3 : 0;
}

}  // namespace tools
