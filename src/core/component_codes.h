// A component's codes as the run keeps them, and the name of its selection logic in DESCRIP
// formed from them. The module's set-up, matsel's diagnosis of a failed run and explain all
// name the selection logic through these functions.
#pragma once

#include <string>

namespace core {

// The category code as the run keeps it: exactly 4 characters, padded with blanks or cut.
// An empty code gives the empty text (the run then keeps what it had).
std::string CategoryCode(const std::string& category);

// The item type code as the run keeps it: five blanks appended, cut to 10 characters. An
// empty code gives the empty text.
std::string ItemTypeCode(const std::string& item_type);

// The selection-logic name: the kept category code, the kept item type code and six blanks,
// with trailing blanks removed (the host's rule for blanks).
std::string SelectionLogicName(const std::string& category_code,
                               const std::string& item_type_code);

}  // namespace core
