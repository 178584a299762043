// Units of measure: temperature (DEG F, DEG C, K, DEG R), length (INCHES, MM, CM, M, FEET),
// time (Year) and mass (KG, LB). Names match without regard to case or surrounding blanks.
// Each unit converts through its quantity's base unit; a conversion between unknown or
// incompatible units leaves the value as it is.
#include <cctype>
#include <string>

#include "host/qv_services.h"

namespace {

enum class Quantity { kTemperature, kLength, kTime, kMass };

// value in base units = (value + offset) * factor
struct Unit {
    const char* name;
    Quantity quantity;
    double factor;
    double offset;
};

constexpr Unit kUnits[] = {
    {"K", Quantity::kTemperature, 1.0, 0.0},
    {"DEG C", Quantity::kTemperature, 1.0, 273.15},
    {"DEG F", Quantity::kTemperature, 5.0 / 9.0, 459.67},
    {"DEG R", Quantity::kTemperature, 5.0 / 9.0, 0.0},
    {"M", Quantity::kLength, 1.0, 0.0},
    {"MM", Quantity::kLength, 0.001, 0.0},
    {"CM", Quantity::kLength, 0.01, 0.0},
    {"INCHES", Quantity::kLength, 0.0254, 0.0},
    {"INCH", Quantity::kLength, 0.0254, 0.0},
    {"IN", Quantity::kLength, 0.0254, 0.0},
    {"FEET", Quantity::kLength, 0.3048, 0.0},
    {"FT", Quantity::kLength, 0.3048, 0.0},
    {"YEAR", Quantity::kTime, 1.0, 0.0},
    {"YEARS", Quantity::kTime, 1.0, 0.0},
    {"KG", Quantity::kMass, 1.0, 0.0},
    {"LB", Quantity::kMass, 0.45359237, 0.0},
};

// Upper case, blanks around cut.
std::string Key(const char* text) {
    std::string key = text ? text : "";
    std::size_t begin = key.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    key = key.substr(begin, key.find_last_not_of(" \t") - begin + 1);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

const Unit* Find(const std::string& key) {
    for (const Unit& unit : kUnits)
        if (key == unit.name) return &unit;
    return nullptr;
}

}  // namespace

void units_open() {}
void units_close() {}

int units_adjust(const char* from, const char* to, double* in, double* out, std::string& work,
                 const char* option1, const char* option2) {
    work = to ? to : "";
    if (!in || !out) return 0;
    double value = *in;
    *out = value;
    std::string from_key = Key(from), to_key = Key(to);
    if (from_key.empty() || to_key.empty()) return 0;
    if (from_key == to_key) return 1;
    const Unit* source = Find(from_key);
    const Unit* target = Find(to_key);
    if (!source || !target || source->quantity != target->quantity) return 0;
    double base = (value + source->offset) * source->factor;
    *out = base / target->factor - target->offset;
    return 1;
}
