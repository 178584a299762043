// A small JSON writer for the command line's machine-readable output (results --json): texts
// escaped as JSON requires (control characters as \uXXXX, bytes above 127 passed through as
// the UTF-8 they are), numbers in the C locale's shortest exact form, two-space indentation.
#pragma once

#include <string>
#include <vector>

namespace cli {

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(const std::string& key);
    void String(const std::string& text);
    // A finite number; NaN and infinities (which JSON cannot hold) are written as null.
    void Number(double value);
    void Null();
    void StringArray(const std::vector<std::string>& texts);
    // The document so far, ended by a line feed once the outermost value is closed.
    const std::string& Text() const { return out_; }

private:
    void BeforeValue();
    void Indent();
    std::string out_;
    // One entry per open object or array: whether it holds a value yet.
    std::vector<bool> has_value_;
    bool after_key_ = false;
};

// text as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace cli
