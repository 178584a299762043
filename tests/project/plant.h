// A small plant for the project tests: streams of all four types (one opened by a line name),
// a simulation case, two components in one area (one with connectors, one of which has no
// port function; one without any), criteria and the configuration record. Built into a real
// project store in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fixture.h"
#include "workbench.h"

namespace plant {

inline const char* kYaml = R"(project: Demo Plant
unit_system: 1
criteria:
  Desired Objective: C
  Maximum Life of Equipment: {number: 20, units: Year}
  Explore Cladding Option: "No"
  Corrosion margin: {number: 0.25, units: INCHES}
  Plain life: "12"
config:
  Pressure vessel design code: ASME
streams:
  - {name: CW-1, type: 3305, line_name: L-CW, slots: {Temperature: {number: 30, units: DEG C}, Primary fluid component: Cooling water}}
  - {name: ST-1, type: 3105, slots: {Temperature: {number: 400, units: DEG F}}}
  - {name: FEED-1, type: 3005}
  - {name: VAP-1, type: 3205, line_name: L-VAP}
simulation_case:
  name: Base Case
  objects:
    - {name: FEED-1, class: 705, slots: {Temperature: {number: 176, units: DEG F}, Primary fluid component: Sulfuric Acid}}
    - {name: VAP-1, class: 905, slots: {Primary fluid component: Low pressure steam}}
areas:
  - name: AREA-100
    components:
      - name: E-101
        category: HE
        item_type: TEMA
        slots:
          cards: |-
            part=Shell material; material=SA-516 70; volume=0.35; area=30; allowance=Shell allowance
            fixed=12000
        description:
          Shell allowance: {number: 3, units: MM}
          Tube material: [" ", MM]
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: CW-1}
          - {name: N2, stream: L-VAP}
          - {name: N3, port_function: Tube side inlet, object: FEED-1, class: 3005}
      - name: P-101 dilute acid pump
)";

// A store built from text (kYaml by default) in its own temporary directory.
class PlantTest : public ::testing::Test {
protected:
    void SetUp() override { wb::Host::Get().Reset(); }

    std::unique_ptr<wb::ProjectStore> Build(const std::string& text = kYaml) {
        return wb::ProjectStore::FromYaml(text, "plant.yaml", StorePath());
    }
    std::string StorePath() const { return dir_ / "plant.prj"; }

    fixture::TempDir dir_;
};

}  // namespace plant
