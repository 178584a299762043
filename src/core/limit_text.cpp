/*
 * Picks the slot that holds a material's temperature limit for a design code, and parses that
 * slot's text step by step, each way of failing having its own LimitReading.
 */
#include "core/limit_text.h"

#include <cstring>

#include "core/c_locale.h"
#include "core/text.h"

namespace core {

std::string LimitSlotName(const std::string& design_code) {
    std::string name = "MAX T";
    // Two leading characters are enough for BS, but JIS must be the whole code: "bs 1" gives "MAX
    // T -BS", "JIS 1" gives plain "MAX T".
    if (design_code.size() >= 2 && EqualNoCase(design_code.substr(0, 2).c_str(), "BS"))
        name += " -BS";
    else if (EqualNoCase(design_code.c_str(), "JIS"))
        name += " -JIS";
    return name;
}

LimitReading ReadLimitText(const std::string& text, double& limit) {
    limit = 0;
    const std::size_t i = text.find_first_of("Ii");
    if (i == std::string::npos) return LimitReading::kNoI;
    const char* p = SkipBlanks(text.c_str() + i + 1);
    if (!p) return LimitReading::kEndsAfterI;
    if (*p != '=') return LimitReading::kNoEquals;
    p = SkipBlanks(p + 1);
    if (!p) return LimitReading::kEndsAfterEquals;
    const char* f = std::strpbrk(p, "Ff");
    // Cutting at the "F" keeps the unit out of what is judged below: "I = 800 DEG F" leaves "800
    // DEG ", which reads as 800 with nothing over, so kRead. The string must stay alive, as end
    // points into it.
    const std::string number = f ? std::string(p, f) : std::string(p);
    const char* end = nullptr;
    limit = DecimalToDouble(number.c_str(), &end);
    if (end == number.c_str()) return LimitReading::kNoNumber;
    // What may stand between the number and the "F" of its unit: blanks, "DEG" or a degree sign.
    const char* rest = SkipBlanks(end);
    if (rest && (std::strncmp(rest, "\xc2\xb0", 2) == 0)) rest = SkipBlanks(rest + 2);
    else if (rest && std::strlen(rest) >= 3 && EqualNoCase(std::string(rest, 3).c_str(), "DEG"))
        rest = SkipBlanks(rest + 3);
    return rest ? LimitReading::kNumberThenText : LimitReading::kRead;
}

}  // namespace core
