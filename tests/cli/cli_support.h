// Test helpers for the matsel program: running the built binary in a directory with its
// output captured, and a small knowledge base and plant (YAML texts) whose outcome is known
// by hand, written into a test's temporary directory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace clitest {

struct Ran {
    int exit_code = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

// Runs the built matsel with args in dir, stdin empty (no terminal: questions take OK).
Ran Matsel(const std::vector<std::string>& args, const std::string& dir);

// The small knowledge base, one YAML text per database name. Fluid "Acid" grades SS "A"
// and CS "C" at 100 F; CS is the cheaper; COST prices both.
std::map<std::string, std::string> SmallKb();
// Writes SmallKb() (with the given replacements) as dir/kb/NAME.yaml; gives dir/kb.
std::string WriteSmallKb(const std::string& dir,
                         const std::map<std::string, std::string>& replace = {});

// The second vessel of the small plant: a name longer than a string keeps inside itself, as
// plants name their equipment.
inline constexpr const char* kVessel2 = "V-2 acid day tank";

// A plant with two vertical vessels V-1 and kVessel2 on an "Acid" stream at 100 F.
// extra_component is appended to the area's component list (YAML, indented as a list entry)
// when not empty.
std::string SmallPlant(const std::string& extra_component = "");

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);

}  // namespace clitest
