// The knowledge-base checker (kb_check.h). Rule lines and default ranges come checked by the
// engine's own parser (kb_rule_texts.h); the other text checks follow the engine's reading of
// each text: temperature limits as the limit filter reads them, equivalents one per line.
#include "kb_check.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <set>

#include "host/qv_odb.h"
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

const char* const kGrades[] = {"A", "B++", "B+", "B", "C++", "C+", "C", "D"};
const char* const kLimitSlots[] = {"MAX T", "MAX T -BS", "MAX T -JIS"};

// Every byte outside "!" to "~" is a blank to the engine.
bool IsBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < '!' || u > '~';
}

const char* SkipBlanks(const char* p) {
    while (*p && IsBlank(*p)) ++p;
    return *p ? p : nullptr;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A number as the C library's string-to-double reads it at p (white space skipped, C
// locale); false, with end = p, when no number starts there.
bool ReadNumber(const char* p, double& value, const char*& end) {
    const char* q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
    if (*q == '+' && q[1] != '-') ++q;
    const char* last = q;
    while (*last) ++last;
    auto [stop, ec] = std::from_chars(q, last, value);
    if (ec == std::errc::invalid_argument) {
        end = p;
        return false;
    }
    end = stop;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The lines of a text as the engine cuts them: at line feeds, no empty last line after a
// final line feed, an empty text none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct Object {
    std::string name;
    std::vector<std::string> slots;       // in stored order
    std::map<std::string, CqvSlot> values;  // by slot name
    std::map<std::string, std::string> texts;  // each slot as text

    const std::string* Text(const std::string& slot) const {
        auto it = texts.find(slot);
        return it == texts.end() ? nullptr : &it->second;
    }
    const CqvSlot* Value(const std::string& slot) const {
        auto it = values.find(slot);
        return it == values.end() ? nullptr : &it->second;
    }
};

struct Database {
    std::string name;
    std::string path;
    bool present = false;
    std::string problem;  // why a file that is there cannot be used
    std::vector<Object> objects;
    std::map<std::string, std::size_t> index;

    const Object* Find(const std::string& object) const {
        auto it = index.find(object);
        return it == index.end() ? nullptr : &objects[it->second];
    }
};

Database ReadDatabase(const std::string& dir, const std::string& name) {
    Database db;
    db.name = name;
    db.path = (fs::path(dir) / name).string();
    std::error_code ec;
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
            handle.GetValue(slot, text);
            object.texts.emplace(slot, text);
        }
        db.index.emplace(object.name, db.objects.size());
        db.objects.push_back(std::move(object));
    }
    return db;
}

// A value read with inheritance from an object of a database, or nothing.
bool InheritedText(const Database& db, const std::string& object, const char* slot,
                   std::string& text) {
    CqvGenericObject handle(0, db.path.c_str(), object.c_str(), 0, nullptr, 0);
    return handle.IsValid() && handle.GetValueWithInheritance(slot, text);
}

class Checker {
public:
    Checker(const std::string& dir, bool all, const YamlPositions* positions,
            const std::vector<KbFinding>& parsed)
        : dir_(dir), all_(all), positions_(positions), parsed_(parsed) {
        for (const char* name : {"DESCRIP", "MENUTEXT", "MATERIAL", "PXPROP", "PLATE", "APPLICA",
                                 "TUBEMATL", "CLADMATL", "DESIGN", "STD", "COST"})
            dbs_.emplace(name, ReadDatabase(dir, name));
    }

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
        return std::move(findings_);
    }

private:
    struct Mention {
        std::string database, object, slot;
        int line = 0;
        enum Kind { kPlate, kTube, kOther } kind = kOther;
    };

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
        if (!mentioned_.insert({material, static_cast<int>(kind)}).second) return;
        mentions_.push_back({material, Mention{database, object, slot, line, kind}});
    }

    void CheckPresence() {
        struct Need {
            const char* name;
            const char* why;
        };
        const Need needs[] = {
            {"DESCRIP", "a run stops at its set-up"},  {"MENUTEXT", "a run stops at its set-up"},
            {"MATERIAL", "a run stops at its set-up"}, {"PXPROP", "a run stops at its set-up"},
            {"PLATE", "a run stops at its set-up"},    {"APPLICA", "a run stops at its set-up"},
            {"TUBEMATL", "a run stops at its set-up"}, {"DESIGN", "a run stops at its set-up"},
            {"STD", "a run stops at its set-up"},
            {"CLADMATL", "cladding entries keep no material"},
            {"COST", "no candidate can be priced"},
        };
        for (const Need& need : needs) {
            const Database& db = Db(need.name);
            if (db.present) continue;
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
                continue;
            }
            for (const std::string& slot : object.slots) {
                if (slot == "type") continue;
                std::vector<std::string> lines = Lines(*object.Text(slot));
                if (lines.empty() || lines[0].empty()) continue;  // skipped by the run, as meant
                const std::string& cls = lines[0];
                if (cls.find("Allowance") != std::string::npos) continue;
                bool known = false;
                for (const char* name : {"Plate", "Tube", "Clad Plate", "Casting"})
                    known = known || EqualsNoCase(cls, name);
                if (!known)
                    Add(db.name, object.name, slot, 1,
                        "class " + Quoted(cls) +
                            " is none of Plate, Tube, Clad Plate, Casting and no \"Allowance\" "
                            "(the slot is stored without candidates)");
            }
        }
    }

    void CheckMenutext() {
        const Database& db = Db("MENUTEXT");
        if (db.present && !db.Find("Process equipment"))
            Add(db.name, "", "", 0,
                "no object \"Process equipment\" (every material selection gives nothing)");
    }

    void CheckMaterial() {
        const Database& db = Db("MATERIAL");
        if (!db.present) return;
        const Object* rates = db.Find("Corrosion Rates - Plate");
        if (!rates) {
            Add(db.name, "Corrosion Rates - Plate", "", 0, "missing: a run stops at its set-up");
        } else {
            for (const char* grade : kGrades) CheckRate(*rates, grade);
        }
        static const std::string kSuffix = " - Corrosion";
        for (const Object& object : db.objects) {
            if (object.name.size() < kSuffix.size() ||
                object.name.compare(object.name.size() - kSuffix.size(), kSuffix.size(),
                                    kSuffix) != 0)
                continue;
            // Default ranges and rule texts: what the engine's own parser reported.
            for (const KbFinding& finding : parsed_)
                if (finding.database == db.name && finding.object == object.name)
                    Add(finding.database, finding.object, finding.slot, finding.line,
                        finding.message);
            for (const std::string& slot : object.slots) {
                if (EqualsNoCase(slot, "Temperature") || EqualsNoCase(slot, "Concentration") ||
                    EqualsNoCase(slot, "Type"))
                    continue;
                Note(slot, Mention::kPlate, "MATERIAL", object.name, slot, 0);
            }
        }
        // Anything the parser reported on an object the loop above does not visit.
        for (const KbFinding& finding : parsed_) {
            bool visited = false;
            for (const Object& object : db.objects)
                visited = visited || (finding.object == object.name &&
                                      object.name.size() > kSuffix.size() &&
                                      object.name.compare(object.name.size() - kSuffix.size(),
                                                          kSuffix.size(), kSuffix) == 0);
            if (!visited)
                Add(finding.database, finding.object, finding.slot, finding.line, finding.message);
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
        std::size_t at = std::string::npos;
        for (std::size_t i = 0; i + 3 <= text->size(); ++i)
            if (Lower((*text)[i]) == 't' && Lower((*text)[i + 1]) == 'o' && (*text)[i + 2] == ' ') {
                at = i;
                break;
            }
        if (at == std::string::npos) {
            Add(db, rates.name, grade, 0,
                Quoted(*text) + " has no \"to \" before a rate: the grade gets no corrosion "
                                "allowance");
            return;
        }
        double value = 0;
        const char* end = nullptr;
        if (!ReadNumber(text->c_str() + at + 3, value, end))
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
            if (material.present && !material.Find(*chemical + " - Corrosion"))
                Add(db.name, object.name, "Representative Chemical", 0,
                    "MATERIAL has no corrosion object " + Quoted(*chemical + " - Corrosion"));
        }
    }

    void CheckPlate() {
        const Database& db = Db("PLATE");
        for (const Object& object : db.objects) {
            if (object.name == "Equivalent tube materials" ||
                object.name == "Equivalent casting materials") {
                const bool tube = object.name == "Equivalent tube materials";
                for (const std::string& slot : object.slots) {
                    const std::string& to = *object.Text(slot);
                    if (to.empty()) continue;
                    Note(to, tube ? Mention::kTube : Mention::kOther, db.name, object.name,
                            slot, 0);
                }
                continue;
            }
            const std::string* equivalents = object.Text("Equivalent plate materials");
            if (!equivalents) continue;
            std::vector<std::string> lines = Lines(*equivalents);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const int n = static_cast<int>(i + 1);
                if (lines[i].empty()) {
                    Add(db.name, object.name, "Equivalent plate materials", n,
                        "empty line: adds an empty candidate");
                    continue;
                }
                Note(lines[i], Mention::kPlate, db.name, object.name,
                        "Equivalent plate materials", n);
            }
        }
    }

    // Temperature limits: the text after the first "I" must hold "=" and a number, cut at "F".
    void CheckLimits(const Database& db) {
        for (const Object& object : db.objects)
            for (const char* slot : kLimitSlots)
                if (const std::string* text = object.Text(slot)) {
                    std::string why = LimitProblem(*text);
                    if (!why.empty())
                        Add(db.name, object.name, slot, 0,
                            "limit " + Quoted(*text) + " " + why + ": the material is removed");
                }
    }

    static std::string LimitProblem(const std::string& text) {
        std::size_t i = text.find_first_of("Ii");
        if (i == std::string::npos) return "has no \"I\"";
        const char* p = SkipBlanks(text.c_str() + i + 1);
        if (!p) return "ends after its first \"I\"";
        if (*p != '=') return "has no \"=\" after its first \"I\"";
        p = SkipBlanks(p + 1);
        if (!p) return "ends after \"=\"";
        std::string number(p);
        number = number.substr(0, number.find_first_of("Ff"));
        double value = 0;
        const char* end = nullptr;
        if (!ReadNumber(number.c_str(), value, end)) return "has no number after \"=\"";
        return {};
    }

    void CheckCladding() {
        const Database& db = Db("CLADMATL");
        if (!db.present) return;
        const Object* cladding = db.Find("Process Side Cladding Material");
        if (!cladding) {
            Add(db.name, "", "", 0,
                "no object \"Process Side Cladding Material\" (cladding entries keep every "
                "material)");
            return;
        }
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
            auto add = [&](const std::string& message) {
                Add(m.database, m.object, m.slot, m.line, message);
            };
            if (m.kind == Mention::kPlate && plate.present) {
                std::string limit;
                if (!plate.Find(material))
                    add("material " + Quoted(material) +
                        " has no PLATE object (a plate selection removes it)");
                else if (!InheritedText(plate, material, "MAX T", limit) || limit.empty())
                    add("material " + Quoted(material) +
                        " has no \"MAX T\" limit in PLATE (a plate selection removes it)");
            }
            if (m.kind == Mention::kTube && tube.present) {
                std::string limit;
                if (!tube.Find(material))
                    add("tube material " + Quoted(material) +
                        " has no TUBEMATL object (a tube selection removes it)");
                else if (!InheritedText(tube, material, "MAX T", limit) || limit.empty())
                    add("tube material " + Quoted(material) +
                        " has no \"MAX T\" limit in TUBEMATL (a tube selection removes it)");
            }
            if (!cost.present || priced.count(material)) continue;
            priced.insert(material);
            const Object* price = cost.Find(material);
            if (!price) {
                add("material " + Quoted(material) +
                    " has no COST object (a trial with it cannot be priced)");
                continue;
            }
            for (const char* slot : {"Cost per kg", "Density"}) {
                const CqvSlot* value = price->Value(slot);
                double number = 0;
                const char* end = nullptr;
                const bool ok = value && value->IsValid() &&
                                (value->IsNumber() ||
                                 (value->IsText() && value->Text() &&
                                  ReadNumber(value->Text(), number, end) && !SkipBlanks(end)));
                if (!ok) {
                    Add(cost.name, material, price->Value(slot) ? slot : "", 0,
                        std::string("no number \"") + slot +
                            "\" (a trial with this material cannot be priced)");
                    continue;
                }
                if (value->IsNumber()) number = value->Number();
                const std::string problem = std::string(slot) == "Density"
                                                ? wb::values::WarnedDensity(number)
                                                : wb::values::WarnedPrice(number);
                if (!problem.empty())
                    Add(cost.name, material, slot, 0, problem + " (no trial with it is priced)");
            }
        }
    }

    std::string dir_;
    bool all_;
    const YamlPositions* positions_;
    const std::vector<KbFinding>& parsed_;
    std::map<std::string, Database> dbs_;
    std::vector<KbFinding> findings_;
    std::vector<std::pair<std::string, Mention>> mentions_;
    std::set<std::pair<std::string, int>> mentioned_;
};

}  // namespace

std::vector<KbFinding> CheckKnowledgeBase(const std::string& db_dir, bool all_databases,
                                          const YamlPositions* positions,
                                          const std::vector<KbFinding>& parsed) {
    return Checker(db_dir, all_databases, positions, parsed).Run();
}

}  // namespace cli
