// The temperature limit of a material: the slot it is read from (by design code) and the
// reading of its text "... I = <number> F" as the engine's limit filter applies it. The
// knowledge-base check reads a limit here too, so that it reports what the filter does.
#pragma once

#include <string>

namespace core {

// The limit slots, the default design code's first.
inline constexpr const char* kLimitSlotNames[] = {"MAX T", "MAX T -BS", "MAX T -JIS"};

// "MAX T -BS" for a design code starting with "BS" (any case), "MAX T -JIS" for "JIS" (any
// case), else "MAX T".
std::string LimitSlotName(const std::string& design_code);

// How a limit text reads. The text after its first "I" (any case) must hold "=" (blanks
// before it allowed) and then the number, cut at its first "F" (any case) and read as a
// decimal number.
enum class LimitReading {
    kRead,             // a number after "="
    kNumberThenText,   // a number after "=", then text before the "F" that is not read
                       // ("1,000 F" reads as 1, "427 C" as 427; "800 DEG F" and "800 °F"
                       // are kRead)
    kNoNumber,         // no number after "=": the limit reads as 0
    kNoI,              // no "I": no limit
    kEndsAfterI,       // nothing but blanks after the first "I": no limit
    kNoEquals,         // something else than "=" after the first "I": no limit
    kEndsAfterEquals,  // nothing but blanks after "=": no limit
};
// Reads text into limit (0 unless kRead or kNumberThenText). The engine keeps a material when
// the reading has a limit (HasLimit) and the limit is at least the process temperature.
LimitReading ReadLimitText(const std::string& text, double& limit);
inline bool HasLimit(LimitReading reading) {
    return reading == LimitReading::kRead || reading == LimitReading::kNumberThenText ||
           reading == LimitReading::kNoNumber;
}

}  // namespace core
