#include "outbound/flow_outbound.h"

#include <algorithm>

#include "common/text.h"
#include "core/io_report.h"
#include "core/node_list.h"
#include "core/run_context.h"
#include "outbound/flow_batch.h"
#include "platform/busy_flag.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"

namespace {

// "path: cannot be read (DOS error 5)": what the outbound's lines say of a
// failed step.
Failure StepFailed(const Failure& failed, const std::string& path, const char* step) {
  return Reworded(failed, path + ": " + step + " (DOS error " +
                              std::to_string(dos::Number(failed.dos_error)) + ")");
}

// Every directory from the root down to the flow file's own. A file in the
// way is access denied, never the busy answer (80).
Failure NotMade(const std::string& path, const Failure& failed) {
  Failure made = StepFailed(failed, path, "cannot be made");
  if (made.dos_error == dos::kFileExists) made.dos_error = dos::kAccessDenied;
  return made;
}

Status MakeDirectories(const std::string& root, const std::string& directory) {
  for (size_t at = directory.find('/', root.size()); at != std::string::npos;
       at = directory.find('/', at + 1)) {
    if (at == 0) continue;
    if (Status e = dos::ExactMakeDirectory(directory.substr(0, at)); !e)
      return NotMade(directory.substr(0, at), e.error());
  }
  if (Status e = dos::ExactMakeDirectory(directory); !e) return NotMade(directory, e.error());
  return {};
}

std::string HeldText(const std::string& path) {
  return "its busy flag " + path + " is held by another program";
}

// Said once per node and run: the node is busy, and how old its flag is
// when that is older than a session should take.
void TellBusy(RunIo& io, const RunSetup& setup, const std::string& path) {
  io.console.Line("Node Busy       : " + path + " - waiting");
  Result<int64_t> age = dos::BusyFlagAgeSeconds(path);
  if (age && *age >= setup.settings.stale_busy_minutes * 60)
    LogLine(io, "Stale Busy Flag : " + path + " - " + std::to_string(*age / 60) +
                    " minutes old, left in place for the sysop");
}

// The busy flag; with kWait tried again while another program holds it.
Result<dos::BusyFlag> TakeFlag(RunIo& io, const RunSetup& setup, const std::string& path,
                               BusyWait wait) {
  const int64_t most = wait == BusyWait::kWait ? setup.settings.busy_wait_seconds * 1000 : 0;
  for (int64_t waited = 0;; waited += kBusyRetryMilliseconds) {
    Result<dos::BusyFlag> flag = dos::TryBusyFlag(path);
    if (flag || flag.error().dos_error != dos::kFileExists) return flag;
    if (waited == 0 && wait != BusyWait::kAgain) TellBusy(io, setup, path);
    if (waited >= most) return Fail(dos::kFileExists, HeldText(path));
    dos::PauseMilliseconds(kBusyRetryMilliseconds);
  }
}

// The flow file's text, "" when there is none yet.
Result<std::string> ReadFlowFile(const std::string& path) {
  dos::DosFile file;
  Status opened = file.OpenExact(path, dos::OpenMode::kRead);
  if (opened.dos_error() == dos::kFileNotFound) return std::string();
  if (!opened) return StepFailed(opened.error(), path, "cannot be read");
  std::string text;
  char buffer[8192];
  for (;;) {
    Result<size_t> got = file.Read(buffer, sizeof buffer);
    if (!got) return StepFailed(got.error(), path, "cannot be read");
    if (*got == 0) return text;
    text.append(buffer, *got);
  }
}

// The last line of a set, its "\n" included.
std::string_view LastLine(std::string_view set) {
  size_t before = set.size() < 2 ? std::string::npos : set.rfind('\n', set.size() - 2);
  return before == std::string::npos ? set : set.substr(before + 1);
}

Status AppendUnderFlag(RunIo& io, const FlowNames& names, const std::vector<std::string_view>& sets,
                       bool skip_present) {
  std::string text;
  std::string present;
  if (skip_present) {
    Result<std::string> read = ReadFlowFile(names.flow_file);
    if (!read) return read.error();
    present = "\n" + *read;
  }
  for (std::string_view set : sets)
    if (!skip_present || present.find("\n" + std::string(LastLine(set))) == std::string::npos)
      text += set;
  if (text.empty()) return {};
  dos::DosFile file;
  if (Status e = file.OpenExact(names.flow_file, dos::OpenMode::kAppendOrCreate); !e)
    return StepFailed(e.error(), names.flow_file, "cannot be opened");
  Result<uint64_t> size = file.Size();
  if (!size) return StepFailed(size.error(), names.flow_file, "cannot be looked at");
  if (Status e = file.Write(text); !e) {
    // A part written would be a broken line for the mailer.
    (void)file.Truncate(*size);
    return StepFailed(e.error(), names.flow_file, "cannot be appended");
  }
  if (Status e = file.Close(); !e)
    return StepFailed(e.error(), names.flow_file, "cannot be closed");
  LogLine(io, "Flow File       : " + names.flow_file + " - " + std::to_string(LineEndsIn(text)) +
                  " lines added");
  return {};
}

}  // namespace

namespace {

void RemoveFlagsIn(RunIo& io, const std::string& directory, bool with_points) {
  for (const dos::DirEntry& e : dos::FindFilesOrNone(directory + "/*.*", dos::kAttrDirectory)) {
    const std::string path = directory + "/" + e.name;
    if (e.attributes & dos::kAttrDirectory) {
      if (with_points && e.name.size() == 12 && e.name.compare(8, 4, ".pnt") == 0)
        RemoveFlagsIn(io, path, false);
      continue;
    }
    const bool flag = e.name.size() == 12 && e.name.compare(8, 4, ".bsy") == 0;
    if (!flag && !dos::IsTemporaryFlagName(e.name)) continue;
    if (!dos::LeftByEndedFerro(path)) continue;
    if (dos::ExactDelete(path).ok() && flag)
      LogLine(io, "Removed Busy Flag : " + path + " - left by a killed run");
  }
}

}  // namespace

void RemoveFlagsOfKilledRuns(RunIo& io, const RunSetup& setup) {
  const std::string& root = setup.settings.bso_root;
  if (root.empty()) return;
  size_t slash = root.find_last_of('/');
  std::string parent = slash == 0 ? "/" : root.substr(0, slash);
  std::string leaf = root.substr(slash + 1);
  RemoveFlagsIn(io, root, true);
  for (const dos::DirEntry& e :
       dos::FindFilesOrNone(parent + (slash == 0 ? "*.*" : "/*.*"), dos::kAttrDirectory)) {
    // The directories of the other zones: the root's name and 3 hex digits.
    if (!(e.attributes & dos::kAttrDirectory) || e.name.size() != leaf.size() + 4 ||
        e.name.compare(0, leaf.size() + 1, leaf + ".") != 0)
      continue;
    RemoveFlagsIn(io, (slash == 0 ? "" : parent) + "/" + e.name, true);
  }
}

Result<const FlowNames*> FlowNamesOf(const RunSetup& setup, RunState& state,
                                     const FidoAddress& to) {
  if (to.net == 0) return Fail("an address with net 0 has no flow file");
  FlowNamesByAddress& known = FlowBatchOf(state).names_by_address;
  const uint64_t key = FlowAddressKey(to);
  if (auto it = known.find(key); it != known.end()) return &it->second;
  const NodeRecord* node = FindNodeByAddressText(state, FormatAddress(to));
  uint16_t default_zone = setup.settings.bso_default_zone != 0
                              ? uint16_t(setup.settings.bso_default_zone)
                              : setup.config.MainAka.zone;
  return &known
              .emplace(key, FlowNamesFor(setup.settings.bso_root, to,
                                         FlavourOfRouting(node ? &node->RoutingType : nullptr),
                                         default_zone))
              .first->second;
}

Status AppendFlowLines(RunIo& io, const RunSetup& setup, const FlowNames& names,
                       const std::vector<std::string_view>& sets, bool skip_present,
                       BusyWait wait) {
  TRY(MakeDirectories(setup.settings.bso_root, names.directory));
  Result<dos::BusyFlag> flag = TakeFlag(io, setup, names.busy_flag, wait);
  if (!flag) return flag.error();
  Status appended = AppendUnderFlag(io, names, sets, skip_present);
  Status released = flag->Release();
  if (!appended) return appended;
  return released;
}
