// The fuzz targets as plain functions, so that one body serves both the libFuzzer programs
// (fuzz/driver.cpp wraps one of them in LLVMFuzzerTestOneInput) and the normal test suite,
// which replays every saved input of fuzz/regression/<target>/ through the same function.
// A target returns 0; a broken expectation prints what was wrong and aborts, which both the
// fuzzer and the replaying test report as a failure with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the folder name under fuzz/corpus and fuzz/regression
    Entry run;
};

// One rule text against a request built from the first bytes: ApplyRuleText with its parse
// steps, and the line parser on each line.
int RuleText(const std::uint8_t* data, std::size_t size);
// A default-range text ("N", "N to M") as the corrosion object's Temperature and Concentration.
int DefaultRange(const std::uint8_t* data, std::size_t size);
// A temperature-limit text read through a PLATE-like database by the limit filter.
int TemperatureLimit(const std::uint8_t* data, std::size_t size);
// The YAML loader of object databases; an accepted text must dump and load back the same.
int OdbYaml(const std::uint8_t* data, std::size_t size);
// The YAML loader of projects (a project store with its description databases).
int ProjectYaml(const std::uint8_t* data, std::size_t size);
// A whole selection (dispatcher, grading loop, equivalents, limits) over a corrosion object
// built from the input, on the sample knowledge base.
int Selection(const std::uint8_t* data, std::size_t size);

const std::vector<Target>& Targets();

// Prints "fuzz check failed: <what>" and aborts.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz

#define FUZZ_CHECK(cond, what)                                      \
    do {                                                            \
        if (!(cond)) ::fuzz::Fail(std::string(#cond) + ": " + (what)); \
    } while (0)
