/*
 * Writes JSON straight to a stream as the calls come in, without building a document first. A
 * stack of open objects and arrays decides where commas, line breaks and keys belong: values pass
 * through BeforeValue, and within an object each needs a Key call just before it. Closing the last
 * level, or writing a bare value at the top, completes the document, and a further value throws
 * std::logic_error. Misuse is detected before the offending call writes anything, but earlier
 * output stays in the stream.
 */
#include "json_writer.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "c_number.h"

namespace tools {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not valid).
size_t Utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t n;
    unsigned min;
    unsigned code;
    // C0 and C1 could only begin overlong forms, and bytes from F5 up would pass U+10FFFF, so
    // neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, code = c & 0x07u;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC.
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // The minimum catches what the lead byte lets through: E0 80 80 decodes to 0, below the 0x800
    // that three bytes must reach.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

JsonWriter::JsonWriter(std::ostream& out, int indent) : out_(out), indent_(indent) {}

std::string JsonWriter::Quote(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string s = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = Utf8Length(text, i);
            // Only one byte is replaced and skipped, so reading resumes at the next byte and valid
            // text after a broken sequence survives.
            if (n == 0) {
                s += "\\ufffd";
                ++i;
            } else {
                s.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\b': s += "\\b"; break;
            case '\f': s += "\\f"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    s += "\\u00";
                    s += kHex[c >> 4];
                    s += kHex[c & 0xF];
                } else {
                    s += static_cast<char>(c);
                }
        }
        ++i;
    }
    s += '"';
    return s;
}

void JsonWriter::NewLine() {
    if (indent_ <= 0) return;
    out_ << '\n' << std::string(levels_.size() * static_cast<size_t>(indent_), ' ');
}

// In an object the comma and line break were already written by Key, so a value only uses up the
// pending key. In an array this is where they are written.
void JsonWriter::BeforeValue() {
    if (done_) throw std::logic_error("JSON: a second top-level value");
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.object) {
        if (!level.key_pending) throw std::logic_error("JSON: a value without a key");
        level.key_pending = false;
        return;
    }
    if (!level.empty) out_ << ',';
    level.empty = false;
    NewLine();
}

void JsonWriter::Key(std::string_view key) {
    if (levels_.empty() || !levels_.back().object || levels_.back().key_pending)
        throw std::logic_error("JSON: a key outside an object");
    Level& level = levels_.back();
    if (!level.empty) out_ << ',';
    level.empty = false;
    NewLine();
    out_ << Quote(key) << (indent_ > 0 ? ": " : ":");
    level.key_pending = true;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_ << '{';
    levels_.push_back({true});
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_ << '[';
    levels_.push_back({false});
}

void JsonWriter::EndObject() {
    if (levels_.empty() || !levels_.back().object || levels_.back().key_pending)
        throw std::logic_error("JSON: unbalanced object");
    const bool empty = levels_.back().empty;
    // The level is popped first so that the closing bracket lines up with the parent. An empty
    // object skips the break and stays "{}".
    levels_.pop_back();
    if (!empty) NewLine();
    out_ << '}';
    if (levels_.empty()) done_ = true;
}

void JsonWriter::EndArray() {
    if (levels_.empty() || levels_.back().object) throw std::logic_error("JSON: unbalanced array");
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) NewLine();
    out_ << ']';
    if (levels_.empty()) done_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    out_ << Quote(text);
    if (levels_.empty()) done_ = true;
}

void JsonWriter::Number(double value) {
    // JSON has no form for NaN or infinity. Null calls BeforeValue itself, so this test must come
    // first or the separator would be handled twice.
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    BeforeValue();
    out_ << wb::num::FormatExact(value);
    if (levels_.empty()) done_ = true;
}

void JsonWriter::Int(long long value) {
    BeforeValue();
    out_ << std::to_string(value);
    if (levels_.empty()) done_ = true;
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
    if (levels_.empty()) done_ = true;
}

void JsonWriter::Null() {
    BeforeValue();
    out_ << "null";
    if (levels_.empty()) done_ = true;
}

// Valid only inside an open object, since it starts with a key; an empty vector gives an empty
// array.
void JsonWriter::StringArray(std::string_view key, const std::vector<std::string>& texts) {
    Key(key);
    BeginArray();
    for (const std::string& text : texts) String(text);
    EndArray();
}

}  // namespace tools
