// Putting files already written onto the disk in one pass: for a folder of databases that
// were written without SQLite's own disk flushes (nothing in it is used before the pass, and
// the whole folder is thrown away when anything fails before it), made durable once before
// anything that names the folder is put in place.
// Host-internal: never included by the module.
#pragma once

#include <filesystem>

namespace wb {

// Flushes every regular file directly in folder to the disk, then the folder's own entries.
// Throws std::runtime_error naming the file and the reason when one cannot be flushed.
void FlushFolder(const std::filesystem::path& folder);

// Flushes a folder's entries (names made, renamed or removed in it) to the disk. POSIX only:
// on Windows a folder cannot be flushed, and the renames that need it are made write-through.
// Throws std::runtime_error naming the folder when it cannot be.
void FlushFolderEntries(const std::filesystem::path& folder);

}  // namespace wb
