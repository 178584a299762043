// The body of a run: set-up, reset of the component's stored results, the selection logic
// loaded from DESCRIP, and the walk over its entries. Each entry names a material slot or an
// allowance slot of the component; its value's lines give the material class and the side of
// the equipment. An entry that cannot be analysed is skipped and leaves no trace.
#include "core/entry_line.h"
#include "core/run_status.h"
#include "run/run_trace.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"
#include "core/text.h"

namespace {

using Outcome = run_control::EntryTrace::Outcome;

// Reports a decision of the loop about entry i to an installed sink.
void TraceEntry(run_control::TraceSink* sink, int i, const char* name, const char* value,
                const std::string& class_line, const std::string& side_text, Outcome outcome) {
    run_control::EntryTrace t;
    t.index = i;
    t.name = name ? name : "";
    t.value = value ? value : "";
    t.class_line = class_line;
    t.side_text = side_text;
    t.outcome = outcome;
    sink->Entry(t);
}

void TraceSetup(run_control::TraceSink* sink, const std::string& logic_name, const CSelectionJob& job) {
    run_control::SetupTrace t;
    t.logic_name = logic_name;
    t.desired_class = job.DesiredClass();
    t.equipment_life = job.EquipmentLife();
    for (int g = 0; g < kGradeCount; ++g) t.grade_allowances.push_back(job.GradeAllowance(g));
    sink->Setup(t);
}

}  // namespace

// 0 when the set-up, the results reset or the selection logic failed; 1 once the loop has
// run, whatever happened to the entries.
int CSelectionJob::RunAnalysis() {
    status_write(5, 3, core::kStatusSetup);
    if (!RunSetup()) return 0;
    status_write(10, 3, core::kStatusUpdatingResults);
    if (!UpdateResultsDatabase()) return 0;

    const std::string logic_name = SelectionLogicName();
    CStrList names;
    CStrList values;
    if (!LoadSelectionLogic(names, values, logic_name.c_str())) return 0;
    status_write(15, 3, (std::string(core::kStatusLogicPrefix) + logic_name).c_str());
    run_control::TraceSink* sink = run_control::GetTraceSink();
    if (sink) TraceSetup(sink, logic_name, *this);

    const int count = names.GetLength();
    for (int i = 0; i < count; ++i) {
        const char* name_text = names.GetTextAt(i);
        const char* value_text = values.GetTextAt(i);
        if (!name_text || !*name_text || !value_text || !*value_text) {
            if (sink) TraceEntry(sink, i, name_text, value_text, "", "", Outcome::kEmpty);
            continue;
        }
        const std::string entry_name = name_text;

        const std::string class_line(core::EntryLine(value_text, 0).value_or(""));
        if (class_line.empty()) {
            if (sink) TraceEntry(sink, i, name_text, value_text, "", "", Outcome::kNoClassLine);
            continue;
        }
        const std::string side_text = core::EntrySide(value_text);

        if (core::Contains(class_line, "Clad") && !IsCladdingExplored()) {
            if (sink)
                TraceEntry(sink, i, name_text, value_text, class_line, side_text,
                           Outcome::kCladdingOff);
            continue;
        }
        if (sink) TraceEntry(sink, i, name_text, value_text, class_line, side_text, Outcome::kStart);

        status_write(15, 3, core::kStatusConditions);
        std::string fluid;
        double temperature = 0;
        if (!GetProcessConditions(side_text.c_str(), fluid, temperature)) {
            if (sink)
                TraceEntry(sink, i, name_text, value_text, class_line, side_text,
                           Outcome::kNoProcessConditions);
            continue;
        }

        status_write(15, 3, core::kStatusSelecting);
        if (core::IsAllowanceEntry(class_line)) {
            StoreAllowanceResults(entry_name.c_str());
            if (sink)
                TraceEntry(sink, i, name_text, value_text, class_line, side_text,
                           Outcome::kAllowanceStored);
        } else {
            if (!CreateGradeResultLists(grade_count_)) {
                FreeGradeResultLists(grade_count_);
                if (sink)
                    TraceEntry(sink, i, name_text, value_text, class_line, side_text,
                               Outcome::kNoGradeLists);
                continue;
            }
            SelectForEntry(entry_name.c_str(), class_line.c_str(), fluid.c_str(), temperature);
            StoreMaterialResults(entry_name.c_str());
            FreeGradeResultLists(grade_count_);
            if (sink)
                TraceEntry(sink, i, name_text, value_text, class_line, side_text,
                           Outcome::kMaterialStored);
        }
        status_write(15, 3, (std::string(core::kStatusEntryDonePrefix) + entry_name).c_str());
    }
    return 1;
}
