/*
 * Walks the value tree depth first and appends each piece to one string: floats through
 * FormatExact, other scalars through dump(), containers by recursion with depth as the nesting
 * level.
 */
#include "json_text.h"

#include <cmath>

#include "c_number.h"

namespace tools {

namespace {

// nlohmann's own text of a scalar: strings escaped, invalid UTF-8 replaced rather than thrown.
void AppendScalar(const Json& value, std::string& out) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Append(const Json& value, JsonLayout layout, size_t depth, std::string& out) {
    // Floats are caught before the general scalar branch, which would write them in dump()'s form.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        out += std::isfinite(number) ? wb::num::FormatExact(number) : "null";
        return;
    }
    if (!value.is_structured()) {
        AppendScalar(value, out);
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    if (!value.empty()) {
        const auto new_line = [&](size_t level) {
            out += '\n';
            out.append(2 * level, ' ');
        };
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ',';
            if (layout == JsonLayout::kIndented)
                new_line(depth + 1);
            else if (!first)
                out += ' ';
            first = false;
            if (object) {
                // The key is wrapped in a Json string so that it gets the same escaping and UTF-8
                // repair as a value.
                AppendScalar(Json(it.key()), out);
                out += ": ";
            }
            Append(it.value(), layout, depth + 1, out);
        }
        // The bracket returns to its container's own level: an array under a top-level key has its
        // items at four blanks and its closing bracket at two.
        if (layout == JsonLayout::kIndented) new_line(depth);
    }
    out += object ? '}' : ']';
}

}  // namespace

std::string JsonText(const Json& value, JsonLayout layout) {
    std::string out;
    Append(value, layout, 0, out);
    return out;
}

}  // namespace tools
