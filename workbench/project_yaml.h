// The project's YAML text form, read as a stream: each stream, simulation case object and
// component is built, checked and handed to a sink as soon as its text is complete, then
// dropped, so memory holds one of them at a time (and the names, for the checks across them).
// Host-internal.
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
// Refusals come in the order a reader of the whole document would give them: the text's
// syntax (and a second document) first, then the project's keys, its name, then its parts in
// the text's order, then the connectors' streams. A refused text is read to its end for that,
// and nothing is handed over after the first refusal is found, so a sink that writes must
// write all or nothing.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <unordered_map>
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

struct ComponentDef {
    std::string name;
    std::optional<std::string> category;
    std::optional<std::string> item_type;
    SlotList slots;
    SlotList description;
    // A connector to a stream carries the stream's object name and type once the stream is
    // known; a stream that comes later in the text leaves them empty.
    std::vector<ConnectorRow> connectors;
};

// What a reading hands on, in the text's order. The name of the simulation case or of an
// area may follow its objects or components in the text: they arrive with the name known so
// far ("" when not yet), and the name is final at SimCaseEnd or AreaEnd.
class ProjectSink {
  public:
    virtual ~ProjectSink() = default;
    virtual void Project(const std::string& name) = 0;
    virtual void UnitSystem(int unit_system) = 0;
    virtual void Criteria(SlotList&& slots) = 0;
    virtual void Config(SlotList&& slots) = 0;
    virtual void Stream(StreamDef&& stream) = 0;
    virtual void SimObject(const std::string& case_name, SimObjectDef&& object) = 0;
    virtual void SimCaseEnd(const std::string& name) = 0;
    virtual void Component(const std::string& area_name, ComponentDef&& component) = 0;
    virtual void AreaEnd(const std::string& name) = 0;
};

// A stream as a connector finds it, by its name or its line name.
struct StreamEnd {
    std::string name;
    int type = 0;
};
using StreamIndex = std::unordered_map<std::string, StreamEnd>;

// Reads a project text from in through sink; source names it in errors. Throws
// wb::InputError. Gives the streams by name and line name. known_streams, when given (from an
// earlier reading of the same text), resolves connectors whose stream comes later in the text.
StreamIndex ReadProject(std::istream& in, const std::string& source, ProjectSink& sink,
                        const StreamIndex* known_streams = nullptr);

}  // namespace wb::project
