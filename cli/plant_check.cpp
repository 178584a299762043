// The plant checks (plant_check.h). The project text is first read by the loader (which refuses
// what it cannot take), then walked again here with its line numbers; the knowledge base is read
// through the host's object-database layer, as a run reads it.
#include "plant_check.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "c_number.h"
#include "common.h"
#include "core/component_codes.h"
#include "core/database_paths.h"
#include "core/entry_line.h"
#include "core/process_rules.h"
#include "core/rule_text.h"
#include "core/selection_logic.h"
#include "host/qv_lists.h"
#include "host/qv_odb.h"
#include "nearest_name.h"
#include "tools/connection_causes.h"
#include "value_checks.h"
#include "workbench.h"
#include "yaml_document.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

std::string Q(const std::string& text) { return "\"" + text + "\""; }

// tolower needs a value in the range of unsigned char; a negative char, as UTF-8 bytes can be,
// would be undefined behaviour.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The knowledge base as a run reads it.
class Kb {
public:
    // Keeps just the folder. Each lookup opens the database again by its path and asks Has first,
    // so an unusable database gives an empty answer instead of being opened.
    explicit Kb(std::string dir) : dir_(std::move(dir)) {}
    std::string Path(const std::string& db) const { return (fs::path(dir_) / db).string(); }
    bool Has(const std::string& db) const { return wb::DatabaseProblem(Path(db)).empty(); }
    bool HasObject(const std::string& db, const std::string& object) const {
        if (!Has(db)) return false;
        CqvGenericObject handle(0, Path(db).c_str(), object.c_str(), 0, nullptr, 0);
        return handle.IsValid() && handle.Exists();
    }
    // False covers an unusable database, an invalid handle and a lookup that returns 0, so callers
    // cannot tell these apart.
    bool Text(const std::string& db, const std::string& object, const std::string& slot,
              std::string& text) const {
        if (!Has(db)) return false;
        CqvGenericObject handle(0, Path(db).c_str(), object.c_str(), 0, nullptr, 0);
        return handle.IsValid() && handle.GetValueWithInheritance(slot.c_str(), text) != 0;
    }
    // The side texts of the entries of a selection logic of DESCRIP, loaded as the run loads
    // them (its "type" followed); nothing when DESCRIP is there but has no such logic, an
    // empty list when there is no DESCRIP to judge by.
    std::optional<std::vector<std::string>> Sides(const std::string& logic) const {
        // CheckPlant relies on the two empty answers being different: nullopt becomes a finding,
        // while an empty list makes it pass over the port match.
        std::vector<std::string> sides;
        if (!Has("DESCRIP")) return sides;
        CStrList names, values;
        if (!core::LoadSelectionLogic(Path("DESCRIP").c_str(), names, values, logic.c_str()))
            return std::nullopt;
        for (int i = 0; i < values.GetLength(); ++i)
            sides.push_back(core::EntrySide(values.GetTextAt(i)));
        return sides;
    }
    // The slot names of an object (none when it cannot be opened).
    std::vector<std::string> Slots(const std::string& db, const std::string& object) const {
        std::vector<std::string> slots;
        if (!Has(db)) return slots;
        CqvGenericObject handle(0, Path(db).c_str(), object.c_str(), 0, nullptr, 0);
        if (!handle.IsValid() || !handle.Exists()) return slots;
        CStrList names;
        handle.GetSlots(names);
        for (int i = 0; i < names.GetLength(); ++i) slots.emplace_back(names.GetTextAt(i));
        return slots;
    }
    // The object names of a database (none when it cannot be opened).
    std::vector<std::string> Objects(const std::string& db) const {
        std::vector<std::string> objects;
        if (!Has(db)) return objects;
        CqvODB handle(0, Path(db).c_str(), 0);
        CStrList names;
        handle.GetObjects(names);
        for (int i = 0; i < names.GetLength(); ++i) objects.emplace_back(names.GetTextAt(i));
        return objects;
    }

private:
    std::string dir_;
};

// A slot's value as the loader stores it (the loader has refused every other form): a scalar
// is text, a sequence a list, a map a number with its units.
SlotValue LoadedValue(const YAML::Node& node) {
    SlotValue value;
    if (node.IsScalar()) {
        value.text = node.Scalar();
    } else if (node.IsSequence()) {
        value.kind = SlotValue::kList;
        for (const YAML::Node& item : node) value.list.push_back(item.Scalar());
    } else if (node.IsMap()) {
        value.kind = SlotValue::kNumber;
        if (node["number"]) wb::num::Parse(node["number"].Scalar(), value.number);
        if (node["units"]) value.units = node["units"].Scalar();
    }
    return value;
}

int Line(const YAML::Node& node) { return node.Mark().line >= 0 ? node.Mark().line + 1 : 0; }

// Collects the findings in the order the checks run. One instance serves the whole of CheckPlant,
// because priced_objects_ and known_fluids_ carry over from stream to stream. It holds the Kb by
// reference, so the Kb must outlive it.
class Checker {
public:
    Checker(std::string file, const Kb& kb) : file_(std::move(file)), kb_(kb) {}

    void Add(const YAML::Node& at, const std::string& component, const std::string& message) {
        int line = at ? Line(at) : 0;
        findings_.push_back(
            {line ? file_ + ":" + std::to_string(line) : file_, component, message});
    }

    // A stream or simulation-case object's values: the slots a run reads, and its fluid.
    void StreamValues(const YAML::Node& object, const std::string& what, bool own_values) {
        YAML::Node slots = object["slots"];
        // The order counts: below, known[0] is the temperature and known[1] the fluid. The list
        // also feeds the spelling hints.
        const std::vector<std::string> known{core::kStreamTemperatureSlot, core::kStreamFluidSlot};
        // These record that the slot is present, whatever its value, so a slot with a bad value is
        // not also reported as missing.
        bool has_temperature = false, has_fluid = false;
        if (slots && slots.IsMap())
            for (auto it = slots.begin(); it != slots.end(); ++it) {
                const std::string key = it->first.Scalar();
                if (key == known[0]) {
                    has_temperature = true;
                    const std::string warning =
                        wb::values::TemperatureWarning(LoadedValue(it->second));
                    if (!warning.empty()) Add(it->second, "", what + ": " + warning);
                } else if (key == known[1]) {
                    has_fluid = true;
                    Fluid(it->second, what);
                } else if (own_values) {
                    Add(it->first, "",
                        what + ": no selection reads the slot " + Q(key) +
                            DidYouMean(key, known));
                }
            }
        // Without own_values just the temperature and fluid that are present are judged; neither
        // an unread slot nor a missing one is reported.
        if (!own_values) return;
        if (!has_fluid)
            Add(object, "",
                what + " has no " + Q(core::kStreamFluidSlot) + ": a run takes it as water");
        if (!has_temperature)
            Add(object, "",
                what + " has no " + Q(core::kStreamTemperatureSlot) +
                    ": a run takes 0 F and passes it over");
    }

    void Fluid(const YAML::Node& value, const std::string& what) {
        if (!value.IsScalar()) return;
        // A fluid is graded in one of two ways: MATERIAL has its own corrosion object, or the
        // fluid's PXPROP object names a representative chemical that has one. So a fluid whose
        // "Representative Chemical" is Acid is judged by "Acid - Corrosion". A finding is added
        // just when both fail.
        const std::string fluid = core::NormaliseFluid(value.Scalar());
        if (!kb_.Has("MATERIAL")) return;
        if (kb_.HasObject("MATERIAL", fluid + core::kCorrosionSuffix))
            return Candidates(value, what, fluid + core::kCorrosionSuffix);
        std::string chemical;
        if (kb_.Text("PXPROP", fluid, "Representative Chemical", chemical) &&
            kb_.HasObject("MATERIAL", chemical + core::kCorrosionSuffix))
            return Candidates(value, what, chemical + core::kCorrosionSuffix);
        // Shows the normalised name just where it differs from the written one, since the missing
        // objects named in the message use the normalised form.
        std::string graded = fluid == value.Scalar() ? "" : " (graded as " + Q(fluid) + ")";
        const std::string hint = DidYouMean(value.Scalar(), KnownFluids());
        Add(value, "",
            what + ": no corrosion data for the fluid " + Q(value.Scalar()) + graded +
                ": MATERIAL has no " + Q(fluid + core::kCorrosionSuffix) +
                " and PXPROP has no object " + Q(fluid) + " naming one" +
                (hint.empty() ? "; check the spelling or add it to the knowledge base"
                              : hint + " (else add it to the knowledge base)"));
    }

    // The fluid names the knowledge base grades: PXPROP's objects, then the fluids of
    // MATERIAL's corrosion objects ("Acid" of "Acid - Corrosion"). Read once.
    const std::vector<std::string>& KnownFluids() {
        // The optional tells a list not read yet from one that was read and is empty, so an empty
        // result is not read again for each fluid.
        if (!known_fluids_) {
            known_fluids_ = kb_.Objects("PXPROP");
            for (const std::string& object : kb_.Objects("MATERIAL")) {
                std::string fluid = core::CorrosionObjectFluid(object);
                if (!fluid.empty()) known_fluids_->push_back(std::move(fluid));
            }
        }
        return *known_fluids_;
    }

    // The materials a corrosion object grades, each a candidate of a run: one the cost
    // evaluator cannot price is left out of the choice. Said once per corrosion object, at the
    // first stream that reaches it.
    void Candidates(const YAML::Node& at, const std::string& what, const std::string& object) {
        // COST is tested first, so an object is marked as seen just when its materials are about
        // to be priced. The second member of insert's result is false for an object already there,
        // which ends a repeated call.
        if (!kb_.Has("COST") || !priced_objects_.insert(object).second) return;
        for (const std::string& material : kb_.Slots("MATERIAL", object)) {
            if (core::IsReservedCorrosionSlot(material.c_str())) continue;
            const std::string why = wb::MaterialPriceProblem(kb_.Path("COST"), material);
            if (!why.empty())
                Add(at, "",
                    what + ": the candidate " + Q(material) + " of MATERIAL " + Q(object) +
                        " cannot be priced (" + why +
                        "), so a run leaves it out of the choice; add its price to COST");
        }
    }

    std::vector<PlantFinding> findings_;

private:
    std::set<std::string> priced_objects_;
    std::optional<std::vector<std::string>> known_fluids_;
    std::string file_;
    const Kb& kb_;
};

}  // namespace

std::vector<PlantFinding> CheckPlant(const std::string& project, const std::string& kb_dir,
                                     const std::vector<std::string>& components,
                                     const std::string& kb_shown) {
    // For the messages only: the databases are opened from kb_dir.
    const std::string kb_name = kb_shown.empty() ? kb_dir : kb_shown;
    const std::string text = ReadTextFile(project);
    // Must come before the walk: the code below takes names and slot keys with Scalar() without
    // testing their form, relying on the loader to have refused other shapes.
    wb::ProjectStore::CheckYaml(text, project);
    YAML::Node root;
    wb::LoadOneDocument(text, project, "a project text holds one document", root);
    Kb kb(kb_dir);
    Checker check(project, kb);

    // Criteria: the defaults a run takes in silence.
    const YAML::Node criteria = root["criteria"];
    // Filled with the objective first and the life second; the wording chosen below looks at the
    // size and the first entry.
    std::vector<std::string> defaults;
    const std::vector<std::string> read_criteria{core::kObjectiveCriterion, core::kLifeCriterion,
                                                 core::kCladdingCriterion};
    if (criteria && criteria.IsMap())
        for (auto it = criteria.begin(); it != criteria.end(); ++it) {
            const std::string key = it->first.Scalar();
            if (std::find(read_criteria.begin(), read_criteria.end(), key) == read_criteria.end())
                check.Add(it->first, "",
                          "no run reads the criterion " + Q(key) + DidYouMean(key, read_criteria));
            const std::string warning =
                wb::values::CriterionWarning(key, LoadedValue(it->second));
            if (!warning.empty()) check.Add(it->second, "", "criterion " + Q(key) + ": " + warning);
        }
    // The cladding criterion is known to the spelling check above, but its absence is not
    // reported; that is done just for the objective and the life.
    if (!criteria || !criteria[core::kObjectiveCriterion])
        defaults.push_back(std::string("objective ") + core::kDefaultObjective);
    if (!criteria || !criteria[core::kLifeCriterion])
        defaults.push_back("equipment life " + std::to_string(core::kDefaultLifeYears) + " years");
    if (!defaults.empty()) {
        std::string taken;
        for (const std::string& d : defaults) taken += (taken.empty() ? "" : " and ") + d;
        // Two entries in defaults name both criteria; a single one names the objective if it
        // starts with "objective", else the life. With just the life left out, defaults[0] starts
        // with "equipment life", so "Maximum Life of Equipment" is named.
        check.Add(criteria ? criteria : root, "",
                  std::string(criteria ? "the criteria leave out " : "no criteria: ") +
                      (defaults.size() == 2 || !criteria ? "the objective and the life" :
                       defaults[0].rfind("objective", 0) == 0 ? "\"Desired Objective\"" :
                       "\"Maximum Life of Equipment\"") +
                      "; a run takes " + taken);
    }
    // The names are joined by ", ", so a comma in the text means more than one and selects the
    // plural ending; a single name gives "its YAML file".
    std::string missing;
    for (const core::DatabaseCheck& database : core::kDatabaseChecks)
        if (!kb.Has(database.name))
            missing += (missing.empty() ? "" : ", ") + std::string(database.name);
    // Missing COST gets its own finding just when no database of kDatabaseChecks is missing,
    // because a run that stops at its set-up never comes to prices.
    if (!missing.empty())
        check.Add(YAML::Node(), "",
                  "the knowledge base " + kb_name + " has no usable " + missing +
                      ": a run stops at its set-up before selecting anything; add " +
                      (missing.find(',') == std::string::npos ? "its YAML file" : "their YAML files"));
    else if (!kb.Has("COST"))
        check.Add(YAML::Node(), "",
                  "the knowledge base " + kb_name +
                      " has no COST database: no candidate can be priced and no final "
                      "selection made; add COST.yaml");

    // Streams and the simulation case.
    std::map<std::string, YAML::Node> streams;  // name -> node
    // Streams named by a connector of any component, filled during the walk over the areas and
    // compared with streams at the end.
    std::set<std::string> connected;
    if (const YAML::Node list = root["streams"])
        for (const YAML::Node& stream : list) {
            const std::string name = stream["name"].Scalar();
            streams[name] = stream;
            // A type that is missing or does not read as an int counts as 0 and so as a stream
            // with its own values. For 3005 and 3205 StreamValues gets false and reports neither
            // missing nor unread slots.
            const int type = stream["type"] ? stream["type"].as<int>(0) : 0;
            check.StreamValues(stream, "stream " + Q(name), type != 3005 && type != 3205);
        }
    if (const YAML::Node sim = root["simulation_case"])
        if (const YAML::Node objects = sim["objects"])
            for (const YAML::Node& object : objects)
                check.StreamValues(object, "simulation object " + Q(object["name"].Scalar()),
                                   true);

    // Components.
    std::size_t count = 0;
    // Holds the name of every component, wanted or not, because the names asked for are checked
    // against it after the walk.
    std::vector<std::string> names;
    if (const YAML::Node areas = root["areas"])
        for (const YAML::Node& area : areas)
            if (const YAML::Node list = area["components"])
                for (const YAML::Node& component : list) {
                    ++count;
                    const std::string name = component["name"].Scalar();
                    names.push_back(name);
                    const bool wanted =
                        components.empty() ||
                        std::find(components.begin(), components.end(), name) != components.end();
                    const YAML::Node connectors = component["connectors"];
                    // Runs before the test of wanted: a stream that leads only to a component not
                    // asked for is still connected and must not be reported at the end. A
                    // component without connectors gives an empty node and no turn of the loop.
                    for (const YAML::Node& c : connectors ? connectors : YAML::Node())
                        if (c["stream"]) connected.insert(c["stream"].Scalar());
                    if (!wanted) continue;
                    // Ends the checks of this component: without connectors there is no port to
                    // match, so its selection logic is not looked up either.
                    if (!connectors || connectors.size() == 0) {
                        check.Add(component, name,
                                  "component " + Q(name) + " " + tools::kNoConnectors +
                                      " and no entry gets candidates; connect its streams");
                        continue;
                    }
                    const std::string category =
                        component["category"] ? component["category"].Scalar() : "";
                    const std::string item_type =
                        component["item_type"] ? component["item_type"].Scalar() : "";
                    // The name is made from the codes of both texts. A missing category or item
                    // type goes in as "", and the lookup in DESCRIP decides whether such a logic
                    // exists.
                    const std::string logic = core::SelectionLogicName(
                        core::CategoryCode(category), core::ItemTypeCode(item_type));
                    const std::optional<std::vector<std::string>> sides = kb.Sides(logic);
                    if (!sides) {
                        check.Add(component, name,
                                  "component " + Q(name) + ": DESCRIP has no selection logic " +
                                      Q(logic) + " (category " + Q(category) + ", item type " +
                                      Q(item_type) + "), so a run fails on it" +
                                      DidYouMean(logic, kb.Objects("DESCRIP")));
                        continue;
                    }
                    for (const YAML::Node& c : connectors) {
                        const std::string port =
                            c["port_function"] ? c["port_function"].Scalar() : "";
                        // Tested before the empty sides, so a missing port function is reported
                        // even when there is no DESCRIP.
                        if (port.empty()) {
                            check.Add(c, name,
                                      "component " + Q(name) + ": connector " +
                                          Q(c["name"].Scalar()) + " " + tools::kNoPortFunction +
                                          "; " + tools::kGivePortFunction);
                            continue;
                        }
                        // No sides, either for want of DESCRIP or because the logic has no
                        // entries, leaves nothing to compare the port with.
                        if (sides->empty()) continue;
                        bool counts = false, differs_in_case = false;
                        for (const std::string& side : *sides) {
                            counts = counts || core::PortCountsForSide(port, core::SideWord(side));
                            // Set when the port and a side hold the same word, shell or tube, once
                            // letter case is ignored, as port "shell in" and side "Shell" do. A
                            // pair that matches exactly sets it too, so it means something only
                            // after counts has stayed false.
                            differs_in_case =
                                differs_in_case ||
                                (Lower(side).find("shell") != std::string::npos &&
                                 Lower(port).find("shell") != std::string::npos) ||
                                (Lower(side).find("tube") != std::string::npos &&
                                 Lower(port).find("tube") != std::string::npos);
                        }
                        if (counts) continue;
                        std::string sides_text;
                        // Lists each side once. The search includes the quotes, so "Shell" is
                        // still added after "Shell Side": the quoted word does not occur in the
                        // longer one.
                        for (const std::string& side : *sides)
                            if (sides_text.find(Q(side)) == std::string::npos)
                                sides_text += (sides_text.empty() ? "" : ", ") + Q(side);
                        check.Add(c, name,
                                  "component " + Q(name) + ": the port function " + Q(port) +
                                      " of connector " + Q(c["name"].Scalar()) +
                                      " matches no side of its selection logic " + Q(logic) +
                                      " (" + sides_text + ")" +
                                      (differs_in_case
                                           ? "; the match is case-sensitive: write \"Shell\" or "
                                             "\"Tube\" with a capital"
                                           : ""));
                    }
                }
    // Needs the full list of names, so it can run only after the walk. A name not found ends the
    // check with an error, and the findings so far are not returned.
    for (const std::string& wanted : components)
        if (std::find(names.begin(), names.end(), wanted) == names.end()) {
            throw wb::InputError(project, 0, wb::ProjectStore::NoSuchComponent(wanted, names));
        }
    // Reached only with an empty components list when count is 0, since any name asked for would
    // have thrown above.
    if (count == 0)
        check.Add(root["areas"] ? root["areas"] : root, "",
                  "the plant has no components: there is nothing to select");
    // Goes by stream name in sorted order, as the map holds them, not by place in the file.
    for (const auto& [name, node] : streams)
        if (!connected.count(name))
            check.Add(node, "", "stream " + Q(name) + " is connected to nothing");
    return check.findings_;
}

std::string FindingLines(const std::vector<PlantFinding>& findings) {
    // One line for each finding; no findings give an empty text, so the result can be printed
    // without a test.
    std::string text;
    for (const PlantFinding& finding : findings) text += "matsel: " + finding.Text() + "\n";
    return text;
}

}  // namespace cli
