// The selection request of one material entry: made from the run object and the entry's
// process conditions, handed to the engine, its graded output copied into the run object's
// grade result lists, and freed. A request that cannot be made selects nothing.
#include <new>

#include "engine/matl_sel.h"
#include "entry/selection_job.h"
#include "host/qv_services.h"

namespace {

std::string TextOrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// Always 1; the grade result lists stay empty when the request cannot be made or the engine
// selects nothing.
int CSelectionJob::SelectForEntry(const char* entry_name, const char* class_line,
                                  const char* fluid, double temperature) {
    std::string equipment_key = category_code_ + item_type_code_ + "  ";
    text_remove_trailing_blanks(equipment_key);
    SelectionRequest* request = NewSelectionRequest();
    if (!request) return 1;
    FillSelectionRequest(request, entry_name, equipment_key.c_str(), fluid, temperature);
    {
        CMatlSel selector;
        if (selector.Select(request, class_line)) {
            const int held = GradeResultListCount();
            const int count = request->list_count < held ? request->list_count : held;
            for (int i = 0; i < count; ++i)
                list2_copy_s(request->result_lists[i], GradeResultList(i));
        }
    }
    FreeSelectionRequest(request);
    return 1;
}

// A request with one new empty result list per grade, or null when an allocation fails.
SelectionRequest* CSelectionJob::NewSelectionRequest() {
    SelectionRequest* request = new (std::nothrow) SelectionRequest;
    if (!request) return nullptr;
    request->list_count = grade_count_;
    request->result_lists = request->list_count > 0
                                ? new (std::nothrow) LIST2_HANDLE[request->list_count]
                                : nullptr;
    if (!request->result_lists) {
        delete request;
        return nullptr;
    }
    for (int i = 0; i < request->list_count; ++i) request->result_lists[i] = list2_create();
    return request;
}

// Concentration 100, both tolerances 10, confidence 1; the design code of the project, or
// "ASME" when it has none.
int CSelectionJob::FillSelectionRequest(SelectionRequest* request, const char* entry_name,
                                        const char* equipment_key, const char* fluid,
                                        double temperature) {
    core::SetRequestDefaults(*request);
    request->desired_grade = desired_class_;
    request->equipment_key = TextOrEmpty(equipment_key);
    request->entry_name = TextOrEmpty(entry_name);
    request->temperature = temperature;
    request->fluid = TextOrEmpty(fluid);
    if (!ReadDesignCode(request->design_code)) request->design_code = core::kDefaultDesignCode;
    request->databases = databases_;
    return 1;
}

void CSelectionJob::FreeSelectionRequest(SelectionRequest* request) {
    if (!request) return;
    if (request->result_lists) {
        for (int i = 0; i < request->list_count; ++i)
            if (request->result_lists[i]) list2_delete(request->result_lists[i]);
        delete[] request->result_lists;
    }
    delete request;
}
