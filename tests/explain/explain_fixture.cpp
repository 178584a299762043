/*
 * Builds the plant the explain tests run on: one exchanger whose streams all carry the fluid Acid,
 * and a knowledge base that the Plant constructor writes to disk along with the project. The texts
 * hang together by name: the equipment leads to its entries in DESCRIP, the fluid to the rules in
 * MATERIAL, and the materials there to limits and equivalents in PLATE and TUBEMATL. Changing a
 * name or number in one of them changes what the tests read.
 */
#include "explain_fixture.h"

#include <filesystem>
#include <map>

namespace explain_test {

namespace {

// S-WARM at 50 DEG C is 50 x 1.8 + 32 = 122 F, so S-HOT at 200 F decides the shell side.
const char* kProject = R"(project: Explain Plant
unit_system: 0
criteria:
  Desired Objective: C
  Maximum Life of Equipment: {number: 10, units: Year}
  Explore Cladding Option: "No"
streams:
  - {name: S-WARM, type: 3305, slots: {Temperature: {number: 50, units: DEG C}, Primary fluid component: Acid}}
  - {name: S-HOT, type: 3305, slots: {Temperature: {number: 200, units: DEG F}, Primary fluid component: Acid}}
  - {name: S-T, type: 3305, slots: {Temperature: {number: 200, units: DEG F}, Primary fluid component: Acid}}
areas:
  - name: AREA-1
    components:
      - name: E-1
        category: HE
        item_type: TEMA
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: S-WARM}
          - {name: N2, port_function: Shell side outlet, stream: S-HOT}
          - {name: N3, port_function: Tube side inlet, stream: S-T}
          - {name: N4, stream: S-WARM}
)";

std::map<std::string, std::string> KnowledgeBase() {
    std::map<std::string, std::string> kb;
    auto one = [](const std::string& object) {
        return "objects:\n  - name: " + object + "\n    slots:\n      Note: placeholder\n";
    };
    for (const char* name : {"APPLICA", "CLADMATL", "DESIGN", "STD", "PXPROP"})
        kb[name] = one(std::string(name) + " placeholder");
    kb["MENUTEXT"] = R"(objects:
  - name: Process equipment
    slots:
      HE  TEMA: Shell and tube heat exchanger
)";
    // The object name, two blanks included, is the key under which MENUTEXT lists the same
    // equipment.
    kb["DESCRIP"] = R"(objects:
  - name: HE  TEMA
    slots:
      Shell material: |-
        Plate
        Shell side
        Shell allowance
      Shell allowance: |-
        Allowance
        Shell side
      Tube material: |-
        Tube
        Tube side
      Clad material: |-
        Clad Plate
        Shell side
)";
    // At 200 F nothing matches at tolerances 10 or 20; at 40, M1, M4 and M7 do.
    kb["MATERIAL"] = R"(objects:
  - name: Corrosion Rates - Plate
    slots:
      A: 0 to 1 mpy
      B++: 1 to 2 mpy
      B+: 2 to 3 mpy
      B: 3 to 5 mpy
      C++: 5 to 8 mpy
      C+: 8 to 12 mpy
      C: 12 to 20 mpy
      D: 20 to 50 mpy
  - name: Acid - Corrosion
    slots:
      Temperature: 300 to 400
      Concentration: 0 to 100
      M1: B -[(100,0),(170,100)]
      M2: D
      M3: A -[(400,0),(500,100)]
      M4: B -[(100,0),(175,100)]
      M6: C+ [(50,0)]
      M7: C -[(100,0),(172,100)]
)";
    // M7 is left out here and M4 stops at 150 F, below the 200 F of the process, so both are
    // removed. M1 and M5 share T1, so the tube list would otherwise hold it twice.
    kb["PLATE"] = R"(objects:
  - name: M1
    slots:
      MAX T: TEMP I = 650 F
      Equivalent plate materials: M5
  - name: M2
    slots:
      MAX T: TEMP I = 650 F
  - name: M3
    slots:
      MAX T: TEMP I = 650 F
  - name: M4
    slots:
      MAX T: TEMP I = 150 F
  - name: M5
    slots:
      MAX T: TEMP I = 700 F
  - name: M6
    slots:
      MAX T: TEMP I = 650 F
  - name: Equivalent tube materials
    slots:
      M1: T1
      M5: T1
)";
    kb["TUBEMATL"] = R"(objects:
  - name: T1
    slots:
      MAX T: TEMP I = 500 F
)";
    return kb;
}

}  // namespace

Plant::Plant() {
    std::filesystem::create_directories(Kb());
    fixture::WriteDatabases(Kb(), KnowledgeBase());
    fixture::WriteFile(Project(), kProject);
}

}  // namespace explain_test
