// Synthetic knowledge bases and plants for the benchmarks. A generated knowledge base has the
// shape and the proportions of the bundled one (kb/), only bigger: N plate materials in ten
// families with their limits under three design codes, plate equivalents and inheritance,
// tube and casting maps, cladding materials and prices; M fluids, each a corrosion object
// holding an L-line rule text for every material, reached by name or through PXPROP aliases;
// and the selection logic of the six kinds of equipment. A plant has K components of those
// kinds, connected to shared streams of the generated fluids.
//
// Everything is written as the YAML text form of the object databases and projects, so the
// same files can be loaded with `matsel odb load` and run with `matsel run`; Generate can also
// load them into database files directly. The output depends only on the options (a fixed
// pseudo-random sequence), so two runs with the same options give the same files. Everything
// that is not a material's own (the fluids, their ranges and aggressiveness, the plant and its
// streams) is the same at every number of materials, and so is each material's own part: a
// bigger knowledge base differs from a smaller one only by the materials it adds (and the
// equivalents that reach them), so runs of one plant at two sizes compare one workload.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct KbOptions {
    int materials = 100;  // N plate materials (each with a tube and a casting equivalent)
    int fluids = 20;      // M corrosion objects (two of them "Water - Neutral" and "Steam")
    int lines = 3;        // L rule lines per material in each corrosion object
    int components = 0;   // K components of the plant (0: no plant)
    // A fluid "Trial Fluid" whose corrosion object grades exactly this many materials "B" at
    // every temperature (0: none), and a one-component plant "trial-plant.yaml" of a vertical
    // vessel on it, so that an optimisation makes exactly this many trials.
    int trial_candidates = 0;
    unsigned seed = 1;
};

// The version of the generated texts, part of the key of the benchmarks' kept knowledge bases:
// raised whenever the same options would give other files.
constexpr int kGeneratorVersion = 2;

// The names of the databases a knowledge base consists of (DESCRIP first).
const std::vector<std::string>& DatabaseNames();

// Writes DIR/yaml/<DB>.yaml for every database, DIR/plant.yaml when components > 0 and
// DIR/trial-plant.yaml when trial_candidates > 0. With load, also builds the database files
// DIR/kb/<DB>. Throws std::runtime_error (or the workbench's InputError) on failure.
void Generate(const KbOptions& options, const std::string& dir, bool load);

// The generated plant text alone (used by Generate; components > 0).
std::string PlantYaml(const KbOptions& options);

}  // namespace bench
