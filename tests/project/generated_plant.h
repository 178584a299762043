// A generated project text of any size, in the order of its parts a person writes or in the
// reverse order (areas first, the project's name last, names after what they hold), and the
// whole content of a project store as text, to compare two stores row by row.
#pragma once

#include <string>

#include "project_db.h"

namespace plant {

// components components in areas of 50, one stream for every four (types in turn, every other
// with a line name), a simulation case object for each stream that takes its values there,
// and on every component connectors by stream name, by line name and by object and class.
inline std::string GeneratedPlant(int components, bool reversed) {
    const int streams = components / 4 > 4 ? components / 4 : 4;
    const int types[] = {3305, 3105, 3005, 3205};
    auto name = [](const char* prefix, int i) { return prefix + std::to_string(i); };
    std::string head = "project: Generated Plant\n", unit = "unit_system: 1\n";
    std::string criteria =
        "criteria:\n  Desired Objective: C\n"
        "  Maximum Life of Equipment: {number: 20, units: Year}\n";
    std::string config = "config:\n  Pressure vessel design code: ASME\n";
    std::string stream_text = "streams:\n", objects;
    for (int s = 0; s < streams; ++s) {
        const int type = types[s % 4];
        stream_text += "  - {name: " + name("S-", s) + ", type: " + std::to_string(type);
        if (s % 2) stream_text += ", line_name: " + name("L-", s);
        if (type == 3005 || type == 3205)
            objects += "    - {name: " + name("S-", s) + ", class: " +
                       (type == 3005 ? "705" : "905") + ", slots: {Temperature: {number: " +
                       std::to_string(s % 200) + ", units: DEG C}}}\n";
        else
            stream_text += ", slots: {Temperature: {number: " + std::to_string(s % 300) +
                           ".5, units: DEG F}, Primary fluid component: Water}";
        stream_text += "}\n";
    }
    const std::string sim_name = "  name: Base Case\n";
    const std::string sim = reversed ? "simulation_case:\n  objects:\n" + objects + sim_name
                                     : "simulation_case:\n" + sim_name + "  objects:\n" + objects;
    std::string areas = "areas:\n";
    for (int c = 0; c < components; ++c) {
        const std::string area = "    name: " + name("AREA-", c / 50) + "\n";
        if (c % 50 == 0) areas += reversed ? "  - components:\n" : "  -" + area.substr(3) +
                                                                      "    components:\n";
        areas += "      - name: " + name("V-", c) + "\n        category: VES\n"
                 "        item_type: VERT\n        slots:\n"
                 "          Shell material: SA-516 70\n"
                 "          Corrosion allowance: {number: " + std::to_string(c % 7) +
                 ", units: MM}\n          Grades: [A, " + name("B", c % 3) + "]\n"
                 "        description:\n          Shell material: SA-516 70\n"
                 "        connectors:\n"
                 "          - {name: N1, port_function: Inlet, stream: " +
                 name("S-", c % streams) + "}\n";
        const int lined = (2 * c + 1) % streams | 1;  // a stream with a line name
        if (lined < streams) areas += "          - {name: N2, stream: " + name("L-", lined) + "}\n";
        areas += "          - {name: N3, object: F-1, class: 3005}\n";
        if (reversed && (c % 50 == 49 || c + 1 == components)) areas += area;
    }
    if (reversed) return areas + sim + stream_text + config + criteria + unit + head;
    return head + unit + criteria + config + stream_text + sim + areas;
}

// Every row of the store at path, table by table in the order of their ids; the name of the
// description folder, which is new on every build, is left out.
inline std::string StoreContent(const std::string& path) {
    static const struct {
        const char* sql;
        int columns;
    } kTables[] = {
        {"SELECT key, CASE key WHEN 'description_dir' THEN '' ELSE value END FROM meta"
         " ORDER BY key", 2},
        {"SELECT id, class, parent, name, line_name, category, item_type, description"
         " FROM objects ORDER BY id", 8},
        {"SELECT object, name, kind, text, number, units FROM slots ORDER BY object, id", 6},
        {"SELECT s.object, s.name, i.idx, i.text FROM slot_items i JOIN slots s ON s.id = i.slot"
         " ORDER BY s.object, s.id, i.idx", 4},
        {"SELECT component, name, port_function, object_name, class_id FROM connectors"
         " ORDER BY component, id", 5}};
    auto db = wb::project::ProjectDb::Open(path);
    std::string out;
    for (const auto& table : kTables) {
        out += std::string("-- ") + table.sql + "\n";
        wb::project::Query q = db->Prepare(table.sql);
        while (q.Step()) {
            for (int i = 0; i < table.columns; ++i)
                out += (i ? "|" : "") + (q.IsNull(i) ? std::string("NULL") : q.Text(i));
            out += "\n";
        }
    }
    return out;
}

}  // namespace plant
