// The run-wide state of `ferro`: one object that main owns and passes down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/address_list.h"
#include "bbs/tribbs/bbs_access.h"
#include "config/host_settings.h"
#include "config/list_records.h"
#include "config/system_config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "core/dupe_history.h"
#include "core/flow_batch.h"

// Per-area count of the files imported in this run, in order of first import.
struct ImportEntry {
  uint16_t area_number = 0;
  uint16_t count = 0;
};

// The areas of TICAREAS.DAT held in memory. The file on disk is the truth:
// the copy is reloaded whenever the file's size or modification time differ
// from what was loaded, and our own writes update it.
struct AreaCache {
  std::vector<AreaRecord> areas;
  bool loaded = false;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
};

// Exit code of a run that left steps for the next one (EX_UNAVAILABLE; no
// DOS error number is 69).
constexpr int kStepsWaitingExitCode = 69;

struct RunContext {
  RunContext(Console& c, Clock& k) : console(c), clock(k) {}

  Console& console;
  Clock& clock;

  HostSettings settings;           // ferro.toml, read before the run; read-only
  std::vector<std::string> args;  // the mode word and the words after it
  std::string start_directory;    // DOS form, no trailing separator
  std::string work_dir;           // start directory + "\WORK\"
  std::string hold_dir;           // start directory + "\HOLD\"
  std::string journal_dir;        // start directory + "\JOURNAL\"
  std::string mode_word;
  std::string start_time;

  SystemConfig config;
  std::vector<NodeRecord> nodes;  // NodeList, in file order
  uint16_t area_count = 0;
  AreaRecord current_area;
  AreaCache area_cache;
  bool area_found = false;

  AddressList seen_by{kSeenByWidth};
  AddressList path{kPathWidth};
  std::vector<ImportEntry> import_tally;
  BbsAccess bbs;

  bool log_enabled = false;
  dos::DosFile log;
  // Called with the DOS error number when a log line cannot be written.
  // The program's entry ends the run there: every line after it would be
  // lost as well, at any point of the run.
  std::function<void(int dos_error)> lost_output;

  // The file whose unpacking failed in the archive step: it is not repacked
  // from what came out of it (archive stage).
  std::string failed_unpack;
  // The last TIC name this run wrote ("TI" and six digits), so a burst of
  // TICs within one hundredth does not walk past every name it already took.
  std::string last_tic_stem;
  // The clock's stem the names up to last_tic_stem were counted on from:
  // between the two, every name is this run's.
  std::string first_tic_stem;
  // The serial of the last MSGID line this run wrote, so that none repeats.
  std::optional<uint32_t> last_msgid_serial;
  // A step of an accepted TIC failed for a reason that may pass (a full
  // disk, a full netmail directory): its journal record waits for the next
  // run, and this one ends with kStepsWaitingExitCode.
  bool steps_waiting = false;

  // The dupe history while the TIC pipeline runs with the dupe check on,
  // and the key of the TIC the check last let through, recorded once its
  // file is in its area.
  DupeHistory* dupes = nullptr;
  DupeKey dupe_key;
  // With the flow-file outbound: the lines of this run's downlinks, appended
  // at the end of the TIC run.
  FlowBatch flow_batch;
};
