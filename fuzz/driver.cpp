// The libFuzzer program of one target: MATSEL_FUZZ_ENTRY names its function (fuzz/entries.h).
#include "entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::MATSEL_FUZZ_ENTRY(data, size);
}
