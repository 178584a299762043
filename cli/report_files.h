// Where a component's report is kept. The module writes every report to MATL_SEL.MRP, which
// the next run replaces, so each run copies its own report to WORKDIR/<component>.MRP while it
// still holds the work directory (workdir_lock.h). The file name is made from the component
// name (SafeFileName); a name too long for a file name is cut and followed by a digest of the
// whole name. Two names that give one file name (names that differ only in case on Windows,
// or only in characters that become '_') take "-2", "-3", ...: a report copy is taken as a
// component's when its header names that component, so a run alone, run --all and
// matsel results find the same file without a list of the project's components.
#pragma once

#include <string>

namespace cli {

// The file name (no folder) the component's report copy starts from, before any "-N":
// SafeFileName(component), or for a name longer than 120 bytes its first 60 bytes (not
// splitting a UTF-8 character), '~' and 16 hex digits of a 64-bit FNV-1a digest of the name.
std::string ReportBaseName(const std::string& component);

// Copies WORKDIR/MATL_SEL.MRP to the component's report copy in workdir and gives its path.
// Throws std::runtime_error naming the file when it cannot be written.
std::string KeepReport(const std::string& workdir, const std::string& component);

// The component's report copy in workdir, or "" when there is none.
std::string FindReport(const std::string& workdir, const std::string& component);

}  // namespace cli
