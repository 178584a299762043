// The corrosion knowledge lookup: finds the fluid's corrosion object in MATERIAL (directly or
// through PXPROP's representative chemical), reads its default ranges and sweeps the rule texts
// of its material slots, relaxing the tolerances until a line matches.
#include "engine/selectors.h"
#include "core/rule_text.h"
#include "host/qv_odb.h"


namespace {
constexpr double kConfidenceFloor = 0.4;
using core::kCorrosionSuffix;

bool IsOpen(const CqvGenericObject& object) { return object.IsValid() && object.Exists(); }
}  // namespace

// The order matters: LocateCorrosionObject sets corrosion_object_, the name by which the later
// steps open the object, and both default ranges must be read before the scan, since a rule line
// without windows falls back on them. A failure before the scan returns 0 without a sweep, leaving
// the relaxing to SelectMaterials.
int CPlate::GradeByCorrosion() {
    if (!request_) return 0;
    CqvODB material(0, request_->databases.material.c_str(), 0);
    if (!material.IsValid() || !material.Exists()) {
        TraceMessage("%s %s.", "Could not open file", request_->databases.material.c_str());
        return 0;
    }
    if (!LocateCorrosionObject()) return 0;
    if (!ReadDefaultRange(core::kTemperatureRangeSlot, default_temperature_)) return 0;
    if (!ReadDefaultRange(core::kConcentrationRangeSlot, default_concentration_)) return 0;
    return ScanCorrosionRules();
}

// Tries the fluid's own name first and PXPROP's representative chemical second. corrosion_object_
// keeps the last name tried, even on failure.
int CPlate::LocateCorrosionObject() {
    engine::TraceSink* sink = engine::GetTraceSink();
    corrosion_object_ = request_->fluid + kCorrosionSuffix;
    {
        CqvGenericObject object(0, request_->databases.material.c_str(), corrosion_object_.c_str(), 0,
                                nullptr, 0);
        if (IsOpen(object)) {
            if (sink) sink->CorrosionObject(request_->fluid, "", corrosion_object_, true);
            return 1;
        }
    }
    CqvGenericObject pxprop(0, request_->databases.pxprop.c_str(), request_->fluid.c_str(), 0, nullptr, 0);
    if (!IsOpen(pxprop)) {
        TraceMessage("%s %s.", "Could not open file", request_->databases.pxprop.c_str());
        if (sink) sink->CorrosionObject(request_->fluid, "", "", false);
        return 0;
    }
    // A missing slot leaves the name as it was, as the host's read does with any buffer.
    pxprop.GetValue("Representative Chemical", corrosion_object_);
    std::string chemical;
    if (sink) chemical = corrosion_object_;
    // A representative chemical "Water" gives "Water - Corrosion"; with the slot missing, the
    // suffix is added to a name that already ends in it.
    corrosion_object_ += kCorrosionSuffix;
    CqvGenericObject object(0, request_->databases.material.c_str(), corrosion_object_.c_str(), 0, nullptr,
                            0);
    const bool found = IsOpen(object);
    if (sink) sink->CorrosionObject(request_->fluid, chemical, corrosion_object_, found);
    return found ? 1 : 0;
}

int CPlate::ReadDefaultRange(const char* slot, engine::Range& range) {
    engine::TraceSink* sink = engine::GetTraceSink();
    CqvGenericObject object(0, request_->databases.material.c_str(), corrosion_object_.c_str(), 0, nullptr,
                            0);
    if (!IsOpen(object)) return 0;
    CqvSlot value;
    object.GetValue(slot, value);
    int result = 0;
    if (value.IsValid()) {
        // A number is a single point, so 140 gives 140 to 140. A text goes through the parser, and
        // a value of another kind leaves range alone and returns 0.
        if (value.IsNumber()) {
            range.low = range.high = value.Number();
            result = 1;
        } else if (value.IsText()) {
            if (sink) engine::SetTraceWhere(corrosion_object_, slot, value.Text());
            result = ParseDefaultRange(value.Text(), range);
        }
    }
    if (sink) sink->DefaultRange(slot, range, result != 0);
    return result;
}

int CPlate::ScanCorrosionRules() {
    engine::TraceSink* sink = engine::GetTraceSink();
    if (sink) engine::SetTraceWhere(corrosion_object_, "", "");
    // A desired grade that is not on the scale gives -1, which ends the scan before its first
    // sweep.
    max_grade_index_ = GradeIndex(request_->desired_grade.c_str());
    if (max_grade_index_ == -1) return 0;

    CqvGenericObject object(0, request_->databases.material.c_str(), corrosion_object_.c_str(), 0, nullptr,
                            0);
    if (!IsOpen(object)) return 0;
    CStrList slots;
    if (!object.GetSlots(slots, 0, 0) || slots.IsEmpty()) return 0;

    int found = 0;
    std::string text;
    // confidence_ is the member SelectMaterials also loops on, so sweeps here use up its passes.
    // Starting from 1.0 with a factor of 0.95, 18 sweeps fit: the last runs at about 0.418, and
    // the next value, about 0.397, is below the floor.
    for (int sweep = 1; !found && confidence_ > kConfidenceFloor; ++sweep) {
        if (sink)
            sink->Sweep(sweep, confidence_, temperature_tolerance_, concentration_tolerance_);
        for (int i = 0; i < slots.GetLength(); ++i) {
            const char* name = slots.GetTextAt(i, nullptr);
            if (!name) continue;
            // Without this skip, a default range such as "40 to 200" would be read as the rule
            // text of a material named Temperature.
            if (core::IsReservedCorrosionSlot(name)) continue;
            text.clear();
            if (!object.GetValue(name, text) || text.empty()) continue;
            // A match does not end the sweep: the remaining slots are still read, so one sweep can
            // collect several materials.
            if (ApplyRuleText(name, text.c_str())) found = 1;
        }
        if (!found) Relax();
    }
    return found;
}
