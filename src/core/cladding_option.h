// How a run reads the project criterion "Explore Cladding Option" (section "Global"). Header
// only, so that the workbench's value checks judge a plant's text as the run reads it.
#pragma once

#include <string_view>

#include "core/text.h"

namespace core {

inline constexpr const char* kCladdingCriterion = "Explore Cladding Option";
// The one answer that explores cladding, in any letter case.
inline constexpr const char* kCladdingYes = "Yes";

// True when a run explores cladding: the criterion is there (read) and its text is "Yes" in
// any letter case. Missing, empty or any other text ("Y", "true", "yes please") is no.
inline bool CladdingExplored(bool read, std::string_view option) {
    return read && EqualNoCase(option, kCladdingYes);
}

}  // namespace core
