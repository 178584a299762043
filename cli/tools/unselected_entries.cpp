#include "unselected_entries.h"

#include "kb_findings.h"

namespace tools {

std::string UnselectedToTsv(const std::vector<UnselectedEntry>& entries) {
    std::string out;
    for (const UnselectedEntry& e : entries)
        out += "U\t" + EscapeTsvField(e.component) + '\t' + EscapeTsvField(e.slot) + '\t' +
               EscapeTsvField(e.reason) + '\n';
    return out;
}

std::vector<UnselectedEntry> UnselectedFromTsv(const std::string& tsv) {
    std::vector<UnselectedEntry> entries;
    std::size_t start = 0;
    while (start < tsv.size()) {
        std::size_t end = tsv.find('\n', start);
        if (end == std::string::npos) end = tsv.size();
        std::vector<std::string> f;
        for (std::size_t at = start;;) {
            const std::size_t tab = tsv.find('\t', at);
            const std::size_t stop = tab == std::string::npos || tab > end ? end : tab;
            f.push_back(UnescapeTsvField(tsv.substr(at, stop - at)));
            if (stop == end) break;
            at = stop + 1;
        }
        start = end + 1;
        if (f.size() == 4 && f[0] == "U") entries.push_back({f[1], f[2], f[3]});
    }
    return entries;
}

}  // namespace tools
