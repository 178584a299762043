// The project's YAML text form, read into a plain model that the project store is then built
// from. Reading checks everything first (keys, forms, names, references), so that a refused
// text never leaves a half-built store behind. Host-internal.
//
//   project: NAME                      required
//   unit_system: N                     0 inch-pound (default), non-zero metric
//   criteria: {NAME: VALUE, ...}       section "Global"
//   config: {NAME: VALUE, ...}         the configuration record 2205
//   streams: [{name, type, line_name, slots}]            type 3005, 3105, 3205 or 3305
//   simulation_case: {name, objects: [{name, class, slots}]}   class 705 or 905
//   areas: [{name, components: [{name, category, item_type, slots, description,
//            connectors: [{name, port_function, stream | object + class}]}]}]
//
// A VALUE is a scalar (always text, even 20 or No), {number: N, units: U} (units optional)
// or a list of scalars. Any other key or form is refused with the file, line and reason.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project_db.h"

namespace wb::project {

struct StreamDef {
    std::string name;
    std::string line_name;
    int type = 0;
    SlotList slots;
};

struct SimObjectDef {
    std::string name;
    int class_code = 0;
    SlotList slots;
};

struct SimCaseDef {
    std::string name;
    std::vector<SimObjectDef> objects;
};

struct ComponentDef {
    std::string name;
    std::optional<std::string> category;
    std::optional<std::string> item_type;
    SlotList slots;
    SlotList description;
    std::vector<ConnectorRow> connectors;
};

struct AreaDef {
    std::string name;
    std::vector<ComponentDef> components;
};

struct ProjectDef {
    std::string name;
    int unit_system = 0;
    SlotList criteria;
    SlotList config;
    std::vector<StreamDef> streams;
    std::optional<SimCaseDef> simulation_case;
    std::vector<AreaDef> areas;
};

// Reads a project text; source names it in errors. Throws wb::InputError.
ProjectDef ParseProject(const std::string& text, const std::string& source);

}  // namespace wb::project
