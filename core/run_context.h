// The run of `ferro` in its parts: what it read at start, its I/O, and what
// it changes as it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/host_settings.h"
#include "config/list_records.h"
#include "config/system_config.h"
#include "core/announced_files.h"
#include "core/dupe_history.h"
#include "core/index_batch.h"
#include "core/run_history.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/directory_watch.h"
#include "platform/file_system.h"
#include "tribbs/bbs_access.h"

class RobotStore;
struct FlowBatch;

// What a log line is about, for the JSON log: the TIC at hand, its area,
// file and sending node; empty when the line is about none.
struct LogFields {
  std::string tic, area, file, node;
};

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
  // A watch of the file made before it was read: while it tells of no
  // change, the copy holds without a look at the file.
  std::optional<dos::ContentsWatch> watch;
  // The change events' readings when the step (a TIC) began; none outside
  // steps, where every call reads the waiting events.
  std::optional<uint64_t> readings_at_step;
};

// Exit code of a run that left steps for the next one (EX_UNAVAILABLE; no
// DOS error number is 69).
constexpr int kStepsWaitingExitCode = 69;

// What the run reads at start-up, before its mode begins. Start-up
// (processor/main.cpp and startup.cpp) fills it through SetupToLoad; the
// run holds it as const RunSetup& from then on.
struct RunSetup {
  HostSettings settings;          // ferro.toml, read before the run
  std::vector<std::string> args;  // the mode word and the words after it
  std::string mode_word;
  std::string start_time;
  std::string start_directory;  // DOS form, no trailing separator
  std::string work_dir;         // start directory + "\WORK\"
  std::string hold_dir;         // start directory + "\HOLD\"
  std::string journal_dir;      // start directory + "\JOURNAL\"
  SystemConfig config;
};

// The run's ways out and in: the console, the clock, the log and the BBS
// data files.
struct RunIo {
  RunIo(Console& c, Clock& k) : console(c), clock(k) {}

  Console& console;
  Clock& clock;
  bool log_enabled = false;
  dos::DosFile log;
  // The form of the log's lines: the settings' [log], taken when the log
  // opens; the DOS form until then.
  LogStyle log_style;
  // Called with the DOS error number when a log line cannot be written.
  // The program's entry ends the run there: every line after it would be
  // lost as well, at any point of the run.
  std::function<void(dos::DosError)> lost_output;
  BbsAccess bbs;
  // [log] json: the file of JSON lines, and what the line at hand is about
  // (the pipeline sets the TIC's fields while it handles one).
  bool json_log_enabled = false;
  dos::DosFile json_log;
  LogFields log_fields;
  // The last two lines the run logged (or would have, without a log): a
  // file set aside is recorded with the line that said why.
  std::string said_last;
  std::string said_before;
};

// What the run changes as it goes and keeps from one TIC or request to
// the next. Nothing of one TIC alone lives here: that is a TicAtHand.
struct RunState {
  // The records of TICPASS.DAT, in file order: read at start-up, and the
  // robot's password change writes the new password here as it writes
  // the file, so a later request or TIC of the same run sees it.
  std::vector<NodeRecord> nodes;
  // The records of TICAREAS.DAT: counted at start, one more for each area
  // the robot adds; the records themselves as the file has them now.
  uint16_t area_count = 0;
  AreaCache area_cache;
  std::vector<ImportEntry> import_tally;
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
  // The dupe history while the TIC pipeline runs with the dupe check on.
  DupeHistory* dupes = nullptr;
  // The run history, when [history] days keeps one and it opened.
  RunHistory* history = nullptr;
  // The robot's store while the TIC pipeline runs with a [robot] setting
  // that needs it, and the downlinks paused in it (FormatAddress), which
  // forwarding passes over.
  RobotStore* robot_store = nullptr;
  std::vector<std::string> paused_nodes;
  // With the flow-file outbound: the lines of this run's downlinks, appended
  // at the end of the TIC run. The outbound layer above the core owns the
  // type and makes it at first use (FlowBatchOf, outbound/flow_batch.h);
  // a shared_ptr, since it may be destroyed where the type is unknown.
  std::shared_ptr<FlowBatch> flow_batch;
  // The file-index entries of this run's imports, written once per index
  // (see index_batch.h).
  IndexBatch index_batch;
  // WORK is known to hold no file: the TIC run's last cleaning left none,
  // and no program, copy or unpack has had it since. WORK is this run's
  // own scratch directory (the run lock keeps another run out), so nothing
  // else puts files there; while this holds, a search of it is not needed.
  bool work_known_empty = false;
  // With [announce] set up: the files this run listed, for the echomail
  // announcements at its end.
  std::vector<AnnouncedFile> announced;
};

// The run: main owns it and passes it down. A function takes the parts it
// uses (the setup always as const RunSetup&); only the steps that use all
// three take the whole run.
struct RunContext {
  RunContext(Console& c, Clock& k) : io(c, k) {}
  // `setup` refers to the run's own loaded_setup_.
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // The one way to write the setup: start-up while it loads it (and a test
  // building the run it wants). Every step after reads `setup`.
  RunSetup& SetupToLoad() { return loaded_setup_; }

  RunIo io;
  const RunSetup& setup = loaded_setup_;
  RunState state;

 private:
  RunSetup loaded_setup_;
};
