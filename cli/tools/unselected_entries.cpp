/*
 * Writes and reads the JSON document that carries unselected entries between processes: an object
 * whose "entries" list holds component, slot and reason as strings. Both directions must keep the
 * same keys.
 */
#include "unselected_entries.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tools {

using nlohmann::json;

namespace {

std::string Dump(const json& value) {
    // Invalid UTF-8 becomes the replacement character, where the default handler would throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string UnselectedToJson(const std::vector<UnselectedEntry>& entries) {
    json list = json::array();
    for (const UnselectedEntry& e : entries)
        list.push_back({{"component", e.component}, {"slot", e.slot}, {"reason", e.reason}});
    return Dump(json{{"entries", std::move(list)}});
}

std::vector<UnselectedEntry> UnselectedFromJson(const std::string& text) {
    try {
        const json document = json::parse(text);
        const json& list = document.at("entries");
        // This error is not a json::exception, so it passes the handler below unchanged; parse
        // errors, missing keys and wrong types are rewrapped there.
        if (!list.is_array()) throw std::runtime_error("not a document of unselected entries: "
                                                       "\"entries\" is not a list");
        std::vector<UnselectedEntry> entries;
        for (const json& e : list)
            entries.push_back({e.at("component").get<std::string>(), e.at("slot").get<std::string>(),
                               e.at("reason").get<std::string>()});
        return entries;
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("not a document of unselected entries: ") + e.what());
    }
}

std::string AsWritten(const std::string& text) {
    // Goes through Dump and back, so bytes replaced in writing are replaced here too and the text
    // compares equal to one read from the document.
    return json::parse(Dump(json(text))).get<std::string>();
}

}  // namespace tools
