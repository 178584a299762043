// The nearest known name (nearest_name.h).
#include "nearest_name.h"

#include <algorithm>

namespace cli {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Letters and digits only, in lower case: "sa516-70" and "SA-516 70" are one key.
std::string Key(const std::string& text) {
    std::string k;
    for (char c : Lower(text))
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) k += c;
    return k;
}

// Edit distance (insertions, deletions, substitutions).
size_t Distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& names) {
    const std::string wanted = Key(name);
    std::string best;
    size_t best_rank = 0;
    for (const std::string& candidate : names) {
        const std::string k = Key(candidate);
        // The same key first, then a name that holds the key ("316L" in "SA-240 316L"), then
        // the fewest edits.
        size_t rank = k == wanted ? 0
                      : !wanted.empty() && k.find(wanted) != std::string::npos
                          ? 1 + k.size() - wanted.size()
                          : 1000 + Distance(Lower(name), Lower(candidate));
        if (rank >= 1000 && rank - 1000 > std::max<size_t>(2, name.size() / 3)) continue;
        if (best.empty() || rank < best_rank) {
            best = candidate;
            best_rank = rank;
        }
    }
    return best;
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& names) {
    const std::string nearest = NearestName(name, names);
    return nearest.empty() ? std::string() : "; did you mean \"" + nearest + "\"?";
}

}  // namespace cli
