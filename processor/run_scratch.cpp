#include "processor/run_scratch.h"

#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/file_system.h"
#include "platform/program_groups.h"

namespace {

Status RemoveTree(const std::string& dir) {
  Status emptied = dos::EmptyDirectory(dir + "\\");
  Status removed = dos::RemoveDirectory(dir);
  return removed ? emptied : removed;
}

}  // namespace

bool IsRunScratchName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

int RemoveRunScratchDirectories(const std::string& work_dir) {
  int removed = 0;
  for (const dos::DirEntry& e : dos::FindFilesOrNone(work_dir + "*.*", dos::kAttrDirectory)) {
    if (!(e.attributes & dos::kAttrDirectory) || !IsRunScratchName(e.name)) continue;
    if (RemoveTree(work_dir + e.name)) ++removed;
  }
  return removed;
}

Status RunScratch::Enter() {
  const std::string name = std::to_string(dos::OwnProcessId());
  const std::string dir = ctx_.setup.work_dir + name;
  // A directory of a dead run whose process id this run has got again.
  (void)RemoveTree(dir);
  if (Status e = dos::MakeDirectory(dir); !e) {
    ConsoleAndLog(ctx_.io, "Unable to make the work directory " + dir);
    return RunEnds(dos::Number(e.dos_error()));
  }
  classic_work_ = ctx_.setup.work_dir;
  ctx_.SetupToLoad().work_dir = dir + "\\";
  return {};
}

RunScratch::~RunScratch() {
  if (classic_work_.empty()) return;
  const std::string dir = ctx_.setup.work_dir.substr(0, ctx_.setup.work_dir.size() - 1);
  ctx_.SetupToLoad().work_dir = classic_work_;
  // One left behind is removed by the next run.
  (void)RemoveTree(dir);
}
