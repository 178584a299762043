// A small streaming JSON writer for the --json output of the tools and of matsel results:
// objects, arrays, strings with full escaping, numbers in the shortest form that reads back
// exactly (locale independent), booleans and null. Written by hand because the output is simple
// and the tools must build wherever the module builds, without a further library. Misuse (a
// value where a key is due, an unbalanced End) is a programming error and throws
// std::logic_error.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class JsonWriter {
public:
    // indent 0 writes everything on one line; otherwise nested values are indented by that
    // many blanks per level.
    explicit JsonWriter(std::ostream& out, int indent = 2);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next member of the current object.
    void Key(std::string_view key);

    // Texts that are not valid UTF-8 keep their valid sequences; each invalid byte becomes
    // U+FFFD, so the document stays valid JSON.
    void String(std::string_view text);
    // Not-a-number and infinities have no JSON form and are written as null.
    void Number(double value);
    void Int(long long value);
    void Bool(bool value);
    void Null();

    // Key and value in one call.
    void Field(std::string_view key, std::string_view text) { Key(key), String(text); }
    void Field(std::string_view key, const char* text) { Key(key), String(text ? text : ""); }
    void Field(std::string_view key, const std::string& text) { Key(key), String(text); }
    void Field(std::string_view key, double value) { Key(key), Number(value); }
    void Field(std::string_view key, int value) { Key(key), Int(value); }
    void Field(std::string_view key, bool value) { Key(key), Bool(value); }
    void StringArray(std::string_view key, const std::vector<std::string>& texts);

    // True once the top-level value is complete.
    bool Done() const { return done_; }

    // The JSON text of a string (quotes included).
    static std::string Quote(std::string_view text);

private:
    struct Level {
        bool object;
        bool empty = true;
        bool key_pending = false;
    };
    void BeforeValue();
    void NewLine();

    std::ostream& out_;
    int indent_;
    std::vector<Level> levels_;
    bool done_ = false;
};

}  // namespace tools
