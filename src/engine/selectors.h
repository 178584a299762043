// The selector hierarchy of the selection engine. CPlate holds the whole state of one selector
// run (grade lists, default ranges, tolerances, confidence, limit slot name) and the default
// steps; CTube, CClad and CCast replace some steps and add no state. The grading loop
// (SelectMaterials) calls the four steps virtually, once per pass. The derived classes' corrosion
// step calls CPlate's corrosion lookup and CPlate's plate equivalents directly, not virtually.
//
// The operations are public so that the tests, and tools, can drive each step on its own;
// BeginRun/EndRun are the set-up and hand-back of a run, shared with SelectMaterials.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/trace.h"
#include "platform/afx.h"
#include "core/selection_request.h"

class CqvODB;
class CStrList;

// One grade list: its head is the grade text, every further entry a material name. Entries keep
// insertion order and may repeat.
using GradeList = std::vector<std::string>;

class CPlate : public CObject {
public:
    CPlate();
    ~CPlate() override;
    CPlate(const CPlate&) = delete;
    CPlate& operator=(const CPlate&) = delete;

    // ---- Grading loop ----
    // One selector run for the request; description (the equipment text) must be present.
    // Non-zero when the last pass completed all four steps (results then copied), else 0.
    virtual int SelectMaterials(SelectionRequest* request, const char* description);
    // Puts materials into grade lists from the fluid's corrosion rules.
    virtual int GradeByCorrosion();
    // Adds every candidate's equivalent plate materials; 0 when PLATE cannot be opened.
    virtual int ApplyEquivalents();
    // Drops materials PLATE lacks or whose temperature limit is below the process temperature.
    virtual int ApplyLimits();
    // Final hook of a pass; accepts.
    virtual int AcceptSelection();

    // 1 when a grade list holds more than its head.
    int HasCandidates() const;
    // Appends the grade lists with candidates, best first, to result lists 0, 1, ...; gives 1.
    int CopyResults();

    // Steps 2 to 5 of a run: remembers the request, takes its tolerances, confidence 1, fresh
    // grade lists (one per grade, at most the grade count), the limit slot name, no corrosion
    // object. EndRun frees the lists and stores the confidence factor in the request.
    void BeginRun(SelectionRequest* request);
    void EndRun();
    // Confidence x 0.95, both tolerances doubled.
    void Relax();

    // ---- Corrosion knowledge lookup ----
    // 1 when the corrosion object name (fluid's own, else PXPROP's representative chemical's)
    // names an existing MATERIAL object.
    int LocateCorrosionObject();
    // Reads the corrosion object's slot (a number, or a default-range text) into range.
    int ReadDefaultRange(const char* slot, engine::Range& range);
    // Sweeps every material's rule text, relaxing until a line matches; 1 when one did.
    int ScanCorrosionRules();

    // ---- Rule-text parser ----
    // Position of grade on the grade scale (any case), else -1 with the "Unknown class" trace.
    int GradeIndex(const char* grade);
    // "N" or "N to M" (any case of "to", blanks optional; a missing N reads as 0, so "to M" is
    // 0 to M); 0 with a trace and range untouched when neither number is there.
    int ParseDefaultRange(const char* text, engine::Range& range);
    // Evaluates every line of text for material; 1 when at least one line matched.
    int ApplyRuleText(const char* material, const char* text);
    // Grade and windows of one line; 1 when the line has a grade not worse than the desired one.
    int ParseRuleLine(const char* line, std::string& grade, engine::Range& temperature,
                      engine::Range& concentration);
    // The optional range part "-[(t,c)[,(t,c)]]"; leaves what it read when it breaks off.
    void ParseRanges(const char* text, engine::Range& temperature, engine::Range& concentration);
    // "(t,c)": the position after ")" or null; numbers are stored as soon as they are read.
    const char* ParsePoint(const char* text, double& temperature, double& concentration);
    // The request's temperature and concentration inside both windows widened by the tolerances.
    int InRange(const engine::Range& temperature, const engine::Range& concentration) const;
    // Appends material to the first grade list whose head equals grade (case-sensitive).
    int AddToGrade(const char* grade, const char* material);

    // ---- Equivalents and limits ----
    // Appends the "Equivalent plate materials" of the first count-1 materials of list, each
    // equivalent only when the list does not hold it yet.
    void ExpandPlateEquivalents(GradeList& list, int count);
    // Filters every grade list with candidates against the database at path; always 1.
    int FilterByDatabase(const char* path);
    void FilterGradeList(CqvODB& db, const CStrList& names, GradeList& list);
    // 1 when the material's limit text ("... I = <number> F") is at least the process temperature.
    int CheckTemperatureLimit(CqvODB& db, const char* material);

    // ---- State, for the steps and for tests ----
    std::vector<GradeList>& GradeLists() { return grade_lists_; }
    const std::vector<GradeList>& GradeLists() const { return grade_lists_; }
    const std::string& CorrosionObjectName() const { return corrosion_object_; }
    void SetCorrosionObjectName(const std::string& name) { corrosion_object_ = name; }
    engine::Range& DefaultTemperature() { return default_temperature_; }
    engine::Range& DefaultConcentration() { return default_concentration_; }
    int MaxGradeIndex() const { return max_grade_index_; }
    void SetMaxGradeIndex(int index) { max_grade_index_ = index; }
    const std::string& LimitSlotName() const { return limit_slot_name_; }
    double Confidence() const { return confidence_; }
    double TemperatureTolerance() const { return temperature_tolerance_; }
    double ConcentrationTolerance() const { return concentration_tolerance_; }
    SelectionRequest* Request() const { return request_; }

protected:
    // Traces what the reading of a rule line's windows met, in order.
    void Report(const std::vector<core::RuleTextNote>& notes) const;
    // Reports the grade lists being handed back to an installed sink.
    void TraceRunEnd(int result) const;

    std::vector<GradeList> grade_lists_;
    engine::Range default_temperature_;
    engine::Range default_concentration_;
    std::string corrosion_object_;
    SelectionRequest* request_ = nullptr;
    int max_grade_index_ = 0;
    std::string limit_slot_name_;
    double confidence_ = 1.0;
    double temperature_tolerance_ = 0;
    double concentration_tolerance_ = 0;
    std::string trace_grade_;  // the grade list being filtered, for an installed sink
};

class CTube : public CPlate {
public:
    // CPlate's corrosion lookup, then CPlate's plate equivalents.
    int GradeByCorrosion() override;
    // Maps plate materials to "Equivalent tube materials"; 1 unchanged without PLATE.
    int ApplyEquivalents() override;
    // The database filter against TUBEMATL.
    int ApplyLimits() override;
    void MapTubeEquivalents(GradeList& list);
};

class CClad : public CPlate {
public:
    int GradeByCorrosion() override;
    // Keeps admissible process-side cladding materials; 1 unchanged without CLADMATL.
    int ApplyEquivalents() override;
    int ApplyLimits() override;
    void KeepCladdingMaterials(GradeList& list);
};

class CCast : public CPlate {
public:
    int GradeByCorrosion() override;
    // Maps plate materials to "Equivalent casting materials"; 1 unchanged without PLATE.
    int ApplyEquivalents() override;
    int ApplyLimits() override;
    void MapCastingEquivalents(GradeList& list);
};

namespace engine {
// Walks the material entries of list in order, calling keep(entry) once for each, and leaves
// those it kept in their order behind the head; one pass, whatever is removed. keep may read
// list.front() but must not change the list.
template <typename Keep>
void KeepEntries(GradeList& list, Keep keep) {
    if (list.empty()) return;
    size_t kept = 1;
    for (size_t i = 1; i < list.size(); ++i) {
        if (!keep(static_cast<const std::string&>(list[i]))) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

// Shared by the tube and casting mappings: replaces each material of list by the value of the
// PLATE object's slot of its name, or removes it when the list already holds that value.
void MapEquivalents(const char* plate_db, const char* object_name, GradeList& list);
}  // namespace engine
