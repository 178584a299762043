#include "explain_record.h"

#include "core/entry_line.h"
#include "core/selection_request.h"
#include "host/qv_odb.h"

namespace tools {

Recorder::Recorder(RunRecord& run) : run_(run) { engine::SetTraceSink(this); }

Recorder::~Recorder() {
    if (engine::GetTraceSink() == this) engine::SetTraceSink(nullptr);
}

EntryRecord* Recorder::CurrentEntry() {
    return entry_open_ && !run_.entries.empty() ? &run_.entries.back() : nullptr;
}

PassRecord* Recorder::CurrentPass() {
    EntryRecord* entry = CurrentEntry();
    if (!entry || entry->selection.passes.empty()) return nullptr;
    PassRecord& pass = entry->selection.passes.back();
    return pass.ended ? nullptr : &pass;
}

std::vector<std::string>& Recorder::GeneralDiagnostics() {
    if (PassRecord* pass = CurrentPass()) return pass->diagnostics;
    if (EntryRecord* entry = CurrentEntry()) return entry->selection.diagnostics;
    return run_.diagnostics;
}

void Recorder::Flush() {
    for (Pending& p : pending_) GeneralDiagnostics().push_back(std::move(p.text));
    pending_.clear();
}

void Recorder::ParseNote(const std::string& text, const engine::TraceWhere& where) {
    pending_.push_back({text, where, true});
}

void Recorder::Diagnostic(const std::string& text, const engine::TraceWhere& where) {
    if (!where.slot.empty() && !where.line.empty()) {
        pending_.push_back({text, where});
        return;
    }
    Flush();
    GeneralDiagnostics().push_back(text);
}

void Recorder::Select(const SelectionRequest& request, const std::string& class_name,
                      int class_code) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    SelectionRecord& s = entry->selection;
    s.present = true;
    s.class_name = class_name;
    s.class_code = class_code;
    s.fluid = request.fluid;
    s.temperature = request.temperature;
    s.concentration = request.concentration;
    s.temperature_tolerance = request.temperature_tolerance;
    s.concentration_tolerance = request.concentration_tolerance;
    s.desired_grade = request.desired_grade;
    s.design_code = request.design_code;
    s.equipment_key = request.equipment_key;
}

void Recorder::EquipmentText(const std::string& key, bool cached, bool found) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    entry->selection.equipment_seen = true;
    entry->selection.equipment_cached = cached;
    entry->selection.equipment_found = found;
    if (entry->selection.equipment_key.empty()) entry->selection.equipment_key = key;
}

void Recorder::PassStart(int pass, double confidence, double temperature_tolerance,
                         double concentration_tolerance) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    PassRecord p;
    p.number = pass;
    p.confidence = confidence;
    p.temperature_tolerance = temperature_tolerance;
    p.concentration_tolerance = concentration_tolerance;
    entry->selection.passes.push_back(std::move(p));
}

void Recorder::PassEnd(int pass, bool ok, bool has_candidates) {
    Flush();
    if (PassRecord* p = CurrentPass()) {
        p->ended = true;
        p->ok = ok;
        p->has_candidates = has_candidates;
    }
}

void Recorder::RunEnd(int result, double confidence,
                      const std::vector<std::vector<std::string>>& lists) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    if (!entry) return;
    entry->selection.ended = true;
    entry->selection.result = result;
    entry->selection.confidence = confidence;
    entry->selection.lists = lists;
}

void Recorder::CorrosionObject(const std::string& fluid, const std::string& chemical,
                               const std::string& object, bool found) {
    Flush();
    PassRecord* p = CurrentPass();
    if (!p) return;
    CorrosionObjectRecord record{fluid, chemical, object, found};
    // The module says "Could not open file .../PXPROP." when PXPROP has no object of the
    // fluid's name as well as when the database is missing: which one is told by opening it.
    static const std::string kCouldNotOpen = "Could not open file ";
    if (!found && chemical.empty() && !p->diagnostics.empty()) {
        const std::string& last = p->diagnostics.back();
        if (last.rfind(kCouldNotOpen, 0) == 0 && last.size() > kCouldNotOpen.size() + 1 &&
            last.back() == '.') {
            const std::string path =
                last.substr(kCouldNotOpen.size(), last.size() - kCouldNotOpen.size() - 1);
            CqvODB pxprop(0, path.c_str(), 0);
            record.pxprop_opened = pxprop.IsValid() && pxprop.Exists();
            if (record.pxprop_opened) p->diagnostics.pop_back();
        }
    }
    p->corrosion_objects.push_back(std::move(record));
}

void Recorder::DefaultRange(const std::string& slot, const engine::Range& range, bool ok) {
    DefaultRangeRecord record{slot, range, ok, {}, {}};
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->where.slot == slot) {
            (it->note ? record.notes : record.diagnostics).push_back(std::move(it->text));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    Flush();
    if (PassRecord* p = CurrentPass()) p->default_ranges.push_back(std::move(record));
}

void Recorder::Sweep(int sweep, double confidence, double temperature_tolerance,
                     double concentration_tolerance) {
    Flush();
    if (PassRecord* p = CurrentPass())
        p->sweeps.push_back({sweep, confidence, temperature_tolerance, concentration_tolerance, {}});
}

void Recorder::RuleLine(const engine::RuleLineTrace& line) {
    RuleLineRecord record{line, {}, {}};
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->where.slot == line.material && it->where.line == line.line) {
            (it->note ? record.notes : record.diagnostics).push_back(std::move(it->text));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    Flush();
    PassRecord* p = CurrentPass();
    if (!p) return;
    if (p->sweeps.empty()) p->sweeps.push_back({0, p->confidence, p->temperature_tolerance,
                                                p->concentration_tolerance, {}});
    p->sweeps.back().lines.push_back(std::move(record));
}

void Recorder::EquivalentAdded(const std::string& grade, const std::string& material,
                               const std::string& equivalent) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->equivalents.push_back({grade, material, equivalent});
}

void Recorder::Mapped(const std::string& object, const std::string& grade,
                      const std::string& from, const std::string& to, bool removed) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->mappings.push_back({object, grade, from, to, removed});
}

void Recorder::CladdingRemoved(const std::string& grade, const std::string& material) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->cladding_removals.push_back({grade, material});
}

void Recorder::Limit(const engine::LimitTrace& limit) {
    Flush();
    if (PassRecord* p = CurrentPass()) p->limits.push_back(limit);
}

void Recorder::Setup(const engine::SetupTrace& setup) {
    Flush();
    run_.setup_seen = true;
    run_.setup = setup;
}

void Recorder::Entry(const engine::EntryTrace& entry) {
    Flush();
    using engine::EntryTrace;
    switch (entry.outcome) {
        case EntryTrace::kEmpty:
        case EntryTrace::kNoClassLine:
        case EntryTrace::kCladdingOff:
        case EntryTrace::kStart: {
            EntryRecord record;
            record.entry = entry;
            record.allowance = core::IsAllowanceEntry(entry.class_line);
            // The third line of the value names a material entry's allowance slot.
            if (const auto slot = core::EntryLine(entry.value, 2)) record.allowance_slot = *slot;
            run_.entries.push_back(std::move(record));
            entry_open_ = entry.outcome == EntryTrace::kStart;
            reads_.clear();
            break;
        }
        default:
            if (EntryRecord* current = CurrentEntry()) current->entry.outcome = entry.outcome;
            entry_open_ = false;
    }
}

void Recorder::StreamRead(const engine::StreamReadTrace& read) {
    Flush();
    reads_.push_back(read);
}

void Recorder::Connection(const engine::ConnectionTrace& connection) {
    Flush();
    EntryRecord* entry = CurrentEntry();
    ConnectionRecord record;
    record.trace = connection;
    if (!reads_.empty()) {
        record.read = true;
        record.stream = reads_.back();
    }
    reads_.clear();
    if (entry) entry->connections.push_back(std::move(record));
}

void Recorder::ProcessConditions(const engine::ProcessConditionsTrace& conditions) {
    Flush();
    if (EntryRecord* entry = CurrentEntry()) {
        entry->conditions_seen = true;
        entry->conditions = conditions;
    }
}

}  // namespace tools
