// The database and temperature-limit filter of the plate and tube classes: a material stays
// only when the class's database holds it and its limit text ("... I = <number> F", from the
// limit slot of the design code) is at least the process temperature.
#include <cstring>

#include "engine/selectors.h"
#include "engine/text_scan.h"
#include "host/qv_odb.h"
#include "platform/os.h"
#include "run/db_paths.h"

namespace {
bool IsOpen(const CqvODB& db) { return db.IsValid() && db.Exists(); }

// The number of a limit text, or false when the text has no "I", no "=" after it, or ends
// there. The number is what string-to-double reads from the text after "=", cut at its first
// "F" or "f" (no digits give 0).
bool ReadLimit(const std::string& text, double& limit) {
    const size_t i = text.find_first_of("Ii");
    if (i == std::string::npos) return false;
    const char* p = SkipBlanks(text.c_str() + i + 1);
    if (!p || *p != '=') return false;
    p = SkipBlanks(p + 1);
    if (!p) return false;
    const char* f = std::strpbrk(p, "Ff");
    const std::string number = f ? std::string(p, f) : std::string(p);
    limit = platform::StrToDouble(number.c_str(), nullptr);
    return true;
}
}  // namespace

int CPlate::ApplyLimits() { return FilterByDatabase(g_db_paths.plate.c_str()); }

int CPlate::FilterByDatabase(const char* path) {
    CqvODB db(0, path, 0);
    CqvODB applica(0, g_db_paths.applica.c_str(), 0);
    if (!IsOpen(db) || !IsOpen(applica)) return 1;
    CStrList names;
    db.GetObjects(names);
    if (names.IsEmpty()) return 1;
    for (GradeList& list : grade_lists_)
        if (list.size() > 1) FilterGradeList(db, names, list);
    return 1;
}

void CPlate::FilterGradeList(CqvODB& db, const CStrList& names, GradeList& list) {
    engine::TraceSink* sink = engine::GetTraceSink();
    if (sink) trace_grade_ = list.front();
    // Compacted in place: one pass, whatever the number of removals.
    size_t kept = 1;
    for (size_t i = 1; i < list.size(); ++i) {
        const bool member = names.IsMember(list[i].c_str()) != 0;
        const bool keep = member && CheckTemperatureLimit(db, list[i].c_str());
        if (sink && !member) {
            engine::LimitTrace t;
            t.database = db.DB();
            t.grade = list.front();
            t.material = list[i];
            t.temperature = request_->temperature;
            sink->Limit(t);
        }
        if (keep) {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.resize(kept);
}

int CPlate::CheckTemperatureLimit(CqvODB& db, const char* material) {
    engine::TraceSink* sink = engine::GetTraceSink();
    std::string text;
    CqvGenericObject object(0, db.DB(), material, 0, nullptr, 0);
    const bool open = object.IsValid() && object.Exists();
    if (open) object.GetValueWithInheritance(limit_slot_name_.c_str(), text, nullptr);
    double limit = 0;
    const bool readable = open && ReadLimit(text, limit);
    const bool kept = readable && limit >= request_->temperature;
    if (sink) {
        engine::LimitTrace t;
        t.database = db.DB();
        t.grade = trace_grade_;
        t.material = material;
        t.in_database = open;
        t.slot = limit_slot_name_;
        t.text = text;
        t.readable = readable;
        t.limit = limit;
        t.temperature = request_->temperature;
        t.kept = kept;
        sink->Limit(t);
    }
    return kept ? 1 : 0;
}
