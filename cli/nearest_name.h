// "Did you mean ...?": the known name a mistyped one most likely stands for. Every such hint
// of matsel (commands, stream slots, criteria, selection logics, fluids, plate materials) asks
// this one function, so they all judge nearness alike.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The name of names that name most likely means: one that differs only in case, blanks and
// punctuation, else the shortest that holds it ("316L" gives "SA-240 316L"), else the one of
// fewest edits (letter case aside) when those are at most a third of name (or 2). "" when
// none is that near, or names is empty.
std::string NearestName(const std::string& name, const std::vector<std::string>& names);

// The hint "; did you mean "X"?" for NearestName(name, names), or "" when none is near.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& names);

}  // namespace cli
