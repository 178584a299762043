// The JSON writer (json_writer.h).
#include "json_writer.h"

#include <charconv>
#include <cmath>

namespace cli {

std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::Indent() {
    out_ += '\n';
    out_.append(has_value_.size() * 2, ' ');
}

// Runs before every key and every value. A key has already put the comma and the new line, so the
// value after it only clears the flag; otherwise a comma goes in when the container already holds
// something. The outermost value has no container and gets neither.
void JsonWriter::BeforeValue() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_value_.empty()) return;
    if (has_value_.back()) out_ += ',';
    has_value_.back() = true;
    Indent();
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    has_value_.push_back(false);
}

void JsonWriter::EndObject() {
    // The entry is popped before Indent, so the closing brace lines up one level less deep than
    // the members, and an empty object stays {} on one line. back() needs an open container, so
    // each End call must match a Begin.
    bool any = has_value_.back();
    has_value_.pop_back();
    if (any) Indent();
    out_ += '}';
    if (has_value_.empty()) out_ += '\n';
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    has_value_.push_back(false);
}

void JsonWriter::EndArray() {
    bool any = has_value_.back();
    has_value_.pop_back();
    if (any) Indent();
    out_ += ']';
    if (has_value_.empty()) out_ += '\n';
}

void JsonWriter::Key(const std::string& key) {
    BeforeValue();
    out_ += JsonQuote(key);
    out_ += ": ";
    after_key_ = true;
}

void JsonWriter::String(const std::string& text) {
    BeforeValue();
    out_ += JsonQuote(text);
}

void JsonWriter::Number(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, ec == std::errc() ? end : buffer);
}

void JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
}

void JsonWriter::StringArray(const std::vector<std::string>& texts) {
    BeginArray();
    for (const std::string& text : texts) String(text);
    EndArray();
}

}  // namespace cli
