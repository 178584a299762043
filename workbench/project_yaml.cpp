// Reading the project's YAML text form as a stream (see project_yaml.h).
#include "project_yaml.h"

#include <charconv>
#include <set>
#include <unordered_set>
#include <utility>

#include "c_number.h"
#include "name_text.h"
#include "unit_table.h"
#include "value_checks.h"
#include "workbench.h"
#include "yaml_stream.h"

namespace wb::project {

namespace {

using yamls::Tree;

struct Entry {
    std::string key;
    Tree* key_node;
    Tree* value;
};

// The checks of one node built whole; each refuses with InputError at the node's line.
class Checks {
public:
    explicit Checks(std::string source) : source_(std::move(source)) {}

    const std::string& Source() const { return source_; }

    [[noreturn]] void Fail(const Tree& at, const std::string& reason) const {
        Fail(at.line, reason);
    }
    [[noreturn]] void Fail(int line, const std::string& reason) const {
        throw InputError(source_, line, reason);
    }

    // One key of a map of what: a text, one of allowed (when allowed is given), not in seen
    // (which takes it). Gives the key.
    std::string Key(const Tree& key, const std::string& what,
                    const std::vector<std::string>* allowed, std::set<std::string>& seen) const {
        if (key.kind != Tree::kScalar) Fail(key, "a key in " + what + " must be a text");
        if (allowed) {
            bool known = false;
            for (const std::string& name : *allowed) known = known || name == key.text;
            if (!known) Fail(key, "unknown key '" + key.text + "' in " + what);
        }
        if (!seen.insert(key.text).second) Fail(key, "'" + key.text + "' given twice in " + what);
        return key.text;
    }

    // The entries of a map, in document order; every key checked as Key does.
    std::vector<Entry> Map(Tree& node, const std::string& what,
                           const std::vector<std::string>* allowed) const {
        if (node.kind != Tree::kMap) Fail(node, what + " must be a map");
        std::vector<Entry> entries;
        std::set<std::string> seen;
        for (std::size_t i = 0; i + 1 < node.items.size(); i += 2) {
            std::string key = Key(node.items[i], what, allowed, seen);
            entries.push_back({std::move(key), &node.items[i], &node.items[i + 1]});
        }
        return entries;
    }

    std::vector<Entry> Map(Tree& node, const std::string& what,
                           const std::vector<std::string>& allowed) const {
        return Map(node, what, &allowed);
    }

    std::string Text(const Tree& node, const std::string& what) const {
        if (node.kind != Tree::kScalar) Fail(node, what + " must be a text");
        return node.text;
    }

    std::string Name(const Tree& node, const std::string& what) const {
        std::string name = Text(node, what);
        if (name.empty()) Fail(node, what + " must not be empty");
        PlainName(node, name, what);
        return name;
    }

    // Names hold no control characters (name_text.h).
    void PlainName(const Tree& node, const std::string& name, const std::string& what) const {
        std::string bad = ControlCharacterIn(name);
        if (!bad.empty()) Fail(node, what + " holds " + bad + "; a name must be plain text");
    }

    int Integer(const Tree& node, const std::string& what) const {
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
    void NoNul(const Tree& node, const std::string& text, const std::string& what) const {
        const std::size_t nul = text.find('\0');
        if (nul != std::string::npos)
            Fail(node, what + " holds a NUL byte (U+0000) at byte " + std::to_string(nul + 1) +
                           ", where the module would end the text: remove it");
    }

    SlotValue Value(Tree& node, const std::string& what) const {
        SlotValue value;
        if (node.kind == Tree::kScalar) {
            value.kind = SlotValue::kText;
            value.text = node.text;
        } else if (node.kind == Tree::kSequence) {
            value.kind = SlotValue::kList;
            for (const Tree& item : node.items) {
                if (item.kind != Tree::kScalar)
                    Fail(item, "an entry of the list " + what + " must be a text");
                value.list.push_back(item.text);
            }
        } else if (node.kind == Tree::kMap) {
            static const std::vector<std::string> keys{"number", "units"};
            value.kind = SlotValue::kNumber;
            bool have_number = false;
            for (const Entry& entry : Map(node, what, keys)) {
                if (entry.key == "units") {
                    value.units = Text(*entry.value, "the units of " + what);
                    if (!value.units.empty() && !wb::units::Find(value.units))
                        Fail(*entry.value, "the units '" + value.units + "' of " + what +
                                               " are not known to the workbench; write one of " +
                                               wb::units::Names());
                } else {
                    std::string text = Text(*entry.value, "the number of " + what);
                    if (!wb::num::Parse(text, value.number))
                        Fail(*entry.value,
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
    SlotList Slots(Tree& node, const std::string& what, ValueCheck check = nullptr) const {
        SlotList slots;
        if (node.kind == Tree::kNull) return slots;
        for (const Entry& entry : Map(node, what, nullptr)) {
            PlainName(*entry.key_node, entry.key, "a slot name in " + what);
            slots.emplace_back(entry.key, Value(*entry.value, "'" + entry.key + "'"));
            const std::string place = what + ", '" + entry.key + "'";
            const SlotValue& value = slots.back().second;
            if (value.kind == SlotValue::kText) NoNul(*entry.value, value.text, place);
            for (std::size_t i = 0; i < value.list.size(); ++i)
                NoNul(entry.value->items[i], value.list[i],
                      place + ", entry " + std::to_string(i + 1));
            if (!check) continue;
            const std::string problem = check(entry.key, slots.back().second);
            if (!problem.empty()) Fail(*entry.value, what + ", '" + entry.key + "': " + problem);
        }
        return slots;
    }

    // A list given whole; nothing (a bare key) is an empty list.
    Tree& Sequence(Tree& node, const std::string& what) const {
        if (node.kind != Tree::kSequence && node.kind != Tree::kNull)
            Fail(node, what + " must be a list");
        return node;
    }

    // The required key's value; fails at the map's line when it is missing.
    Tree& Required(const std::vector<Entry>& entries, const char* key, const Tree& map,
                   const std::string& what) const {
        for (const Entry& entry : entries)
            if (entry.key == key) return *entry.value;
        Fail(map, what + " needs '" + key + "'");
    }

private:
    std::string source_;
};

// The first refusal of one rank (see ProjectLoader).
using Refusal = std::optional<InputError>;

void Keep(Refusal& kept, const InputError& e) {
    if (!kept) kept = e;
}

// Runs check, keeping its refusal in kept (unless one is kept there already).
template <typename Check>
bool Try(Refusal& kept, Check&& check) {
    try {
        check();
        return true;
    } catch (const InputError& e) {
        Keep(kept, e);
        return false;
    }
}

// The document's events made into checked parts for the sink. The root mapping, the lists
// 'streams' and 'areas', each area and its 'components', the simulation case and its
// 'objects' come in parts; a stream, an object, a component and every other value whole.
// Refusals are kept by rank and given at the end (Finish), in the order a reader of the whole
// document gives them: the project's keys; 'project' missing; its name; the first refusal of
// its parts in the text's order (an area's or the simulation case's own keys and name before
// what is inside it); the connectors' streams.
class ProjectLoader : public yamls::Loader {
public:
    ProjectLoader(const std::string& source, ProjectSink& sink, const StreamIndex* known)
        : c_(source), sink_(sink), known_(known) {}

    bool Streams(int depth, Tree::Kind kind, int line) override {
        if (depth == 0) {
            root_line_ = line;
            return kind == Tree::kMap;
        }
        if (depth == 1) {
            const bool list = kind == Tree::kSequence;
            if ((next_ == kStreams && list) || (next_ == kAreas && list)) {
                in_ = next_;
                return true;
            }
            if (next_ == kSimCase && kind == Tree::kMap) {
                in_ = kSimCase;
                sim_ = Part();
                sim_.line = line;
                return true;
            }
            return false;
        }
        if (depth == 2 && in_ == kAreas && kind == Tree::kMap) {
            area_open_ = true;
            area_ = Part();
            area_.line = line;
            return true;
        }
        if (depth == 2 && in_ == kSimCase && sim_.next == kList && kind == Tree::kSequence)
            sim_.in_list = true;
        else if (depth == 3 && area_open_ && area_.next == kList && kind == Tree::kSequence)
            area_.in_list = true;
        else
            return false;
        return true;
    }

    void Key(int depth, Tree&& key) override {
        if (depth == 1) {
            RootKey(key);
        } else if (depth == 2 && in_ == kSimCase) {
            static const std::vector<std::string> keys{"name", "objects"};
            PartKey(sim_, key, "'simulation_case'", keys, "objects");
        } else if (depth == 3 && area_open_) {
            static const std::vector<std::string> keys{"name", "components"};
            PartKey(area_, key, "an area", keys, "components");
        }
    }

    void Node(int depth, Tree&& node) override {
        if (depth == 0) {
            Keep(root_error_,
                 InputError(c_.Source(), node.line, "a project must be a map starting with 'project'"));
        } else if (depth == 1) {
            RootValue(node);
        } else if (depth == 2 && in_ == kStreams) {
            Check([&] { Stream(node); });
        } else if (depth == 2 && in_ == kAreas) {
            // An area that is not a mapping.
            Check([&] { c_.Map(node, "an area", nullptr); });
        } else if (depth == 2 && in_ == kSimCase) {
            PartValue(sim_, node, "the simulation case's name", "'objects'");
        } else if (depth == 3 && sim_.in_list) {
            if (!Failed()) Try(sim_.inner, [&] { SimObject(node); });
        } else if (depth == 3 && area_open_) {
            PartValue(area_, node, "an area's name", "'components'");
        } else if (depth == 4 && area_.in_list) {
            if (!Failed()) Try(area_.inner, [&] { Component(node); });
        }
    }

    void Close(int depth) override {
        if (depth == 1) {
            if (in_ == kSimCase) EndSimCase();
            in_ = kNone;
        } else if (depth == 2 && in_ == kAreas) {
            EndArea();
        } else if (depth == 2 && in_ == kSimCase) {
            sim_.in_list = false;
        } else if (depth == 3 && area_open_) {
            area_.in_list = false;
        }
    }

    // After the reading: throws the first refusal, or gives the streams.
    StreamIndex Finish(bool document) {
        if (!document) throw InputError(c_.Source(), 0, "the text holds no project");
        if (root_error_) throw *root_error_;
        if (!has_project_) c_.Fail(root_line_, "the project needs 'project'");
        if (name_error_) throw *name_error_;
        if (entry_error_) throw *entry_error_;
        for (const auto& [stream, line] : unresolved_)
            if (!streams_.count(stream)) c_.Fail(line, "no stream named '" + stream + "'");
        return std::move(streams_);
    }

private:
    // What the value after a key is.
    enum Value { kNone, kIgnore, kProject, kUnitSystem, kCriteria, kConfig, kStreams, kSimCase,
                 kAreas, kName, kList };

    // The simulation case or an area: a mapping with a name and a list, read in parts. Its
    // refusals by rank, in the order they are given: its keys, its name missing, its name,
    // what lies in its list (or the list not being one).
    struct Part {
        int line = 0;
        Value next = kNone;
        bool in_list = false;
        bool has_name = false;
        std::string name;
        std::set<std::string> seen;
        Refusal keys, name_error, inner;
    };

    bool Failed() const {
        return root_error_ || name_error_ || entry_error_ || sim_.keys || sim_.name_error ||
               sim_.inner || area_.keys || area_.name_error || area_.inner;
    }

    // Runs the check of a part of the project unless a refusal is known already.
    template <typename Run>
    void Check(Run&& check) {
        if (!Failed()) Try(entry_error_, check);
    }

    void RootKey(const Tree& key) {
        static const std::vector<std::string> keys{
            "project", "unit_system", "criteria", "config", "streams", "simulation_case", "areas"};
        next_ = kIgnore;
        std::string name;
        if (!Try(root_error_, [&] { name = c_.Key(key, "the project", &keys, root_keys_); }))
            return;
        static const std::pair<const char*, Value> kValues[] = {
            {"project", kProject}, {"unit_system", kUnitSystem}, {"criteria", kCriteria},
            {"config", kConfig},   {"streams", kStreams},        {"simulation_case", kSimCase},
            {"areas", kAreas}};
        for (const auto& [text, value] : kValues)
            if (name == text) next_ = value;
        if (next_ == kProject) has_project_ = true;
    }

    void RootValue(Tree& node) {
        const Value value = next_;
        next_ = kNone;
        switch (value) {
            case kProject: {
                std::string name;
                if (Try(name_error_, [&] { name = c_.Name(node, "'project'"); }) && !Failed())
                    sink_.Project(name);
                break;
            }
            case kUnitSystem:
                Check([&] { sink_.UnitSystem(c_.Integer(node, "'unit_system'")); });
                break;
            case kCriteria:
                Check([&] {
                    sink_.Criteria(c_.Slots(node, "'criteria'", values::CriterionProblem));
                });
                break;
            case kConfig:
                Check([&] { sink_.Config(c_.Slots(node, "'config'")); });
                break;
            case kStreams:
                Check([&] { c_.Sequence(node, "'streams'"); });
                break;
            case kAreas:
                Check([&] { c_.Sequence(node, "'areas'"); });
                break;
            case kSimCase:
                // Not a mapping: refused as one.
                Check([&] { c_.Map(node, "'simulation_case'", nullptr); });
                break;
            default:
                break;
        }
    }

    void PartKey(Part& part, const Tree& key, const std::string& what,
                 const std::vector<std::string>& keys, const char* list) {
        part.next = kIgnore;
        std::string name;
        if (!Try(part.keys, [&] { name = c_.Key(key, what, &keys, part.seen); })) return;
        if (name == "name") {
            part.next = kName;
            part.has_name = true;
        } else if (name == list) {
            part.next = kList;
        }
    }

    void PartValue(Part& part, Tree& node, const std::string& name_what,
                   const std::string& list_what) {
        const Value value = part.next;
        part.next = kNone;
        if (value == kName)
            Try(part.name_error, [&] { part.name = c_.Name(node, name_what); });
        else if (value == kList && !Failed())
            Try(part.inner, [&] { c_.Sequence(node, list_what); });
    }

    // The refusal of a part once it is read, by rank (see Part); what (for a missing name)
    // names it, twice tells whether its name is taken already.
    Refusal PartRefusal(const Part& part, const std::string& what, const std::string& twice) {
        if (part.keys) return part.keys;
        if (!part.has_name) return InputError(c_.Source(), part.line, what + " needs 'name'");
        if (part.name_error) return part.name_error;
        if (!twice.empty()) return InputError(c_.Source(), part.line, twice);
        return part.inner;
    }

    void EndSimCase() {
        if (entry_error_) return;
        entry_error_ = PartRefusal(sim_, "'simulation_case'", "");
        if (!Failed()) sink_.SimCaseEnd(sim_.name);
    }

    void EndArea() {
        area_open_ = false;
        if (!entry_error_) {
            const bool twice = area_.has_name && !area_.name_error && !area_.keys &&
                               !area_names_.insert(area_.name).second;
            entry_error_ =
                PartRefusal(area_, "an area", twice ? "area " + area_.name + " is given twice" : "");
            if (!Failed()) sink_.AreaEnd(area_.name);
        }
        area_ = Part();
    }

    void Stream(Tree& item) {
        static const std::vector<std::string> keys{"name", "type", "line_name", "slots"};
        std::vector<Entry> entries = c_.Map(item, "a stream", keys);
        StreamDef stream;
        stream.name = c_.Name(c_.Required(entries, "name", item, "a stream"), "a stream's name");
        const Tree& type = c_.Required(entries, "type", item, "stream " + stream.name);
        stream.type = c_.Integer(type, "the type of stream " + stream.name);
        if (!IsStreamType(stream.type))
            c_.Fail(type, "the type of stream " + stream.name + " must be 3005, 3105, 3205 or 3305");
        stream.line_name = stream.name;
        for (const Entry& entry : entries) {
            if (entry.key == "line_name") {
                stream.line_name = c_.Name(*entry.value, "the line name of " + stream.name);
            } else if (entry.key == "slots") {
                if (!StreamHasOwnValues(stream.type))
                    c_.Fail(*entry.key_node,
                            "stream " + stream.name + " of type " + std::to_string(stream.type) +
                                " carries no values of its own: give them to the simulation"
                                " case object of the same name");
                stream.slots = c_.Slots(*entry.value, "the slots of stream " + stream.name,
                                        values::StreamValueProblem);
            }
        }
        // Streams are opened by name or line name: each must lead to one stream.
        for (const std::string& id : {stream.name, stream.line_name}) {
            auto taken = streams_.find(id);
            if (taken == streams_.end()) continue;
            if (taken->second.name == stream.name)
                c_.Fail(item, "stream " + stream.name + " is given twice");
            c_.Fail(item, "'" + id + "' already names stream " + taken->second.name);
        }
        streams_.emplace(stream.name, StreamEnd{stream.name, stream.type});
        streams_.emplace(stream.line_name, StreamEnd{stream.name, stream.type});
        sink_.Stream(std::move(stream));
    }

    void SimObject(Tree& item) {
        static const std::vector<std::string> keys{"name", "class", "slots"};
        std::vector<Entry> fields = c_.Map(item, "a simulation case object", keys);
        SimObjectDef object;
        object.name = c_.Name(c_.Required(fields, "name", item, "a simulation case object"),
                              "a simulation case object's name");
        const Tree& cls = c_.Required(fields, "class", item, "object " + object.name);
        object.class_code = c_.Integer(cls, "the class of " + object.name);
        if (object.class_code != kClassSimStream && object.class_code != kClassSimUnit)
            c_.Fail(cls, "the class of " + object.name + " must be 705 or 905");
        for (const Entry& field : fields)
            if (field.key == "slots")
                object.slots = c_.Slots(*field.value, "the slots of " + object.name,
                                        values::StreamValueProblem);
        if (!sim_objects_.emplace(object.class_code, object.name).second)
            c_.Fail(item, "simulation case object " + object.name + " is given twice");
        sink_.SimObject(sim_.name, std::move(object));
    }

    void Component(Tree& node) {
        static const std::vector<std::string> keys{"name",  "category",    "item_type",
                                                   "slots", "description", "connectors"};
        std::vector<Entry> entries = c_.Map(node, "a component", keys);
        ComponentDef component;
        component.name =
            c_.Name(c_.Required(entries, "name", node, "a component"), "a component's name");
        // Components are found by name in any area, so a name is taken once per project.
        if (!component_names_.insert(component.name).second)
            c_.Fail(node, "component " + component.name + " is given twice");
        const std::string of = " of " + component.name;
        for (const Entry& entry : entries) {
            if (entry.key == "category")
                component.category = c_.Text(*entry.value, "the category" + of);
            else if (entry.key == "item_type")
                component.item_type = c_.Text(*entry.value, "the item type" + of);
            else if (entry.key == "slots")
                component.slots = c_.Slots(*entry.value, "the slots" + of);
            else if (entry.key == "description")
                component.description = c_.Slots(*entry.value, "the description" + of);
        }
        for (const Entry& entry : entries)
            if (entry.key == "connectors")
                for (Tree& item : c_.Sequence(*entry.value, "'connectors'" + of).items)
                    Connector(item, component);
        sink_.Component(area_.name, std::move(component));
    }

    void Connector(Tree& node, ComponentDef& component) {
        static const std::vector<std::string> keys{"name", "port_function", "stream", "object",
                                                   "class"};
        const std::string of = " of " + component.name;
        std::vector<Entry> entries = c_.Map(node, "a connector" + of, keys);
        ConnectorRow connector;
        connector.name = c_.Name(c_.Required(entries, "name", node, "a connector" + of),
                                 "a connector's name");
        for (const ConnectorRow& other : component.connectors)
            if (other.name == connector.name)
                c_.Fail(node, "connector " + connector.name + of + " is given twice");
        const Tree* stream = nullptr;
        const Tree* object = nullptr;
        const Tree* cls = nullptr;
        for (const Entry& entry : entries) {
            if (entry.key == "port_function")
                connector.port_function =
                    c_.Text(*entry.value, "the port function of " + connector.name);
            else if (entry.key == "stream")
                stream = entry.value;
            else if (entry.key == "object")
                object = entry.value;
            else if (entry.key == "class")
                cls = entry.value;
        }
        const std::string what = "connector " + connector.name + of;
        if (stream && (object || cls))
            c_.Fail(node, what + " names 'stream' and 'object' or 'class': give one far end");
        if (!stream && !object) c_.Fail(node, what + " needs 'stream' or 'object' with 'class'");
        if (object && !cls) c_.Fail(node, what + " needs 'class' with 'object'");
        if (cls && !object) c_.Fail(node, what + " needs 'object' with 'class'");
        if (stream) {
            // The connector takes the stream's object name and type; a stream not known yet
            // is looked for once the whole text is read.
            const std::string name = c_.Name(*stream, "the stream of " + what);
            const StreamIndex& index = known_ ? *known_ : streams_;
            auto found = index.find(name);
            if (found != index.end()) {
                connector.object_name = found->second.name;
                connector.class_id = found->second.type;
            }
            if (!streams_.count(name)) unresolved_.emplace_back(name, stream->line);
        } else {
            connector.object_name = c_.Name(*object, "the object of " + what);
            connector.class_id = c_.Integer(*cls, "the class of " + what);
        }
        component.connectors.push_back(std::move(connector));
    }

    Checks c_;
    ProjectSink& sink_;
    const StreamIndex* known_;

    int root_line_ = 0;
    std::set<std::string> root_keys_;
    bool has_project_ = false;
    Value next_ = kNone;  // what the next value under the root is
    Value in_ = kNone;    // the list or mapping under the root being read in parts
    Refusal root_error_, name_error_, entry_error_;

    Part sim_;
    std::set<std::pair<int, std::string>> sim_objects_;
    bool area_open_ = false;
    Part area_;
    std::unordered_set<std::string> area_names_;
    std::unordered_set<std::string> component_names_;
    StreamIndex streams_;
    std::vector<std::pair<std::string, int>> unresolved_;  // streams not known when named
};

}  // namespace

StreamIndex ReadProject(std::istream& in, const std::string& source, ProjectSink& sink,
                        const StreamIndex* known_streams) {
    ProjectLoader loader(source, sink, known_streams);
    const bool document =
        yamls::ReadOneDocument(in, source, "a project text holds one document", loader,
                               yamls::Parser::kYamlCpp);
    // A read that failed part-way looks like the end of the text to the parser.
    if (in.bad()) throw InputError(source, 0, "cannot read the file");
    return loader.Finish(document);
}

}  // namespace wb::project
