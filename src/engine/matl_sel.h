// The selection engine's only entry: checks the equipment text, turns the material class
// name into a selector and runs it for one request.
#pragma once

#include <string>

#include "core/selection_request.h"

class CMatlSel {
public:
    CMatlSel();
    virtual ~CMatlSel();
    CMatlSel(const CMatlSel&) = delete;
    CMatlSel& operator=(const CMatlSel&) = delete;

    // Runs the selector of class_name for the request; 0 when nothing was selected.
    int Select(SelectionRequest* request, const char* class_name);
    // "Plate" 0, "Tube" 1, "Clad Plate" 2, "Casting" 3 (whole text, any case), else -1.
    int ClassCode(const char* class_name) const;
    // Reads the equipment text of key from MENUTEXT "Process equipment". A repeated key after a
    // successful lookup keeps the earlier text without opening MENUTEXT; a failed lookup is not
    // cached. A key without a slot counts as found, with an empty text. MENUTEXT is the one of
    // the request last given to Select (a bare name before the first).
    int LoadEquipmentText(const char* key);

private:
    std::string menutext_ = core::DatabasePaths().menutext;
    std::string equipment_text_;
    std::string cached_key_;
    bool loaded_ = false;  // cached_key_ holds the key of a successful lookup
};
