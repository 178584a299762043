// The database and temperature-limit filter of the plate and tube classes: a material stays
// only when the class's database holds it and its limit text ("... I = <number> F", from the
// limit slot of the design code) is at least the process temperature.
#include "engine/selectors.h"
#include "core/limit_text.h"
#include "host/qv_odb.h"

namespace {
bool IsOpen(const CqvODB& db) { return db.IsValid() && db.Exists(); }

}  // namespace

int CPlate::ApplyLimits() { return FilterByDatabase(request_->databases.plate.c_str()); }

int CPlate::FilterByDatabase(const char* path) {
    CqvODB db(0, path, 0);
    CqvODB applica(0, request_->databases.applica.c_str(), 0);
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
    engine::KeepEntries(list, [&](const std::string& entry) {
        const bool member = names.IsMember(entry.c_str()) != 0;
        const bool keep = member && CheckTemperatureLimit(db, entry.c_str());
        if (sink && !member) {
            engine::LimitTrace t;
            t.database = db.DB();
            t.grade = list.front();
            t.material = entry;
            t.temperature = request_->temperature;
            sink->Limit(t);
        }
        return keep;
    });
}

int CPlate::CheckTemperatureLimit(CqvODB& db, const char* material) {
    engine::TraceSink* sink = engine::GetTraceSink();
    std::string text;
    CqvGenericObject object(0, db.DB(), material, 0, nullptr, 0);
    const bool open = object.IsValid() && object.Exists();
    if (open) object.GetValueWithInheritance(limit_slot_name_.c_str(), text, nullptr);
    double limit = 0;
    const bool readable = open && core::HasLimit(core::ReadLimitText(text, limit));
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
