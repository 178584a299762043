// Reading the project's YAML text form (see project_yaml.h).
#include "project_yaml.h"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <map>
#include <set>

#include "c_number.h"
#include "value_checks.h"
#include "unit_table.h"
#include "name_text.h"
#include "workbench.h"
#include "yaml_document.h"

namespace wb::project {

namespace {

struct Entry {
    std::string key;
    YAML::Node key_node;
    YAML::Node value;
};

int LineOf(const YAML::Node& node) {
    YAML::Mark mark = node.Mark();
    return mark.line >= 0 ? mark.line + 1 : 0;
}

class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    [[noreturn]] void Fail(const YAML::Node& at, const std::string& reason) const {
        throw InputError(source_, LineOf(at), reason);
    }

    // The entries of a map, in document order; every key must be one of allowed (when
    // allowed is given) and appear once.
    std::vector<Entry> Map(const YAML::Node& node, const std::string& what,
                           const std::vector<std::string>* allowed) const {
        if (!node.IsMap()) Fail(node, what + " must be a map");
        std::vector<Entry> entries;
        std::set<std::string> seen;
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!it->first.IsScalar()) Fail(it->first, "a key in " + what + " must be a text");
            std::string key = it->first.Scalar();
            if (allowed) {
                bool known = false;
                for (const std::string& name : *allowed) known = known || name == key;
                if (!known) Fail(it->first, "unknown key '" + key + "' in " + what);
            }
            if (!seen.insert(key).second) Fail(it->first, "'" + key + "' given twice in " + what);
            entries.push_back({key, it->first, it->second});
        }
        return entries;
    }

    std::vector<Entry> Map(const YAML::Node& node, const std::string& what,
                           const std::vector<std::string>& allowed) const {
        return Map(node, what, &allowed);
    }

    std::string Text(const YAML::Node& node, const std::string& what) const {
        if (!node.IsScalar()) Fail(node, what + " must be a text");
        return node.Scalar();
    }

    std::string Name(const YAML::Node& node, const std::string& what) const {
        std::string name = Text(node, what);
        if (name.empty()) Fail(node, what + " must not be empty");
        PlainName(node, name, what);
        return name;
    }

    // Names hold no control characters (name_text.h).
    void PlainName(const YAML::Node& node, const std::string& name, const std::string& what) const {
        std::string bad = ControlCharacterIn(name);
        if (!bad.empty()) Fail(node, what + " holds " + bad + "; a name must be plain text");
    }

    int Integer(const YAML::Node& node, const std::string& what) const {
        std::string text = Text(node, what);
        int value = 0;
        const char* end = text.data() + text.size();
        auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end)
            Fail(node, what + " must be a whole number, not '" + text + "'");
        return value;
    }

    // The module reads a value's text up to its first NUL, so "Wet chlorine\0x" would be
    // graded as wet chlorine without a word: such a text is refused at its line.
    void NoNul(const YAML::Node& node, const std::string& text, const std::string& what) const {
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos)
            Fail(node, what + " holds a NUL byte (U+0000) at byte " + std::to_string(nul + 1) +
                           ", where the module would end the text: remove it");
    }

    SlotValue Value(const YAML::Node& node, const std::string& what) const {
        SlotValue value;
        if (node.IsScalar()) {
            value.kind = SlotValue::kText;
            value.text = node.Scalar();
        } else if (node.IsSequence()) {
            value.kind = SlotValue::kList;
            for (const YAML::Node& item : node) {
                if (!item.IsScalar())
                    Fail(item, "an entry of the list " + what + " must be a text");
                value.list.push_back(item.Scalar());
            }
        } else if (node.IsMap()) {
            static const std::vector<std::string> keys{"number", "units"};
            value.kind = SlotValue::kNumber;
            bool have_number = false;
            for (const Entry& entry : Map(node, what, keys)) {
                if (entry.key == "units") {
                    value.units = Text(entry.value, "the units of " + what);
                    if (!value.units.empty() && !wb::units::Find(value.units))
                        Fail(entry.value, "the units '" + value.units + "' of " + what +
                                              " are not known to the workbench; write one of " +
                                              wb::units::Names());
                } else {
                    std::string text = Text(entry.value, "the number of " + what);
                    if (!wb::num::Parse(text, value.number))
                        Fail(entry.value,
                             "the number of " + what + " is not a number: '" + text + "'");
                    have_number = true;
                }
            }
            if (!have_number) Fail(node, what + " needs 'number'");
        } else {
            Fail(node, what + " has no value (write \"\" for an empty text)");
        }
        return value;
    }

    // Why a value of a slot cannot be used, or "" (value_checks.h).
    using ValueCheck = std::string (*)(const std::string& slot, const SlotValue& value);

    // A map of slot names to values; nothing (a bare key) is an empty map. Each value that
    // check finds absurd is refused at its line, naming what and the slot.
    SlotList Slots(const YAML::Node& node, const std::string& what,
                   ValueCheck check = nullptr) const {
        SlotList slots;
        if (node.IsNull()) return slots;
        for (const Entry& entry : Map(node, what, nullptr)) {
            PlainName(entry.key_node, entry.key, "a slot name in " + what);
            slots.emplace_back(entry.key, Value(entry.value, "'" + entry.key + "'"));
            const std::string place = what + ", '" + entry.key + "'";
            const SlotValue& value = slots.back().second;
            if (value.kind == SlotValue::kText) NoNul(entry.value, value.text, place);
            for (std::size_t i = 0; i < value.list.size(); ++i)
                NoNul(entry.value[i], value.list[i], place + ", entry " + std::to_string(i + 1));
            if (!check) continue;
            const std::string problem = check(entry.key, slots.back().second);
            if (!problem.empty()) Fail(entry.value, what + ", '" + entry.key + "': " + problem);
        }
        return slots;
    }

    // A list; nothing (a bare key) is an empty list.
    const YAML::Node& Sequence(const YAML::Node& node, const std::string& what) const {
        if (!node.IsSequence() && !node.IsNull()) Fail(node, what + " must be a list");
        return node;
    }

    // The required key's value; fails at the map's line when it is missing.
    const YAML::Node& Required(const std::vector<Entry>& entries, const char* key,
                               const YAML::Node& map, const std::string& what) const {
        for (const Entry& entry : entries)
            if (entry.key == key) return entry.value;
        Fail(map, what + " needs '" + key + "'");
    }

private:
    std::string source_;
};

// A connector waiting for its stream to be known (streams may come later in the text),
// by its place in the model.
struct PendingStream {
    std::size_t area, component, connector;
    std::string stream;
    YAML::Node at;
};

class ProjectReader {
public:
    explicit ProjectReader(const std::string& source) : r_(source) {}

    ProjectDef Read(const YAML::Node& root) {
        static const std::vector<std::string> keys{
            "project", "unit_system", "criteria", "config", "streams", "simulation_case", "areas"};
        if (!root.IsMap()) r_.Fail(root, "a project must be a map starting with 'project'");
        std::vector<Entry> entries = r_.Map(root, "the project", keys);
        def_.name = r_.Name(r_.Required(entries, "project", root, "the project"), "'project'");
        for (const Entry& entry : entries) {
            if (entry.key == "unit_system")
                def_.unit_system = r_.Integer(entry.value, "'unit_system'");
            else if (entry.key == "criteria")
                def_.criteria =
                    r_.Slots(entry.value, "'criteria'", values::CriterionProblem);
            else if (entry.key == "config")
                def_.config = r_.Slots(entry.value, "'config'");
            else if (entry.key == "streams")
                ReadStreams(entry.value);
            else if (entry.key == "simulation_case")
                ReadSimCase(entry.value);
            else if (entry.key == "areas")
                ReadAreas(entry.value);
        }
        ResolveStreams();
        return std::move(def_);
    }

private:
    void ReadStreams(const YAML::Node& node) {
        static const std::vector<std::string> keys{"name", "type", "line_name", "slots"};
        std::map<std::string, std::string> ids;  // name or line name -> stream
        for (const YAML::Node& item : r_.Sequence(node, "'streams'")) {
            std::vector<Entry> entries = r_.Map(item, "a stream", keys);
            StreamDef stream;
            stream.name =
                r_.Name(r_.Required(entries, "name", item, "a stream"), "a stream's name");
            const YAML::Node& type = r_.Required(entries, "type", item, "stream " + stream.name);
            stream.type = r_.Integer(type, "the type of stream " + stream.name);
            if (!IsStreamType(stream.type))
                r_.Fail(type,
                        "the type of stream " + stream.name + " must be 3005, 3105, 3205 or 3305");
            stream.line_name = stream.name;
            for (const Entry& entry : entries) {
                if (entry.key == "line_name") {
                    stream.line_name = r_.Name(entry.value, "the line name of " + stream.name);
                } else if (entry.key == "slots") {
                    if (!StreamHasOwnValues(stream.type))
                        r_.Fail(entry.key_node,
                                "stream " + stream.name + " of type " +
                                    std::to_string(stream.type) +
                                    " carries no values of its own: give them to the simulation"
                                    " case object of the same name");
                    stream.slots = r_.Slots(entry.value, "the slots of stream " + stream.name,
                                            values::StreamValueProblem);
                }
            }
            // Streams are opened by name or line name: each must lead to one stream.
            for (const std::string& id : {stream.name, stream.line_name}) {
                auto taken = ids.find(id);
                if (taken == ids.end()) continue;
                if (taken->second == stream.name)
                    r_.Fail(item, "stream " + stream.name + " is given twice");
                r_.Fail(item, "'" + id + "' already names stream " + taken->second);
            }
            ids.emplace(stream.name, stream.name);
            ids.emplace(stream.line_name, stream.name);
            def_.streams.push_back(std::move(stream));
        }
    }

    void ReadSimCase(const YAML::Node& node) {
        static const std::vector<std::string> keys{"name", "objects"};
        static const std::vector<std::string> object_keys{"name", "class", "slots"};
        std::vector<Entry> entries = r_.Map(node, "'simulation_case'", keys);
        SimCaseDef sim;
        sim.name = r_.Name(r_.Required(entries, "name", node, "'simulation_case'"),
                           "the simulation case's name");
        for (const Entry& entry : entries) {
            if (entry.key != "objects") continue;
            std::set<std::pair<int, std::string>> seen;
            for (const YAML::Node& item : r_.Sequence(entry.value, "'objects'")) {
                std::vector<Entry> fields = r_.Map(item, "a simulation case object", object_keys);
                SimObjectDef object;
                object.name = r_.Name(r_.Required(fields, "name", item, "a simulation case object"),
                                      "a simulation case object's name");
                const YAML::Node& cls = r_.Required(fields, "class", item, "object " + object.name);
                object.class_code = r_.Integer(cls, "the class of " + object.name);
                if (object.class_code != kClassSimStream && object.class_code != kClassSimUnit)
                    r_.Fail(cls, "the class of " + object.name + " must be 705 or 905");
                for (const Entry& field : fields)
                    if (field.key == "slots")
                        object.slots = r_.Slots(field.value, "the slots of " + object.name,
                                                values::StreamValueProblem);
                if (!seen.emplace(object.class_code, object.name).second)
                    r_.Fail(item, "simulation case object " + object.name + " is given twice");
                sim.objects.push_back(std::move(object));
            }
        }
        def_.simulation_case = std::move(sim);
    }

    void ReadAreas(const YAML::Node& node) {
        static const std::vector<std::string> keys{"name", "components"};
        for (const YAML::Node& item : r_.Sequence(node, "'areas'")) {
            std::vector<Entry> entries = r_.Map(item, "an area", keys);
            AreaDef area;
            area.name = r_.Name(r_.Required(entries, "name", item, "an area"), "an area's name");
            for (const AreaDef& other : def_.areas)
                if (other.name == area.name) r_.Fail(item, "area " + area.name + " is given twice");
            def_.areas.push_back(std::move(area));
            for (const Entry& entry : entries)
                if (entry.key == "components")
                    for (const YAML::Node& component : r_.Sequence(entry.value, "'components'"))
                        ReadComponent(component, def_.areas.back());
        }
    }

    void ReadComponent(const YAML::Node& node, AreaDef& area) {
        static const std::vector<std::string> keys{"name",  "category",    "item_type",
                                                   "slots", "description", "connectors"};
        std::vector<Entry> entries = r_.Map(node, "a component", keys);
        ComponentDef component;
        component.name =
            r_.Name(r_.Required(entries, "name", node, "a component"), "a component's name");
        // Components are found by name in any area, so a name is taken once per project.
        if (!component_names_.insert(component.name).second)
            r_.Fail(node, "component " + component.name + " is given twice");
        const std::string of = " of " + component.name;
        for (const Entry& entry : entries) {
            if (entry.key == "category")
                component.category = r_.Text(entry.value, "the category" + of);
            else if (entry.key == "item_type")
                component.item_type = r_.Text(entry.value, "the item type" + of);
            else if (entry.key == "slots")
                component.slots = r_.Slots(entry.value, "the slots" + of);
            else if (entry.key == "description")
                component.description = r_.Slots(entry.value, "the description" + of);
        }
        area.components.push_back(std::move(component));
        for (const Entry& entry : entries)
            if (entry.key == "connectors")
                for (const YAML::Node& item : r_.Sequence(entry.value, "'connectors'" + of))
                    ReadConnector(item, area.components.back());
    }

    void ReadConnector(const YAML::Node& node, ComponentDef& component) {
        static const std::vector<std::string> keys{"name", "port_function", "stream", "object",
                                                   "class"};
        const std::string of = " of " + component.name;
        std::vector<Entry> entries = r_.Map(node, "a connector" + of, keys);
        ConnectorRow connector;
        connector.name =
            r_.Name(r_.Required(entries, "name", node, "a connector" + of), "a connector's name");
        for (const ConnectorRow& other : component.connectors)
            if (other.name == connector.name)
                r_.Fail(node, "connector " + connector.name + of + " is given twice");
        const YAML::Node* stream = nullptr;
        const YAML::Node* object = nullptr;
        const YAML::Node* cls = nullptr;
        for (const Entry& entry : entries) {
            if (entry.key == "port_function")
                connector.port_function =
                    r_.Text(entry.value, "the port function of " + connector.name);
            else if (entry.key == "stream")
                stream = &entry.value;
            else if (entry.key == "object")
                object = &entry.value;
            else if (entry.key == "class")
                cls = &entry.value;
        }
        const std::string what = "connector " + connector.name + of;
        if (stream && (object || cls))
            r_.Fail(node, what + " names 'stream' and 'object' or 'class': give one far end");
        if (!stream && !object) r_.Fail(node, what + " needs 'stream' or 'object' with 'class'");
        if (object && !cls) r_.Fail(node, what + " needs 'class' with 'object'");
        if (cls && !object) r_.Fail(node, what + " needs 'object' with 'class'");
        std::string stream_name;
        if (stream) {
            stream_name = r_.Name(*stream, "the stream of " + what);
        } else {
            connector.object_name = r_.Name(*object, "the object of " + what);
            connector.class_id = r_.Integer(*cls, "the class of " + what);
        }
        component.connectors.push_back(std::move(connector));
        if (stream)
            pending_.push_back({def_.areas.size() - 1, def_.areas.back().components.size() - 1,
                                component.connectors.size() - 1, stream_name, *stream});
    }

    // Each connector to a stream takes the stream's object name and type.
    void ResolveStreams() {
        for (const PendingStream& pending : pending_) {
            ConnectorRow& connector = def_.areas[pending.area]
                                          .components[pending.component]
                                          .connectors[pending.connector];
            const StreamDef* found = nullptr;
            for (const StreamDef& s : def_.streams)
                if (s.name == pending.stream) found = &s;
            if (!found)
                for (const StreamDef& s : def_.streams)
                    if (s.line_name == pending.stream) found = &s;
            if (!found) r_.Fail(pending.at, "no stream named '" + pending.stream + "'");
            connector.object_name = found->name;
            connector.class_id = found->type;
        }
    }

    Reader r_;
    ProjectDef def_;
    std::set<std::string> component_names_;
    std::vector<PendingStream> pending_;
};

}  // namespace

ProjectDef ParseProject(const std::string& text, const std::string& source) {
    YAML::Node document;
    if (!LoadOneDocument(text, source, "a project text holds one document", document))
        throw InputError(source, 0, "the text holds no project");
    try {
        return ProjectReader(source).Read(document);
    } catch (const YAML::Exception& e) {
        throw InputError(source, e.mark.line >= 0 ? e.mark.line + 1 : 0, e.msg);
    }
}

}  // namespace wb::project
