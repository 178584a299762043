// A tiny strict JSON reader for the tests of the tools' --json output: the whole grammar
// (objects, arrays, strings with every escape, numbers, literals), no extensions. A text that
// is not one JSON value throws std::runtime_error with the offset.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace json_test {

struct Value {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;  // in document order

    // The member of that key; throws when there is none.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](size_t index) const;
    bool Has(const std::string& key) const;
};

Value Parse(const std::string& text);

}  // namespace json_test
