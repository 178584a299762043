// The check that the results database of a work directory can be written before a run starts.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common.h"
#include "core/msresult.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cli {

void RefuseUnwritableResults(const std::string& workdir) {
    const std::string results = (fs::path(workdir) / core::kResultsDatabase).string();
    std::error_code ec;
    if (!fs::is_regular_file(results, ec)) return;
    std::string why;
#if defined(_WIN32)
    if (_access(results.c_str(), 2) != 0) why = std::strerror(errno);
#else
    if (access(results.c_str(), W_OK) != 0)
        why = std::strerror(errno);
    else if (access(fs::path(workdir).c_str(), W_OK) != 0)
        // SQLite writes it only where it can make its journal or its log's index beside it.
        why = std::string("its folder cannot be written: ") + std::strerror(errno);
#endif
    if (why.empty()) return;
    throw RunRefused("the results database MSRESULT in " + workdir + " cannot be written (" +
                     why + "): nothing was run; make it writable for this user or run in "
                     "another --workdir");
}

}  // namespace cli
