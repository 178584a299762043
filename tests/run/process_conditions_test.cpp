// Process conditions of one side of a component: the hottest stream of the side, the side
// filter on port functions, the fluid normalisation, streams at or below 0 F, and the stream
// types whose values come from the simulation case.
#include <gtest/gtest.h>

#include "run_bench.h"

namespace {

using run_test::Bench;

// Streams S1..S4 and a simulation case; components:
//  E-1: shell 150 F water, shell 300 F acid, tube 200 F steam, no port function 500 F caustic
//  E-2: two shell streams at 300 F (acid first, then caustic)
//  E-3: shell streams at 0 F and -40 F
//  E-4: shell stream of type 3005 and tube stream of type 3205 (values in the simulation case)
//  E-5: 150 DEG C on the shell side; a connector to an object that is not a stream
const char* kProject = R"(project: Streams Plant
unit_system: 0
streams:
  - {name: S1, type: 3305, slots: {Temperature: {number: 150, units: DEG F}, Primary fluid component: Cooling water}}
  - {name: S2, type: 3305, slots: {Temperature: {number: 300, units: DEG F}, Primary fluid component: Sulfuric Acid}}
  - {name: S3, type: 3105, slots: {Temperature: {number: 200, units: DEG F}, Primary fluid component: Low pressure steam}}
  - {name: S4, type: 3305, slots: {Temperature: {number: 500, units: DEG F}, Primary fluid component: Caustic}}
  - {name: S5, type: 3305, slots: {Temperature: {number: 300, units: DEG F}, Primary fluid component: Caustic}}
  - {name: S6, type: 3305, slots: {Temperature: {number: 0, units: DEG F}, Primary fluid component: Brine}}
  - {name: S7, type: 3305, slots: {Temperature: {number: -40, units: DEG F}, Primary fluid component: Brine}}
  - {name: FEED-1, type: 3005}
  - {name: VAP-1, type: 3205}
  - {name: S8, type: 3305, slots: {Temperature: {number: 150, units: DEG C}, Primary fluid component: Ammonia}}
simulation_case:
  name: Base Case
  objects:
    - {name: FEED-1, class: 705, slots: {Temperature: {number: 176, units: DEG F}, Primary fluid component: Nitric Acid}}
    - {name: VAP-1, class: 905, slots: {Temperature: {number: 250, units: DEG F}, Primary fluid component: Steam}}
areas:
  - name: AREA-1
    components:
      - name: E-1
        category: HE
        item_type: TEMA
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: S1}
          - {name: N2, port_function: Shell side outlet, stream: S2}
          - {name: N3, port_function: Tube side inlet, stream: S3}
          - {name: N4, stream: S4}
      - name: E-2
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: S2}
          - {name: N2, port_function: Shell side outlet, stream: S5}
      - name: E-3
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: S6}
          - {name: N2, port_function: Shell side outlet, stream: S7}
      - name: E-4
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: FEED-1}
          - {name: N2, port_function: Tube side inlet, stream: VAP-1}
      - name: E-5
        connectors:
          - {name: N1, port_function: Shell side inlet, object: AREA-1, class: 155}
          - {name: N2, port_function: Shell side outlet, stream: S8}
      - name: E-6
)";

struct SideCase {
    const char* component;
    const char* side;
    int found;
    const char* fluid;
    double temperature;
};

TEST(ProcessConditions, SideAndHottestStream) {
    Bench bench;
    bench.LoadProject(kProject);
    const SideCase cases[] = {
        {"E-1", "Shell Side", 1, "Sulfuric Acid", 300},
        {"E-1", "Tube Side", 1, "Steam", 200},
        {"E-1", "Shell and Tube", 1, "Sulfuric Acid", 300},  // both words: shell side
        {"E-1", "Tube and Shell", 1, "Sulfuric Acid", 300},
        {"E-1", "shell", 1, "Sulfuric Acid", 300},  // neither word: every connection
        // Every connection, but N4 (500 F) has no port function and so counts for no side.
        {"E-1", "All Fluid", 1, "Sulfuric Acid", 300},
        {"E-2", "Shell Side", 1, "Sulfuric Acid", 300},  // a tie: the first connector wins
        {"E-3", "Shell Side", 0, "", 0},                 // 0 F and colder never count
        {"E-3", "Tube Side", 0, "", 0},
        {"E-4", "Shell Side", 1, "Nitric Acid", 176},  // type 3005 from class 705
        {"E-4", "Tube Side", 1, "Steam", 250},         // type 3205 from class 905
        {"E-5", "Shell Side", 1, "Ammonia", 302},      // DEG C converted; a non-stream skipped
        {"E-6", "All Fluid", 0, "", 0},                // no connectors
    };
    for (const SideCase& c : cases) {
        const std::string row = std::string(c.component) + " / " + c.side;
        auto job = bench.Job(c.component);
        wb::Host::Get().ClearRecords();
        std::string fluid;
        double temperature = -1;
        EXPECT_EQ(job->GetProcessConditions(c.side, fluid, temperature), c.found) << row;
        EXPECT_EQ(fluid, c.fluid) << row;
        if (c.found) {
            EXPECT_NEAR(temperature, c.temperature, 1e-9) << row;
        }
        EXPECT_EQ(run_test::StatusLines(),
                  (std::vector<std::string>{"10 4 Obtaining fluids and temperature."}))
            << row;
    }
}

TEST(ProcessConditions, SimulationCaseStreamsNeedTheSimulationCase) {
    Bench bench;
    bench.LoadProject(kProject);
    CSelectionJob job(bench.Store().Project(), bench.Component("E-4"), nullptr, "");
    std::string fluid;
    double temperature = 0;
    EXPECT_EQ(job.GetProcessConditions("All Fluid", fluid, temperature), 0);
    EXPECT_EQ(fluid, "");
    EXPECT_EQ(job.StreamType("FEED-1"), 3005);
    EXPECT_EQ(job.StreamType("VAP-1"), 3205);
    EXPECT_EQ(job.StreamType("S3"), 3105);
    EXPECT_EQ(job.StreamType("S1"), 3305);
    EXPECT_EQ(job.StreamType("NO-SUCH"), 0);
    fluid = "untouched";
    temperature = 7;
    job.GetStreamConditions("FEED-1", fluid, temperature);
    EXPECT_EQ(fluid, "untouched");
    EXPECT_EQ(temperature, 7);
}

TEST(ProcessConditions, ConnectedStreamsKeepOneEntryPerConnector) {
    Bench bench;
    bench.LoadProject(kProject);
    auto job = bench.Job("E-1");
    CStrList names, port_functions;
    ASSERT_EQ(job->GetConnectedStreams(job->Component(), 0, names, port_functions), 1);
    ASSERT_EQ(names.GetLength(), 4);
    ASSERT_EQ(port_functions.GetLength(), 4);
    const char* expected_names[] = {"S1", "S2", "S3", "S4"};
    const char* expected_ports[] = {"Shell side inlet", "Shell side outlet", "Tube side inlet", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(names.GetTextAt(i), expected_names[i]) << i;
        EXPECT_STREQ(port_functions.GetTextAt(i), expected_ports[i]) << i;
    }
    CStrList none_names, none_ports;
    EXPECT_EQ(job->GetConnectedStreams(nullptr, 0, none_names, none_ports), 0);
}

TEST(ProcessConditions, FluidNormalisation) {
    struct Case {
        const char* text;  // null: no "Primary fluid component"
        const char* fluid;
    } cases[] = {
        {"Cooling water", "Water - Neutral"},
        {"Water", "Water - Neutral"},
        {"Seawater", "Water - Neutral"},
        {"Low pressure steam", "Steam"},
        {"Steam", "Steam"},
        {"steam and water", "Steam"},
        {"Water vapour with Steam", "Steam"},
        {"WATER", "WATER"},
        {"STEAM", "STEAM"},
        {"Brine", "Brine"},
        {nullptr, "Water - Neutral"},
    };
    std::string streams, connectors;
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "F" + std::to_string(++n);
        streams += "  - {name: " + name + ", type: 3305, slots: {Temperature: {number: 100, units: DEG F}";
        if (c.text) streams += std::string(", Primary fluid component: \"") + c.text + "\"";
        streams += "}}\n";
        connectors += "      - name: C-" + name + "\n        connectors:\n          - {name: N1, "
                      "port_function: Shell side inlet, stream: " + name + "}\n";
    }
    Bench bench;
    bench.LoadProject("project: Fluids\nunit_system: 0\nstreams:\n" + streams +
                      "areas:\n  - name: AREA-1\n    components:\n" + connectors);
    n = 0;
    for (const Case& c : cases) {
        auto job = bench.Job("C-F" + std::to_string(++n));
        std::string fluid;
        double temperature = 0;
        EXPECT_EQ(job->GetProcessConditions("Shell", fluid, temperature), 1)
            << (c.text ? c.text : "(none)");
        EXPECT_EQ(fluid, c.fluid) << (c.text ? c.text : "(none)");
        EXPECT_EQ(temperature, 100);
    }
}

TEST(ProcessConditions, StreamWithoutTemperatureNeverSuppliesTheFluid) {
    Bench bench;
    bench.LoadProject(R"(project: No Temperature
unit_system: 0
streams:
  - {name: S1, type: 3305, slots: {Primary fluid component: Sulfuric Acid}}
areas:
  - name: AREA-1
    components:
      - name: E-1
        connectors:
          - {name: N1, port_function: Shell side inlet, stream: S1}
)");
    auto job = bench.Job("E-1");
    std::string fluid;
    double temperature = 0;
    job->GetStreamConditions("S1", fluid, temperature);
    EXPECT_EQ(fluid, "Sulfuric Acid");
    EXPECT_EQ(temperature, 0);
    fluid.clear();
    EXPECT_EQ(job->GetProcessConditions("Shell", fluid, temperature), 0);
}

}  // namespace
