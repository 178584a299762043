/*
 * Turns a JSON text into a tree of Value nodes by recursive descent, and lets tests look into that
 * tree by key or index. Parse builds a Reader for one call; Document reads a value with Read,
 * which calls itself for the contents of arrays and objects, and then insists that only whitespace
 * is left. The Reader's methods share one cursor, i_, which only moves forward, so each picks up
 * where the one before stopped. Syntax errors leave through Fail as exceptions, so a caller never
 * gets a partial tree.
 */
#include "json_value.h"

#include <cstdlib>

namespace json_test {

namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    Value Document() {
        Value v = Read();
        Skip();
        if (i_ != s_.size()) Fail("text after the value");
        return v;
    }

private:
    // The offset is the cursor at the moment of the call. A check made before the step, as in
    // Literal, points at the offending character; one made after i_++, as for a bad digit in Hex4,
    // points just past it.
    [[noreturn]] void Fail(const std::string& why) {
        throw std::runtime_error("JSON: " + why + " at offset " + std::to_string(i_));
    }
    void Skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Skips whitespace even when it returns false, so after a miss the cursor stands on the next
    // significant character.
    bool Eat(char c) {
        Skip();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Eat(c)) Fail(std::string("expected '") + c + "'");
    }
    void Literal(const char* word) {
        for (const char* p = word; *p; ++p, ++i_)
            if (i_ >= s_.size() || s_[i_] != *p) Fail(std::string("bad literal, wanted ") + word);
    }

    unsigned Hex4() {
        // One length check covers all four digits, so the loop can index without testing again.
        if (i_ + 4 > s_.size()) Fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            // Each digit pushes the earlier ones up by four bits: "00e9" passes through 0, 0 and
            // 0xE to 0xE9.
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else Fail("bad hex digit");
        }
        return v;
    }

    // The range of cp picks one to four bytes: the lead byte takes the top bits, each later byte
    // six more. U+20AC lands in the third branch and gives E2 82 AC. String merges or refuses
    // surrogates before it calls this, so none is encoded here.
    void Utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string String() {
        // Whitespace may be skipped before the opening quote only; after it, bytes are read
        // straight from s_, because spaces belong to the string.
        Expect('"');
        std::string out;
        while (true) {
            if (i_ >= s_.size()) Fail("unterminated string");
            // Unsigned, because where char is signed a UTF-8 byte from 0x80 up would be negative
            // and be refused below as a control character.
            const unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return out;
            if (c < 0x20) Fail("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= s_.size()) Fail("unterminated escape");
            switch (s_[i_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (i_ + 2 > s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u')
                            Fail("lone high surrogate");
                        i_ += 2;
                        const unsigned low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("bad low surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("lone low surrogate");
                    }
                    Utf8(out, cp);
                    break;
                }
                default: Fail("bad escape");
            }
        }
    }

    double Number() {
        const size_t start = i_;
        auto digits = [&] {
            const size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            return i_ > from;
        };
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        // A leading zero ends the integer part: "01" reads as 0, and the 1 left over is refused by
        // whoever reads on, Document for a top-level value.
        if (i_ < s_.size() && s_[i_] == '0') {
            ++i_;
        } else if (!digits()) {
            Fail("bad number");
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits()) Fail("no digits after '.'");
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) Fail("no digits in the exponent");
        }
        // The scan has already settled the form, since strtod alone would also take texts such as
        // "+1", "0x10" or "inf".
        return std::strtod(s_.substr(start, i_ - start).c_str(), nullptr);
    }

    Value Read() {
        Skip();
        if (i_ >= s_.size()) Fail("no value");
        Value v;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind = Value::kObject;
            if (Eat('}')) return v;
            // The empty object has returned already, so a key must follow here and after each
            // comma; {"a":1,} fails at the closing brace.
            do {
                Skip();
                std::string key = String();
                Expect(':');
                v.members.emplace_back(std::move(key), Read());
            } while (Eat(','));
            Expect('}');
        } else if (c == '[') {
            ++i_;
            v.kind = Value::kArray;
            if (Eat(']')) return v;
            do v.items.push_back(Read());
            while (Eat(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = Value::kString;
            v.text = String();
        } else if (c == 't') {
            Literal("true");
            v.kind = Value::kBool;
            v.boolean = true;
        } else if (c == 'f') {
            Literal("false");
            v.kind = Value::kBool;
        } else if (c == 'n') {
            // Nothing to set: a new Value already has the kind kNull.
            Literal("null");
        } else {
            // Any other first character ends up here, so a stray one, such as the ] in [1,], is
            // reported as "bad number".
            v.kind = Value::kNumber;
            v.number = Number();
        }
        return v;
    }

    // Only a reference: the text must outlive the Reader, which holds in Parse because the Reader
    // is a temporary there.
    const std::string& s_;
    size_t i_ = 0;
};

}  // namespace

const Value& Value::operator[](const std::string& key) const {
    // A linear search in document order, so of duplicate keys the first wins.
    for (const auto& [k, v] : members)
        if (k == key) return v;
    throw std::runtime_error("JSON: no member \"" + key + "\"");
}

const Value& Value::operator[](size_t index) const {
    if (index >= items.size()) throw std::runtime_error("JSON: index out of range");
    return items[index];
}

bool Value::Has(const std::string& key) const {
    for (const auto& member : members)
        if (member.first == key) return true;
    return false;
}

Value Parse(const std::string& text) { return Reader(text).Document(); }

}  // namespace json_test
