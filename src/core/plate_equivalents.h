// The equivalents in PLATE: the slot of a plate material that lists further plate materials it
// may stand for (one a line), and the two objects that map each plate material (a slot) to its
// tube and its casting counterpart. The engine's equivalents step reads them; the
// knowledge-base check names them from here.
#pragma once

namespace core {

inline constexpr const char* kEquivalentPlateSlot = "Equivalent plate materials";
inline constexpr const char* kTubeEquivalentsObject = "Equivalent tube materials";
inline constexpr const char* kCastingEquivalentsObject = "Equivalent casting materials";

}  // namespace core
