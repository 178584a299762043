// A small plant and knowledge base on which every decision explain reports happens once:
// a stream read in DEG C, a connection of the other side, one without a port function;
// a first sweep that finds nothing and two relaxations; a line of a grade worse than the
// objective, one outside its window, one malformed; an equivalent, a limit that removes, a
// material missing from PLATE, a tube mapping onto a material already listed; an allowance
// entry; a cladding entry skipped with the option off.
#pragma once

#include <string>

#include "support/fixture.h"

namespace explain_test {

class Plant {
public:
    Plant();  // writes the databases to Dir()/kb and the project to Dir()/plant.yaml
    std::string Kb() const { return dir_ / "kb"; }
    std::string Project() const { return dir_ / "plant.yaml"; }
    std::string Path(const std::string& name) const { return dir_ / name; }

private:
    fixture::TempDir dir_;
};

}  // namespace explain_test
