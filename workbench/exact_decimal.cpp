#include "exact_decimal.h"

#include <charconv>

namespace wb::exact {

namespace {

__extension__ typedef __int128 Wide;

// num / den with den > 0, in lowest terms.
struct Fraction {
    Wide num;
    Wide den;
};

Wide Gcd(Wide a, Wide b) {
    if (a < 0) a = -a;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

Fraction Lowest(Wide num, Wide den) {
    const Wide common = Gcd(num, den);
    return common > 1 ? Fraction{num / common, den / common} : Fraction{num, den};
}

std::optional<Fraction> Parse(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    Wide digits = 0;
    int places = 0;  // the number is digits / 10^places
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            if (digits == 0 && c == '0') {  // leading zeros add no digits
                if (point) ++places;
                continue;
            }
            if (__builtin_mul_overflow(digits, 10, &digits)) return std::nullopt;
            digits += c - '0';
            if (point) ++places;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) minus = text[i++] == '-';
        if (i == text.size()) return std::nullopt;
        long exponent = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        places += static_cast<int>(minus ? exponent : -exponent);
    }
    if (digits == 0) return Fraction{0, 1};
    Wide den = 1;
    for (; places > 0; --places)
        if (__builtin_mul_overflow(den, 10, &den)) return std::nullopt;
    for (; places < 0; ++places)
        if (__builtin_mul_overflow(digits, 10, &digits)) return std::nullopt;
    return Lowest(negative ? -digits : digits, den);
}

// a * x + b.
std::optional<Fraction> Apply(const Fraction& x, Ratio a, Ratio b) {
    Wide num = 0, den = 0, ax = 0, bx = 0;
    // (a.num * x.num * b.den + b.num * a.den * x.den) / (a.den * x.den * b.den)
    if (__builtin_mul_overflow(x.num, static_cast<Wide>(a.num) * b.den, &ax) ||
        __builtin_mul_overflow(x.den, static_cast<Wide>(b.num) * a.den, &bx) ||
        __builtin_add_overflow(ax, bx, &num) ||
        __builtin_mul_overflow(x.den, static_cast<Wide>(a.den) * b.den, &den))
        return std::nullopt;
    return Lowest(num, den);
}

std::string Whole(Wide value) {  // value >= 0
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return text;
}

// The digits of f: the whole part, the point, then `places` digits (cut, not rounded).
std::optional<std::string> Digits(const Fraction& f, int places) {
    const Wide magnitude = f.num < 0 ? -f.num : f.num;
    std::string text = (f.num < 0 ? "-" : "") + Whole(magnitude / f.den);
    Wide rest = magnitude % f.den;
    if (places > 0) text += '.';
    for (int i = 0; i < places; ++i) {
        if (__builtin_mul_overflow(rest, 10, &rest)) return std::nullopt;
        text += static_cast<char>('0' + static_cast<int>(rest / f.den));
        rest %= f.den;
    }
    return text;
}

}  // namespace

std::optional<double> Linear(std::string_view x, Ratio a, Ratio b) {
    const auto parsed = Parse(x);
    if (!parsed) return std::nullopt;
    const auto y = Apply(*parsed, a, b);
    if (!y) return std::nullopt;
    // Cut 40 digits after the point and let the reading round: a decimal ends before that,
    // and one that never ends (ninths) stays far further from a point halfway between two
    // doubles than the part cut off.
    const auto text = Digits(*y, 40);
    if (!text) return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(text->data(), text->data() + text->size(), value);
    if (read.ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<std::string> LinearText(std::string_view x, Ratio a, Ratio b, int places) {
    const auto parsed = Parse(x);
    if (!parsed || places < 0) return std::nullopt;
    auto y = Apply(*parsed, a, b);
    if (!y) return std::nullopt;
    // Half a unit of the last place away from zero, then cut.
    Wide unit = 2;
    for (int i = 0; i < places; ++i)
        if (__builtin_mul_overflow(unit, 10, &unit)) return std::nullopt;
    Wide num = 0, den = 0, half = 0;
    if (__builtin_mul_overflow(y->num, unit, &num) || __builtin_mul_overflow(y->den, unit, &den) ||
        __builtin_add_overflow(num, y->num < 0 ? -y->den : y->den, &half))
        return std::nullopt;
    std::optional<std::string> text = Digits(Fraction{half, den}, places);
    if (text && (*text)[0] == '-' && text->find_first_not_of("-0.") == std::string::npos)
        text->erase(0, 1);  // no "-0"
    return text;
}

}  // namespace wb::exact
