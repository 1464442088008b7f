// Each TIC run unpacks, scans and packs in a directory of its own below
// WORK, named by its process id (WORK\4711\), removed when the run ends:
// nothing a killed run left running can write into a later run's files.
// The next run, holding the run lock and having stopped the killed run's
// programs, removes the scratch directories of the runs that are gone.
#pragma once

#include <string>

#include "platform/result.h"

struct RunContext;

class RunScratch {
 public:
  explicit RunScratch(RunContext& ctx) : ctx_(ctx) {}
  ~RunScratch();
  RunScratch(const RunScratch&) = delete;
  RunScratch& operator=(const RunScratch&) = delete;

  // Makes the run's directory below WORK and points the setup's work_dir at
  // it, as the TIC mode starts (before any step reads it); the destructor
  // points it back.
  [[nodiscard]] Status Enter();

 private:
  RunContext& ctx_;
  std::string classic_work_;  // WORK itself, while the run's directory is in use
};

// True for the name of a run's scratch directory: digits only.
bool IsRunScratchName(const std::string& name);

// Removes every run's scratch directory in `work_dir` (WORK, ending with
// its separator) with all it holds; answers how many went. Only while the
// run lock is held, after the killed runs' programs were stopped.
int RemoveRunScratchDirectories(const std::string& work_dir);
