// The grading loop shared by every selector class: passes of the four steps, relaxing the
// confidence factor and both tolerances after each pass that leaves no candidate.
#include <algorithm>
#include <cstring>

#include "engine/selectors.h"
#include "core/limit_text.h"
#include "core/grade_scale.h"

namespace {
constexpr double kConfidenceFloor = 0.4;
constexpr double kRelaxFactor = 0.95;
}  // namespace

CPlate::CPlate() = default;
CPlate::~CPlate() = default;

void CPlate::BeginRun(SelectionRequest* request) {
    request_ = request;
    temperature_tolerance_ = request->temperature_tolerance;
    concentration_tolerance_ = request->concentration_tolerance;
    confidence_ = 1.0;

    // One list per grade, never more than the scale has.
    const int count = std::clamp(request->list_count, 0, kGradeCount);
    grade_lists_.assign(static_cast<size_t>(count), GradeList{});
    // The grade text at the head makes a list of size 1 one without candidates; the tests for a
    // size above 1 rest on this.
    for (int i = 0; i < count; ++i) grade_lists_[static_cast<size_t>(i)].push_back(kGradeScale[i]);

    limit_slot_name_ = core::LimitSlotName(request->design_code);

    corrosion_object_.clear();
}

// Must come last in a run: CopyResults and TraceRunEnd still read the lists cleared here.
void CPlate::EndRun() {
    grade_lists_.clear();
    request_->confidence_factor = confidence_;
}

// The first call takes confidence from 1.0 to 0.95 and a tolerance of 10 to 20. ScanCorrosionRules
// calls this too, so one pass may relax several times.
void CPlate::Relax() {
    confidence_ *= kRelaxFactor;
    temperature_tolerance_ *= 2;
    concentration_tolerance_ *= 2;
}

int CPlate::SelectMaterials(SelectionRequest* request, const char* description) {
    if (!request || !description) return 0;
    BeginRun(request);
    engine::TraceSink* sink = engine::GetTraceSink();

    bool ok = false;
    for (int pass = 1; confidence_ > kConfidenceFloor; ++pass) {
        if (sink)
            sink->PassStart(pass, confidence_, temperature_tolerance_, concentration_tolerance_);
        // Each step runs only when the one before it gave nonzero. ok reflects the latest pass
        // alone and is separate from candidates: a step can fail while the lists still hold
        // materials, which ends the loop with result 0.
        ok = GradeByCorrosion() && ApplyEquivalents() && ApplyLimits() && AcceptSelection();
        const bool candidates = HasCandidates();
        if (sink) sink->PassEnd(pass, ok, candidates);
        if (candidates) break;
        Relax();
    }

    const int result = ok ? CopyResults() : 0;
    if (sink) TraceRunEnd(result);
    EndRun();
    return result;
}

int CPlate::AcceptSelection() { return 1; }

int CPlate::HasCandidates() const {
    for (const GradeList& list : grade_lists_)
        if (list.size() > 1) return 1;
    return 0;
}

// Grades without candidates leave no gap in the output: with candidates in grades 0 and 2 only,
// they go to result_lists 0 and 1. The return value is 1 even when nothing was copied.
int CPlate::CopyResults() {
    int k = 0;
    for (const GradeList& list : grade_lists_) {
        if (list.size() <= 1) continue;
        if (request_->result_lists && k < request_->list_count) {
            for (const std::string& entry : list)
                list2_append_to_end(request_->result_lists[k], entry.c_str(), 0);
        }
        ++k;
    }
    return 1;
}

void CPlate::TraceRunEnd(int result) const {
    std::vector<std::vector<std::string>> lists;
    if (result)
        for (const GradeList& list : grade_lists_)
            if (list.size() > 1) lists.push_back(list);
    engine::GetTraceSink()->RunEnd(result, confidence_, lists);
}
