// Units of measure (unit_table.h) and the host's units_adjust, which converts through them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>

#include "c_number.h"
#include "exact_decimal.h"
#include "host/qv_services.h"
#include "unit_table.h"

namespace wb::units {

namespace {

// Temperature scales: a unit is a number of degrees of the Celsius or the Fahrenheit size
// above that scale's everyday zero (offset 0 for DEG C and DEG F, -273.15 for K, -459.67 for
// DEG R). Every other quantity is a whole multiple of a small base unit (num / den of it), so
// that a conversion is one multiplication and one division by whole numbers.
enum class Scale { kNone, kCelsius, kFahrenheit };

struct Unit {
    const char* name;       // stored and shown form
    const char* spellings;  // other spellings, separated by '|', compared upper-cased
    Quantity quantity;
    Scale scale = Scale::kNone;
    double offset = 0;       // temperature: everyday value = value + offset
    std::int64_t num = 1;    // others: value in base units = value * num / den
    std::int64_t den = 1;
};

// Lengths in tenths of a micrometre, masses in hundred-millionths of a kilogram: the inch,
// the mil and the pound are whole numbers of them.
const Unit kUnits[] = {
    {"DEG F", "DEGF|DEG. F|DEGREES F|DEG FAHRENHEIT|FAHRENHEIT|°F|ºF|° F|º F|F",
     Quantity::kTemperature, Scale::kFahrenheit, 0},
    {"DEG C", "DEGC|DEG. C|DEGREES C|DEG CELSIUS|CELSIUS|°C|ºC|° C|º C|C", Quantity::kTemperature,
     Scale::kCelsius, 0},
    {"K", "KELVIN|DEG K|DEGK|°K|° K", Quantity::kTemperature, Scale::kCelsius, -273.15},
    {"DEG R", "DEGR|DEG. R|DEGREES R|RANKINE|°R|ºR|° R|º R|R", Quantity::kTemperature,
     Scale::kFahrenheit, -459.67},
    {"MM", "MILLIMETRE|MILLIMETRES|MILLIMETER|MILLIMETERS", Quantity::kLength, Scale::kNone, 0,
     10000},
    {"CM", "CENTIMETRE|CENTIMETRES|CENTIMETER|CENTIMETERS", Quantity::kLength, Scale::kNone, 0,
     100000},
    {"M", "METRE|METRES|METER|METERS", Quantity::kLength, Scale::kNone, 0, 10000000},
    {"INCHES", "INCH|IN|IN.", Quantity::kLength, Scale::kNone, 0, 254000},
    {"MILS", "MIL|THOU", Quantity::kLength, Scale::kNone, 0, 254},
    {"FEET", "FOOT|FT", Quantity::kLength, Scale::kNone, 0, 3048000},
    {"Year", "YEAR|YEARS|YR|YRS|Y", Quantity::kTime},
    {"KG", "KILOGRAM|KILOGRAMS", Quantity::kMass, Scale::kNone, 0, 100000000},
    {"LB", "LBS|POUND|POUNDS", Quantity::kMass, Scale::kNone, 0, 45359237},
    {"KG/M3", "KG/M^3|KG/CU M|KG/M³", Quantity::kDensity},
    {"USD", "US$|$", Quantity::kMoney},
    {"USD/KG", "$/KG", Quantity::kPricePerMass, Scale::kNone, 0, 1, 1},
    {"USD/LB", "$/LB", Quantity::kPricePerMass, Scale::kNone, 0, 100000000, 45359237},
};

// Upper case (ASCII letters only, whatever the locale), blanks around cut, blanks inside
// folded to one space.
std::string Key(std::string_view text) {
    std::string key;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !key.empty()) key += ' ';
        blank = false;
        key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

bool Upper(std::string_view name, const std::string& key) { return Key(name) == key; }

const Unit* Lookup(std::string_view text) {
    const std::string key = Key(text);
    if (key.empty()) return nullptr;
    for (const Unit& unit : kUnits) {
        if (Upper(unit.name, key)) return &unit;
        std::string_view rest = unit.spellings;
        while (!rest.empty()) {
            std::size_t bar = rest.find('|');
            if (Upper(rest.substr(0, bar), key)) return &unit;
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
    }
    return nullptr;
}

// The temperature conversion as value * a + b, exactly: the offsets are hundredths of a degree.
std::pair<exact::Ratio, exact::Ratio> TemperatureMap(const Unit& from, const Unit& to) {
    const long long s = std::llround(from.offset * 100), t = std::llround(to.offset * 100);
    if (from.scale == Scale::kCelsius && to.scale == Scale::kFahrenheit)  // (v + s) * 9/5 + 32 - t
        return {{9, 5}, {9 * s + 16000 - 5 * t, 500}};
    if (from.scale == Scale::kFahrenheit && to.scale == Scale::kCelsius)  // (v + s - 32) * 5/9 - t
        return {{5, 9}, {5 * s - 16000 - 9 * t, 900}};
    return {{1, 1}, {s - t, 100}};
}

// The conversion in double arithmetic, for a number whose decimal is too long to be exact.
double DoubleTemperature(double value, const Unit& from, const Unit& to) {
    if (from.offset != 0 && to.offset != 0) {  // absolute to absolute: only the degree size
        if (from.scale == to.scale) return value;
        return from.scale == Scale::kCelsius ? value * 9 / 5 : value * 5 / 9;
    }
    double everyday = value + from.offset;
    if (from.scale == Scale::kCelsius && to.scale == Scale::kFahrenheit)
        everyday = everyday * 9 / 5 + 32;
    else if (from.scale == Scale::kFahrenheit && to.scale == Scale::kCelsius)
        everyday = (everyday - 32) * 5 / 9;
    return everyday - to.offset;
}

// The number written as text (a decimal, as strtod reads one), converted exactly and rounded
// once; in double arithmetic when too long for that.
std::optional<double> Temperature(std::string_view text, const Unit& from, const Unit& to) {
    const auto [a, b] = TemperatureMap(from, to);
    if (const auto exact = exact::Linear(text, a, b)) return exact;
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
    return DoubleTemperature(value, from, to);
}

double Temperature(double value, const Unit& from, const Unit& to) {
    if (!std::isfinite(value)) return DoubleTemperature(value, from, to);
    return Temperature(wb::num::FormatExact(value), from, to).value_or(value);
}

}  // namespace

std::optional<Known> Find(std::string_view text) {
    const Unit* unit = Lookup(text);
    if (!unit) return std::nullopt;
    return Known{unit->quantity, unit->name};
}

std::optional<double> Convert(double value, std::string_view from, std::string_view to) {
    const Unit* source = Lookup(from);
    const Unit* target = Lookup(to);
    if (!source || !target || source->quantity != target->quantity) return std::nullopt;
    if (source == target) return value;
    if (source->quantity == Quantity::kTemperature) return Temperature(value, *source, *target);
    std::int64_t num = source->num * target->den, den = source->den * target->num;
    std::int64_t common = std::gcd(num, den);
    return value * static_cast<double>(num / common) / static_cast<double>(den / common);
}

std::optional<double> ConvertText(std::string_view number, std::string_view from,
                                  std::string_view to) {
    const Unit* source = Lookup(from);
    const Unit* target = Lookup(to);
    if (!source || !target || source->quantity != target->quantity) return std::nullopt;
    if (source->quantity == Quantity::kTemperature && source != target)
        return Temperature(number, *source, *target);
    double value = 0;
    const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec != std::errc() || read.ptr != number.data() + number.size()) return std::nullopt;
    return Convert(value, from, to);
}

std::optional<std::string> ConvertedText(double value, std::string_view from,
                                         std::string_view to) {
    const Unit* source = Lookup(from);
    const Unit* target = Lookup(to);
    if (!source || !target || source->quantity != target->quantity) return std::nullopt;
    if (source->quantity == Quantity::kTemperature && source != target && std::isfinite(value)) {
        const std::string written = wb::num::FormatExact(value);
        const auto [a, b] = TemperatureMap(*source, *target);
        for (int places = 0; places <= 30; ++places) {
            const auto text = exact::LinearText(written, a, b, places);
            if (!text) break;
            if (Temperature(*text, *target, *source) == value) return text;
        }
    }
    return wb::num::FormatExact(*Convert(value, from, to));
}

std::string Names() {
    std::string text;
    for (const Unit& unit : kUnits) text += (text.empty() ? "" : ", ") + std::string(unit.name);
    return text;
}

std::string Names(Quantity quantity) {
    std::string text;
    for (const Unit& unit : kUnits) {
        if (unit.quantity != quantity) continue;
        std::string_view shortest = unit.name, rest = unit.spellings;
        while (!rest.empty()) {
            const std::size_t bar = rest.find('|');
            const std::string_view spelling = rest.substr(0, bar);
            if (spelling.size() < shortest.size()) shortest = spelling;
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
        text += (text.empty() ? "" : ", ") + std::string(unit.name);
        if (shortest != unit.name) text += " (" + std::string(shortest) + ")";
    }
    return text;
}

}  // namespace wb::units

void units_open() {}
void units_close() {}

// Between unknown or incompatible units (an empty one too) the value is left as it is and 0
// is given; the same units in two spellings give the value unchanged and 1.
int units_adjust(const char* from, const char* to, double* in, double* out, std::string& work,
                 const char* option1, const char* option2) {
    (void)option1;
    (void)option2;
    work = to ? to : "";
    if (!in || !out) return 0;
    const double value = *in;
    *out = value;
    std::optional<double> converted = wb::units::Convert(value, from ? from : "", to ? to : "");
    if (!converted) return 0;
    *out = *converted;
    return 1;
}
