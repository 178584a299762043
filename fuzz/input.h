// Reads a fuzzer's bytes as a few small choices followed by texts. Every read succeeds: past
// the end a choice is 0 and a text is empty, so any input, the empty one too, decodes to a
// case. Texts are cut at a zero byte by the host anyway, so they are kept whole here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // One byte, or 0 past the end.
    unsigned Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // One of n choices (n > 0).
    unsigned Pick(unsigned n) { return Byte() % n; }
    // Eight raw bytes as a double (any bit pattern, NaN and infinities included).
    double RawDouble() {
        std::uint8_t bytes[sizeof(double)] = {};
        for (auto& b : bytes) b = static_cast<std::uint8_t>(Byte());
        double d;
        std::memcpy(&d, bytes, sizeof d);
        return d;
    }
    // The text up to the next separator byte (not included), or to the end.
    std::string Until(char separator) {
        std::string out;
        while (pos_ < size_ && data_[pos_] != static_cast<std::uint8_t>(separator))
            out.push_back(static_cast<char>(data_[pos_++]));
        if (pos_ < size_) ++pos_;
        return out;
    }
    // Everything not read yet.
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return out;
    }
    bool AtEnd() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A temperature in degrees F for a request: ordinary values, the edges of the sample's
// windows, and values no stream should give (NaN, infinities, huge), or any raw double.
double PickTemperature(Input& in);

}  // namespace fuzz
