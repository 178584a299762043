// The text form of a chosen design value on its way from the cheapest trial to the component:
// a material as its plain text, an allowance as "%f#%s" (number, '#', units). Splitting it back
// is kept apart so the rule for odd texts ("#x", "12.5#") is one function.
#pragma once

#include <string>

namespace optimise {

// Splits at the first '#' when it stands at position 1 or later: number text before it, units
// text after it (possibly empty). Without a '#', or with one at the start, the whole text is
// the number text and the units text is empty.
void SplitFinalValue(const std::string& text, std::string& number, std::string& units);

}  // namespace optimise
