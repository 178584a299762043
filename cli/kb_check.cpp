// The knowledge-base checker (kb_check.h). Rule lines and default ranges are checked by
// kb_rule_check.h; the other text checks follow the engine's reading of each text:
// temperature limits as the limit filter reads them, equivalents one per line.
#include "kb_check.h"

#include <filesystem>
#include <map>
#include <set>

#include "c_number.h"
#include "core/c_locale.h"
#include "core/corrosion_rate.h"
#include "core/database_paths.h"
#include "core/entry_line.h"
#include "core/grade_scale.h"
#include "core/limit_text.h"
#include "core/plate_equivalents.h"
#include "core/rule_text.h"
#include "core/text.h"
#include "host/qv_odb.h"
#include "kb_rule_check.h"
#include "value_checks.h"
#include "workbench.h"
#include "yaml_positions.h"

namespace fs = std::filesystem;

namespace cli {

std::string KbFinding::Text() const {
    std::string text;
    if (!where.empty()) text += where + ": ";
    text += database;
    if (!object.empty()) text += " \"" + object + "\"";
    if (!slot.empty()) text += " slot \"" + slot + "\"";
    if (line > 0) text += " line " + std::to_string(line);
    return text + ": " + message;
}

namespace {

const char* const kCost = "COST";

// A whole text that the C locale's string-to-double reads as a number, blanks around it allowed.
bool IsNumberText(const char* text, double& value) {
    const char* end = nullptr;
    value = core::StrToDouble(text, &end);
    // With no number at the start, end stays at text. Anything but blanks after the number refuses
    // the text too, so " 12.5 " is a number and "12 USD" is not.
    return end != text && !core::SkipBlanks(end);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One object of a database copied into memory. The same slots are kept as typed values, which the
// price check needs to tell numbers from texts, and as texts for the other checks; slots keeps the
// stored order that the maps lose.
struct Object {
    std::string name;
    std::vector<std::string> slots;       // in stored order
    std::map<std::string, CqvSlot> values;  // by slot name
    std::map<std::string, std::string> texts;  // each slot as text

    // Null means the slot is not there, while a slot with nothing in it gives a pointer to an
    // empty string. The pointer leads into this object's map.
    const std::string* Text(const std::string& slot) const {
        auto it = texts.find(slot);
        return it == texts.end() ? nullptr : &it->second;
    }
    const CqvSlot* Value(const std::string& slot) const {
        auto it = values.find(slot);
        return it == values.end() ? nullptr : &it->second;
    }
};

// One database in one of three states: read (present), not there (not present, problem empty), or
// there but unusable (not present, problem filled). Only a read database has objects, so a check
// that merely loops over them needs no test of present.
struct Database {
    std::string name;
    std::string path;
    bool present = false;
    std::string problem;  // why a file that is there cannot be used
    std::vector<Object> objects;
    // Object name to its position in objects. Positions stay right while the vector grows and
    // moves its elements, where pointers would not.
    std::map<std::string, std::size_t> index;

    const Object* Find(const std::string& object) const {
        auto it = index.find(object);
        return it == index.end() ? nullptr : &objects[it->second];
    }
};

// Copies a whole database into memory, so that the checks can look up objects and slots in any
// order. Failure is told through present and problem, not by an exception from the file test.
Database ReadDatabase(const std::string& dir, const std::string& name) {
    Database db;
    db.name = name;
    db.path = (fs::path(dir) / name).string();
    std::error_code ec;
    // symlink_status does not follow a link, so a link that leads nowhere counts as there and goes
    // on to the open below instead of passing for a missing database.
    if (!fs::exists(fs::symlink_status(db.path, ec))) return db;
    CqvODB odb(0, db.path.c_str(), 0);
    if (!odb.IsValid() || !odb.Exists()) {
        db.problem = wb::DatabaseProblem(db.path);
        return db;
    }
    db.present = true;
    CStrList names;
    odb.GetObjects(names);
    for (int i = 0; i < names.GetLength(); ++i) {
        const char* object_name = names.GetTextAt(i);
        if (!object_name) continue;
        CqvGenericObject handle(0, db.path.c_str(), object_name, 0, nullptr, 0);
        if (!handle.IsValid()) continue;
        Object object;
        object.name = object_name;
        CStrList slots;
        handle.GetSlots(slots);
        for (int j = 0; j < slots.GetLength(); ++j) {
            const char* slot = slots.GetTextAt(j);
            if (!slot) continue;
            object.slots.emplace_back(slot);
            CqvSlot value(nullptr, 0);
            handle.GetValue(slot, value);
            object.values.emplace(slot, value);
            std::string text;
            // The slot is read a second time as text, whatever its type. Slots, values and texts
            // are filled together, so each name in slots also has an entry in texts.
            handle.GetValue(slot, text);
            object.texts.emplace(slot, text);
        }
        // Must come before the push_back: the size is then the position the object will get, and
        // its name has not yet been moved away. Should a name come twice, the index keeps the
        // first.
        db.index.emplace(object.name, db.objects.size());
        db.objects.push_back(std::move(object));
    }
    return db;
}

// A value read with inheritance from an object of a database, or nothing.
bool InheritedText(const Database& db, const std::string& object, const char* slot,
                   std::string& text) {
    // Goes back to the database file, because the texts held in Object were read by plain GetValue
    // and not by the inheriting read.
    CqvGenericObject handle(0, db.path.c_str(), object.c_str(), 0, nullptr, 0);
    return handle.IsValid() && handle.GetValueWithInheritance(slot, text);
}

// Loads the databases once, then runs the checks over them, gathering all findings in one list.
// Along the way Note collects the materials that may become candidates, and CheckCandidates judges
// them at the end.
class Checker {
public:
    // positions is kept as a bare pointer and may be null; when given, it must outlive the
    // checker.
    Checker(const std::string& dir, bool all, const YamlPositions* positions)
        : dir_(dir), all_(all), positions_(positions) {
        for (const core::DatabaseCheck& check : core::kDatabaseChecks)
            dbs_.emplace(check.name, ReadDatabase(dir, check.name));
        dbs_.emplace(core::kCladdingDatabase.name, ReadDatabase(dir, core::kCladdingDatabase.name));
        dbs_.emplace(kCost, ReadDatabase(dir, kCost));
    }

    // The order of the calls is the order of the findings. CheckCandidates has to come after
    // CheckMaterial, CheckPlate and CheckCladding, because it works through the mentions they
    // note; run earlier, it would pass over materials without a word.
    std::vector<KbFinding> Run() {
        if (all_) CheckPresence();
        CheckDescrip();
        CheckMenutext();
        CheckMaterial();
        CheckPxprop();
        CheckPlate();
        CheckLimits(Db("PLATE"));
        CheckLimits(Db("TUBEMATL"));
        CheckCladding();
        CheckCandidates();
        // The list is moved out, so a checker serves for one run.
        return std::move(findings_);
    }

private:
    // The place that first named a material, so that a finding about it points to the text that
    // brings it in. The kind picks the checks: kPlate needs a PLATE object, kTube a TUBEMATL
    // object, and kOther only a price.
    struct Mention {
        std::string database, object, slot;
        int line = 0;
        enum Kind { kPlate, kTube, kOther } kind = kOther;
    };

    // at throws for a name the constructor did not load, so a new check must have its database
    // loaded there. A database whose file is missing still has an entry, with present false.
    const Database& Db(const std::string& name) const { return dbs_.at(name); }

    void Add(const std::string& database, const std::string& object, const std::string& slot,
             int line, const std::string& message) {
        KbFinding finding;
        if (positions_) finding.where = positions_->Where(database, object, slot, line);
        finding.database = database;
        finding.object = object;
        finding.slot = slot;
        finding.line = line;
        finding.message = message;
        findings_.push_back(std::move(finding));
    }

    // Notes the first place that names material as a candidate of that kind.
    void Note(const std::string& material, Mention::Kind kind, const std::string& database,
              const std::string& object, const std::string& slot, int line) {
        if (material.empty()) return;
        // The key is material and kind together. A material named ten times as a plate is judged
        // once, at its first place; named as a tube as well, it is noted again, since that asks
        // for a different object.
        if (!mentioned_.insert({material, static_cast<int>(kind)}).second) return;
        mentions_.push_back({material, Mention{database, object, slot, line, kind}});
    }

    void CheckPresence() {
        // Every database the set-up checks stops a run when missing; the other two cost less.
        struct Need {
            const char* name;
            const char* why;
        };
        std::vector<Need> needs;
        for (const core::DatabaseCheck& check : core::kDatabaseChecks)
            needs.push_back({check.name, "a run stops at its set-up"});
        needs.push_back({core::kCladdingDatabase.name, "cladding entries keep no material"});
        needs.push_back({kCost, "no candidate can be priced"});
        for (const Need& need : needs) {
            const Database& db = Db(need.name);
            if (db.present) continue;
            // An absent COST reads "missing: no candidate can be priced"; one that cannot be
            // opened puts "cannot be used: " and its problem before the same reason.
            Add(need.name, "", "", 0,
                (db.problem.empty() ? std::string("missing: ")
                                    : "cannot be used: " + db.problem + ": ") +
                    need.why);
        }
    }

    // DESCRIP: a "type" names another object; every other entry's first line is a class.
    void CheckDescrip() {
        const Database& db = Db("DESCRIP");
        for (const Object& object : db.objects) {
            const std::string* type = object.Text("type");
            if (type && !type->empty()) {
                if (!db.Find(*type))
                    Add(db.name, object.name, "type", 0,
                        "names " + Quoted(*type) + ", which DESCRIP does not have");
                // An object with a type is done here, whether or not the type was found; its other
                // slots are not read as classes.
                continue;
            }
            for (const std::string& slot : object.slots) {
                if (slot == "type") continue;
                // Only the first line of the entry is judged, and an entry without one reads as an
                // empty class. Text cannot give null here, since the name comes from the object's
                // own slots.
                const std::string cls(core::EntryLine(*object.Text(slot), 0).value_or(""));
                if (cls.empty()) continue;  // skipped by the run, as meant
                // Allowance entries have no material class, so they must be let through before the
                // class code is asked for, or each would be reported.
                if (core::IsAllowanceEntry(cls)) continue;
                if (core::MaterialClassCode(cls.c_str()) < 0)
                    Add(db.name, object.name, slot, 1,
                        "class " + Quoted(cls) +
                            " is none of Plate, Tube, Clad Plate, Casting and no \"Allowance\" "
                            "(the slot is stored without candidates)");
            }
        }
    }

    void CheckMenutext() {
        const Database& db = Db("MENUTEXT");
        // Tests present first: a missing database is CheckPresence's finding and should not also
        // be reported as lacking this object.
        if (db.present && !db.Find("Process equipment"))
            Add(db.name, "", "", 0,
                "no object \"Process equipment\" (every material selection gives nothing)");
    }

    void CheckMaterial() {
        const Database& db = Db("MATERIAL");
        if (!db.present) return;
        const Object* rates = db.Find(core::kCorrosionRatesObject);
        if (!rates) {
            // One finding stands for the whole object, instead of one for each grade that could
            // not be looked up.
            Add(db.name, core::kCorrosionRatesObject, "", 0, "missing: a run stops at its set-up");
        } else {
            for (int g = 0; g < kGradeCount; ++g) CheckRate(*rates, kGradeScale[g]);
        }
        for (const Object& object : db.objects) {
            if (!core::IsCorrosionObjectName(object.name)) continue;
            // Findings of the rule check go through Add again, which fills in their place in the
            // YAML source.
            for (const KbFinding& finding : CheckCorrosionTexts(db.path, object.name))
                Add(finding.database, finding.object, finding.slot, finding.line,
                    finding.message);
            for (const std::string& slot : object.slots) {
                // Apart from the reserved ones, the slots of a corrosion object are named after
                // materials, so the slot name itself is noted as a plate candidate.
                if (core::IsReservedCorrosionSlot(slot.c_str())) continue;
                Note(slot, Mention::kPlate, "MATERIAL", object.name, slot, 0);
            }
        }
    }

    // The allowance of a grade is the number after the first "to " (any case) of its text.
    void CheckRate(const Object& rates, const char* grade) {
        const std::string* text = rates.Text(grade);
        const std::string db = "MATERIAL";
        if (!text || text->empty()) {
            Add(db, rates.name, grade, 0, "missing: the grade gets no corrosion allowance");
            return;
        }
        double rate = 0;
        bool number = false;
        // Two kinds of bad text are told apart. "2 to 5" gives 5; "2-5" fails here for want of "to
        // "; "2 to x" is read, but leaves number false and is reported below.
        if (!core::ReadCorrosionRate(*text, rate, &number)) {
            Add(db, rates.name, grade, 0,
                Quoted(*text) + " has no \"to \" before a rate: the grade gets no corrosion "
                                "allowance");
            return;
        }
        if (!number)
            Add(db, rates.name, grade, 0,
                Quoted(*text) + ": no number after \"to \" (the allowance reads as 0)");
    }

    void CheckPxprop() {
        const Database& db = Db("PXPROP");
        const Database& material = Db("MATERIAL");
        for (const Object& object : db.objects) {
            const std::string* chemical = object.Text("Representative Chemical");
            if (!chemical || chemical->empty()) {
                Add(db.name, object.name, "", 0, "no \"Representative Chemical\"");
                continue;
            }
            // The chemical is tied to MATERIAL by name alone, chemical plus suffix. Without
            // MATERIAL the test is left out, as every chemical would fail it.
            if (material.present && !material.Find(*chemical + core::kCorrosionSuffix))
                Add(db.name, object.name, "Representative Chemical", 0,
                    "MATERIAL has no corrosion object " + Quoted(*chemical + core::kCorrosionSuffix));
        }
    }

    void CheckPlate() {
        const Database& db = Db("PLATE");
        for (const Object& object : db.objects) {
            // The two equivalents objects are tables and not plates: each slot's whole text names
            // one material. The other objects are plates, whose equivalents stand one per line in
            // a single slot.
            if (object.name == core::kTubeEquivalentsObject ||
                object.name == core::kCastingEquivalentsObject) {
                const bool tube = object.name == core::kTubeEquivalentsObject;
                for (const std::string& slot : object.slots) {
                    const std::string& to = *object.Text(slot);
                    if (to.empty()) continue;
                    // Casting equivalents are noted as kOther, so only their price is checked
                    // later.
                    Note(to, tube ? Mention::kTube : Mention::kOther, db.name, object.name,
                            slot, 0);
                }
                continue;
            }
            const std::string* equivalents = object.Text(core::kEquivalentPlateSlot);
            if (!equivalents) continue;
            std::vector<std::string> lines = core::RuleTextLines(*equivalents);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const int n = static_cast<int>(i + 1);
                if (lines[i].empty()) {
                    Add(db.name, object.name, core::kEquivalentPlateSlot, n,
                        "empty line: adds an empty candidate");
                    continue;
                }
                Note(lines[i], Mention::kPlate, db.name, object.name, core::kEquivalentPlateSlot,
                     n);
            }
        }
    }

    // Temperature limits: the text after the first "I" must hold "=" and a number, cut at "F".
    void CheckLimits(const Database& db) {
        // In "TEMP HI = 800 F" the first "I" is the one in "HI", and the number after "=" is 800.
        // "TEMP MAX = 800 F" has no "I" and is reported as removing the material. A slot that is
        // not there is passed over here; CheckCandidates looks for the first limit slot of the
        // materials noted.
        for (const Object& object : db.objects)
            for (const char* slot : core::kLimitSlotNames)
                if (const std::string* text = object.Text(slot)) {
                    double limit = 0;
                    // Handled apart from the other readings because a number was read and the
                    // material stays. The finding therefore shows the limit taken instead of
                    // saying that the material is removed.
                    if (core::ReadLimitText(*text, limit) ==
                        core::LimitReading::kNumberThenText) {
                        Add(db.name, object.name, slot, 0,
                            "limit " + Quoted(*text) + " reads as " + wb::num::FormatG(limit) +
                                " F: the text between the number and \"F\" is not read (write "
                                "the limit in F as a plain number, as \"TEMP HI = 800 F\")");
                        continue;
                    }
                    std::string why = LimitProblem(*text);
                    if (!why.empty())
                        Add(db.name, object.name, slot, 0,
                            "limit " + Quoted(*text) + " " + why + ": the material is removed");
                }
    }

    // Gives the words that follow the quoted limit in the message, or an empty string when a
    // number was read. A new kind of reading needs its own case, since it would otherwise fall
    // through to the empty string and go unreported.
    static std::string LimitProblem(const std::string& text) {
        double limit = 0;
        switch (core::ReadLimitText(text, limit)) {
            case core::LimitReading::kRead:
            case core::LimitReading::kNumberThenText: return {};
            case core::LimitReading::kNoI: return "has no \"I\"";
            case core::LimitReading::kEndsAfterI: return "ends after its first \"I\"";
            case core::LimitReading::kNoEquals: return "has no \"=\" after its first \"I\"";
            case core::LimitReading::kEndsAfterEquals: return "ends after \"=\"";
            case core::LimitReading::kNoNumber: return "has no number after \"=\"";
        }
        return {};
    }

    void CheckCladding() {
        const Database& db = Db("CLADMATL");
        // Keeps a missing database from being reported a second time as one without its cladding
        // object.
        if (!db.present) return;
        const Object* cladding = db.Find("Process Side Cladding Material");
        if (!cladding) {
            Add(db.name, "", "", 0,
                "no object \"Process Side Cladding Material\" (cladding entries keep every "
                "material)");
            return;
        }
        // The slot names are the cladding materials. As kOther they need neither a PLATE nor a
        // TUBEMATL object, only a price.
        for (const std::string& slot : cladding->slots)
            Note(slot, Mention::kOther, db.name, cladding->name, slot, 0);
    }

    // Every material that can become a candidate: its own object where the class filters
    // need one, a limit for the default design code, and a price.
    void CheckCandidates() {
        const Database& plate = Db("PLATE");
        const Database& tube = Db("TUBEMATL");
        const Database& cost = Db("COST");
        std::set<std::string> priced;
        for (const auto& [material, m] : mentions_) {
            // Reports at the place that named the material, because the object it lacks has no
            // place of its own.
            auto add = [&](const std::string& message) {
                Add(m.database, m.object, m.slot, m.line, message);
            };
            // Without PLATE itself the test is skipped, or every plate material would be reported
            // for one missing file.
            if (m.kind == Mention::kPlate && plate.present) {
                std::string limit;
                if (!plate.Find(material))
                    add("material " + Quoted(material) +
                        " has no PLATE object (a plate selection removes it)");
                else if (!InheritedText(plate, material, core::kLimitSlotNames[0], limit) ||
                         limit.empty())
                    add("material " + Quoted(material) + " has no " +
                        Quoted(core::kLimitSlotNames[0]) +
                        " limit in PLATE (a plate selection removes it)");
            }
            // The same two tests as for plates, made against TUBEMATL; a material noted under both
            // kinds comes through the loop once for each.
            if (m.kind == Mention::kTube && tube.present) {
                std::string limit;
                if (!tube.Find(material))
                    add("tube material " + Quoted(material) +
                        " has no TUBEMATL object (a tube selection removes it)");
                else if (!InheritedText(tube, material, core::kLimitSlotNames[0], limit) ||
                         limit.empty())
                    add("tube material " + Quoted(material) + " has no " +
                        Quoted(core::kLimitSlotNames[0]) +
                        " limit in TUBEMATL (a tube selection removes it)");
            }
            // A material noted under several kinds has its price checked once. It is marked before
            // the outcome is known, so a missing COST object is also reported once. The continue
            // ends the turn of the loop, so a check unrelated to price belongs above this line.
            if (!cost.present || priced.count(material)) continue;
            priced.insert(material);
            const Object* price = cost.Find(material);
            if (!price) {
                add("material " + Quoted(material) +
                    " has no COST object (a trial with it cannot be priced)");
                continue;
            }
            // The two slots are judged separately, so a material lacking both gets two findings.
            for (const char* slot : {"Cost per kg", "Density"}) {
                const CqvSlot* value = price->Value(slot);
                double number = 0;
                // A price may be stored as a number or as a text that is wholly a number. For the
                // text " 7.85 " IsNumberText has already put 7.85 in number when this test
                // succeeds.
                const bool ok = value && value->IsValid() &&
                                (value->IsNumber() || (value->IsText() && value->Text() &&
                                                       IsNumberText(value->Text(), number)));
                if (!ok) {
                    // Names the slot only when it exists; otherwise the finding is for the COST
                    // object as a whole. Both this and the warning below are placed in COST, where
                    // the value is kept, and not at the mention.
                    Add(cost.name, material, price->Value(slot) ? slot : "", 0,
                        std::string("no number \"") + slot +
                            "\" (a trial with this material cannot be priced)");
                    continue;
                }
                // Only a stored number is fetched here; for a text, number already holds what
                // IsNumberText read and must not be overwritten.
                if (value->IsNumber()) number = value->Number();
                const std::string problem = std::string(slot) == "Density"
                                                ? wb::values::WarnedDensity(number)
                                                : wb::values::WarnedPrice(number);
                // An empty problem means that the value drew no warning.
                if (!problem.empty())
                    Add(cost.name, material, slot, 0, problem + " (no trial with it is priced)");
            }
        }
    }

    std::string dir_;
    bool all_;
    const YamlPositions* positions_;
    // By database name; filled in the constructor and only read afterwards, so pointers from Db
    // and Find hold throughout the run.
    std::map<std::string, Database> dbs_;
    std::vector<KbFinding> findings_;
    // In order of first naming, which is the order CheckCandidates reports in; mentioned_ beside
    // it only answers whether a pair was noted before.
    std::vector<std::pair<std::string, Mention>> mentions_;
    std::set<std::pair<std::string, int>> mentioned_;
};

}  // namespace

std::vector<KbFinding> CheckKnowledgeBase(const std::string& db_dir, bool all_databases,
                                          const YamlPositions* positions) {
    // Each call reads the databases afresh, so the findings show the files as they are at that
    // moment.
    return Checker(db_dir, all_databases, positions).Run();
}

}  // namespace cli
