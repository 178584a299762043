// The one rule for the text of a name (component, stream, area, object, slot): no control
// characters. A NUL ends a name wherever a C string carries it (the module reads names that
// way), so "V-1" and "V-1\0b" would be one component; a tab, line feed or escape byte would
// break the report's columns and the --log lines, and cannot be told apart on a screen. The
// YAML loaders refuse such a name with its place. Host-internal.
#pragma once

#include <string>

namespace wb {

// "" for a name without control characters (C0 0x00-0x1F, DEL 0x7F, and C1 U+0080-U+009F
// written in UTF-8); otherwise what the first one is and where, as "a NUL byte (U+0000) at
// byte 4". Bytes that are not UTF-8 are left to the loaders' other checks.
std::string ControlCharacterIn(const std::string& name);

}  // namespace wb
