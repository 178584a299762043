/*
 * Brings codes to the widths the run uses and joins them into a selection-logic name.
 */
#include "core/component_codes.h"

#include "host/qv_services.h"

namespace core {

std::string CategoryCode(const std::string& category) {
    return category.empty() ? std::string() : (category + "     ").substr(0, 4);
}

std::string ItemTypeCode(const std::string& item_type) {
    // A four-letter code comes out 9 characters long, since only five blanks are added.
    return item_type.empty() ? std::string() : (item_type + "     ").substr(0, 10);
}

std::string SelectionLogicName(const std::string& category_code,
                               const std::string& item_type_code) {
    std::string name = category_code + item_type_code + "      ";
    text_remove_trailing_blanks(name);
    return name;
}

}  // namespace core
