// The advisory lock that serialises matsel runs sharing a work directory (and keeps readers of
// its results and editors of a knowledge-base folder from meeting a writer half-way). The module writes
// MSRESULT and MATL_SEL.MRP into its current directory, and a run rebuilds the project store
// and the knowledge base there, so two runs in one folder would overwrite each other's files;
// runs in different folders never meet here, except that a call of the module also locks the
// folder of a project store outside its work directory (selection_session.h). The lock is an
// exclusive advisory lock: flock on the folder itself on POSIX; on Windows, which cannot lock a
// folder, LockFileEx on the file WORKDIR/.matsel.lock (made when missing; in a folder the run
// cannot write, the run goes on unlocked, since it cannot write anything there either). It is held
// from before the first look at the folder until the run's reports are kept, and the system drops
// it when the process ends, killed or not, so a lock is never left stale.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace cli {

// What a lock is taken for. A run holds its folder alone. A reader of the results (results,
// report, compare) shares it with other readers and waits for a run to end: a run stores its
// results in several steps (the reset, each grade, the final values, the trial costs), so a
// read between them would show a component half old, half new, or without final values.
// kb import holds the knowledge-base folder alone while it reads, edits and replaces
// MATERIAL.yaml, so that two imports at once do not drop each other's fluids.
enum class LockUse { kRun, kReadResults, kEditKb };

class WorkdirLock {
  public:
    // Takes the lock on workdir (an existing folder). When another process holds it: with
    // wait, says "matsel: waiting for another matsel run in WORKDIR" (a reader: "waiting for
    // the matsel run in WORKDIR to end"; kb import: "waiting for another matsel kb import in
    // DIR") on stderr once and waits; without, throws BusyWorkdir at once. Throws
    // std::runtime_error naming the folder (or the lock file) when it cannot be locked. A
    // reader of a folder it cannot open (or, on Windows, whose lock file it can neither open
    // nor make) reads unlocked: no run can write there either.
    WorkdirLock(const std::string& workdir, bool wait, LockUse use = LockUse::kRun);
    // Releases the lock; with RemoveFileOnRelease, removes a lock file first.
    ~WorkdirLock();
    WorkdirLock(const WorkdirLock&) = delete;
    WorkdirLock& operator=(const WorkdirLock&) = delete;

    // Windows: for input refused before anything was written the lock file goes too, so the
    // folder is left as it was (and an empty one made for the run can be removed).
    void RemoveFileOnRelease(bool remove) { remove_ = remove; }
    // True when a lock file was made by this lock (it was not there before).
    bool CreatedFile() const { return created_; }

  private:
    std::string path_;  // the folder (POSIX) or the lock file (Windows)
    bool remove_ = false;
    bool created_ = false;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;  // the folder
#endif
};

// The lock a reader of the results in workdir holds while it reads (waiting for a run there to
// end); null when workdir is not a folder, whose reading then fails with its own reason.
std::unique_ptr<WorkdirLock> LockForReading(const std::string& workdir);

// Another run holds the work directory and --no-wait was given.
class BusyWorkdir : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace cli
