// Text utilities of the host: trailing blanks and C-locale number reading.
#include "c_number.h"
#include "host/qv_services.h"

void text_remove_trailing_blanks(std::string& text) {
    std::size_t end = text.find_last_not_of(" \t");
    text.erase(end == std::string::npos ? 0 : end + 1);
}

int convert_todouble(const char* text, double* out) {
    double value = 0;
    bool ok = text && wb::num::Parse(text, value);
    if (out) *out = ok ? value : 0;
    return ok ? 0 : 1;
}
