// Why a file is not an object database the host can open, or cannot write to now, said for a
// person: the checks behind a "cannot be used" message, made the way the host opens databases.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "odb_store.h"
#include "workbench.h"

namespace fs = std::filesystem;

namespace wb {

std::string DatabaseProblem(const std::string& given) {
    const std::string path = odb::ResolvePath(given);
    if (std::string link = SqliteFileLinkProblem(path); !link.empty()) return link;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return "no such file";
    if (!fs::is_regular_file(status)) return "not a file";
    {
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::string("cannot be read: ") + std::strerror(errno ? errno : EACCES);
    }
    if (fs::file_size(path, ec) == 0 && !ec) return "an empty file";
    std::string error;
    if (!odb::Connection::Open(path, odb::Connection::Mode::kReadOnly, &error)) return error;
    return {};
}

std::string DatabaseWriteProblem(const std::string& given) {
    if (std::string problem = DatabaseProblem(given); !problem.empty()) return problem;
    const std::string path = odb::ResolvePath(given);
    std::string error;
    auto conn = odb::Connection::Open(path, odb::Connection::Mode::kReadWrite, &error);
    if (!conn) return "cannot be opened for writing: " + error;
    if (!conn->Exec("PRAGMA busy_timeout = 0") || !conn->Exec("BEGIN IMMEDIATE")) {
        const std::string why = conn->LastError();
        if (why.find("locked") != std::string::npos || why.find("busy") != std::string::npos)
            return "another process holds its write lock (" + why + ")";
        return "cannot be written: " + why;
    }
    conn->Exec("ROLLBACK");
    return {};
}

}  // namespace wb
