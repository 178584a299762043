// The control-character rule for names (name_text.h).
#include "name_text.h"

namespace wb {

std::string ControlCharacterIn(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative without the cast and
        // pass the test for below 0x20.
        const auto c = static_cast<unsigned char>(name[i]);
        // One past the last Unicode code point; 0 cannot mean none, since a NUL is itself a find.
        unsigned code = 0x110000;  // none
        if (c < 0x20 || c == 0x7F) code = c;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            // The second byte equals the code point here: C2 85 gives U+0085, while C2 A0 passes.
            if (next >= 0x80 && next <= 0x9F) code = next;
        }
        if (code == 0x110000) continue;
        std::string hex;
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += "0123456789ABCDEF"[(code >> shift) & 15];
        const char* what = code == 0      ? "a NUL byte"
                           : code == 0x09 ? "a tab"
                           : code == 0x0A ? "a line feed"
                           : code == 0x0D ? "a carriage return"
                                          : "a control character";
        // Counts bytes from 1, not characters; for a two-byte control it gives the C2's place.
        return std::string(what) + " (U+" + hex + ") at byte " + std::to_string(i + 1);
    }
    return {};
}

}  // namespace wb
