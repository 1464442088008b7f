#include "processor/node_status.h"

#include <algorithm>
#include <cstdio>

#include "common/fido_address.h"
#include "common/text.h"
#include "config/data_file_names.h"
#include "config/system_config.h"
#include "core/dupe_history.h"
#include "core/journal_store.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/run_lock.h"

namespace {

int64_t CalendarOfMtime(int64_t mtime_ns) {
  int64_t seconds = mtime_ns / 1000000000;
  if (mtime_ns % 1000000000 < 0) --seconds;
  return CalendarSeconds(LocalDateTime(seconds));
}

// "2026-03-07 14:05": a CalendarSeconds reading as it reads on its calendar.
std::string TimeOf(int64_t calendar_seconds) {
  const DosDateTime t = UniversalDateTime(calendar_seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return text;
}

// "3 h 5 min", "2 d 4 h": how long, to the unit that matters.
std::string HowLong(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds < 3600) return std::to_string(seconds / 60) + " min";
  if (seconds < 86400)
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
  return std::to_string(seconds / 86400) + " d " + std::to_string(seconds % 86400 / 3600) + " h";
}

Status ReadConfig(SystemConfig* config) {
  Result<std::string> bytes = dos::ReadWholeFile(kConfigFileName);
  if (!bytes)
    return ExitWith(1, std::string("Unable to open ") + kConfigFileName + ": " +
                           IoFailureText(bytes.dos_error()));
  *config = DecodeSystemConfig(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  return {};
}

void AddHeld(NodeStatus& status, const HistorySnapshot& history, const std::string& place,
             const std::string& directory) {
  for (const dos::DirEntry& e : dos::FindFilesOrNone(directory + "*.*", dos::kAttrDirectory,
                                                     dos::SearchOrder::kOldestFirst)) {
    if (e.name.empty()) continue;
    HeldEntry held{place, e.name, e.size, CalendarOfMtime(e.mtime_ns), {}};
    auto known = history.held.find(UpperCase(e.name));
    if (known != history.held.end()) {
      held.reason = known->second.reason;
      held.since = known->second.since;
    }
    status.held.push_back(std::move(held));
  }
}

void AddWaitingTics(NodeStatus& status, const SystemConfig& cfg) {
  for (const dos::DirEntry& e : dos::FindFilesOrNone(cfg.InboundPath + "*.TIC", 0)) {
    const std::string name = cfg.InboundPath + e.name;
    // Never opened unless plain: a FIFO would hang the look.
    Result<dos::EntryFacts> facts = dos::LookAtEntry(name);
    if (!facts || facts->kind != dos::EntryKind::kRegular) continue;
    Result<std::string> read = dos::ReadWholeFile(name);
    if (!read) continue;
    std::string& text = *read;
    size_t end = text.find('\x1a');
    if (end != std::string::npos) text.resize(end);
    ReceivedTic tic = ParseTic(text);
    if (tic.info.File.empty()) continue;
    if (!dos::FindFilesOrNone(cfg.InboundPath + tic.info.File, 0).empty()) continue;
    status.waiting.push_back({e.name, tic.info.File, tic.info.Area, CalendarOfMtime(e.mtime_ns)});
  }
}

void AddUnfinished(NodeStatus& status, const std::string& journal_dir) {
  if (!dos::GetAttributes(journal_dir)) return;
  JournalStore journal(journal_dir, JournalSync::kNo);
  Result<std::vector<std::string>> pending = journal.Pending();
  if (!pending) {
    status.problems.push_back(pending.error().text);
    return;
  }
  for (const std::string& name : *pending) {
    UnfinishedImport entry;
    entry.record = name;
    Result<JournalRecord> record = journal.Load(name);
    if (!record) {
      entry.problem = record.error().text;
      status.unfinished.push_back(std::move(entry));
      continue;
    }
    const JournalRecord& r = *record;
    entry.tic = r.tic_name;
    entry.file = r.tic.File;
    entry.area = r.tic.Area;
    if (r.held) {
      entry.steps.push_back("hold");
    } else {
      const std::pair<bool, const char*> steps[] = {{r.moved, "move"},
                                                    {r.listed, "listing"},
                                                    {r.indexed, "index"},
                                                    {r.tic_deleted, "TIC deleted"},
                                                    {r.magic, "magic name"}};
      for (const auto& [done, what] : steps)
        if (!done) entry.steps.push_back(what);
      for (const JournalDownlink& d : r.downlinks)
        if (!d.done) entry.downlinks.push_back(FormatAddress(d.address));
    }
    status.unfinished.push_back(std::move(entry));
  }
}

// The outbound's directories: the root, and beside it one per other zone
// ("outbound.002").
std::vector<std::string> OutboundDirectories(const std::string& root) {
  std::string host_root = root;
  while (host_root.size() > 1 && host_root.back() == '/') host_root.pop_back();
  std::vector<std::string> dirs{host_root + "/"};
  size_t cut = host_root.find_last_of('/');
  if (cut == std::string::npos) return dirs;
  const std::string parent = host_root.substr(0, cut + 1);
  for (const dos::DirEntry& e :
       dos::FindFilesOrNone(host_root + ".*", dos::kAttrDirectory, dos::SearchOrder::kByName))
    if ((e.attributes & dos::kAttrDirectory) && parent + e.name != host_root)
      dirs.push_back(parent + e.name + "/");
  return dirs;
}

void AddOutbound(NodeStatus& status, const HostSettings& settings) {
  if (settings.outbound_mode != OutboundMode::kFlowFiles || settings.bso_root.empty()) return;
  for (const std::string& dir : OutboundDirectories(settings.bso_root)) {
    for (const char* pattern : {"*.BSY", "*.CSY"}) {
      for (const dos::DirEntry& e : dos::FindFilesOrNone(dir + pattern, 0)) {
        const int64_t since = CalendarOfMtime(e.mtime_ns);
        status.busy_flags.push_back(
            {dir + e.name, since, status.now - since > settings.stale_busy_minutes * 60});
      }
    }
    for (const dos::DirEntry& e : dos::FindFilesOrNone(dir + "*.?LO", 0)) {
      FlowFile flow{dir + e.name, {}};
      Result<std::string> read = dos::ReadWholeFile(dir + e.name);
      if (read) {
        const std::string& text = *read;
        size_t at = 0;
        while (at < text.size()) {
          size_t end = text.find('\n', at);
          if (end == std::string::npos) end = text.size();
          std::string line = text.substr(at, end - at);
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (!line.empty()) flow.lines.push_back(std::move(line));
          at = end + 1;
        }
      }
      status.flow_files.push_back(std::move(flow));
    }
  }
}

std::string Join(const std::vector<std::string>& items, const char* between) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? between : "") + items[i];
  return out;
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonString(items[i]);
  return out + "]";
}

template <typename T, typename F>
std::string JsonArray(const std::vector<T>& items, F object) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n  " : "\n  ") + object(items[i]);
  return out + (items.empty() ? "]" : "\n ]");
}

std::string RunLine(const RunRow& run) {
  std::string line = TimeOf(run.started) + " " + run.mode;
  if (run.exit_code < 0)
    line += run.ended == 0 ? ", no end recorded" : "";
  else
    line += ", exit " + std::to_string(run.exit_code);
  if (run.ended > 0) line += ", " + HowLong(run.ended - run.started);
  line += ", " + std::to_string(run.imports) + " imported, " + std::to_string(run.forwards) +
          " forwarded, " + std::to_string(run.held) + " held";
  return line;
}

}  // namespace

Result<NodeStatus> GatherNodeStatus(RunIo& io, const RunSetup& setup) {
  NodeStatus status;
  status.now = CalendarSeconds(io.clock.Now());
  SystemConfig cfg;
  TRY(ReadConfig(&cfg));
  status.address = FormatAddress(cfg.MainAka);
  std::string start = dos::CurrentDirectoryDosForm();
  if (!start.empty() && (start.back() == '\\' || start.back() == '/')) start.pop_back();
  status.run_going = dos::RunIsGoing("");

  HistorySnapshot history;
  if (setup.settings.history_days > 0) {
    Result<HistorySnapshot> read = ReadRunHistory(start + "\\" + kRunHistoryFileName, 5);
    if (read)
      history = std::move(read).value();
    else
      status.problems.push_back(read.error().text);
  }
  AddHeld(status, history, "HOLD", start + "\\HOLD\\");
  if (!cfg.BadFilesPath.empty()) AddHeld(status, history, "BAD", cfg.BadFilesPath);
  AddWaitingTics(status, cfg);
  AddUnfinished(status, start + "\\JOURNAL\\");
  AddOutbound(status, setup.settings);
  if (setup.settings.dupe_check) {
    Result<int64_t> count = CountDupeHistory(start + "\\" + kDupeHistoryFileName);
    if (count)
      status.dupe_entries = *count;
    else
      status.problems.push_back(count.error().text);
  }
  status.last_runs = std::move(history.last_runs);
  return status;
}

bool NothingWaits(const NodeStatus& s) {
  return s.held.empty() && s.waiting.empty() && s.unfinished.empty() && s.busy_flags.empty() &&
         s.flow_files.empty() && s.problems.empty();
}

std::string FormatStatusText(const NodeStatus& s) {
  const std::string going = s.run_going ? "A run is going now. " : "";
  if (NothingWaits(s)) {
    std::string line = going + "Nothing waits";
    if (s.dupe_entries) line += "; dupe history " + std::to_string(*s.dupe_entries) + " entries";
    if (!s.last_runs.empty()) line += "; last run " + RunLine(s.last_runs.front());
    return line + ".\n";
  }
  std::string out;
  if (s.run_going) out += "A run is going now: what follows may change as you read it.\n";
  if (!s.held.empty()) {
    out += "Held (" + std::to_string(s.held.size()) + "):\n";
    for (const HeldEntry& h : s.held)
      out += "  " + h.place + " " + h.name + "  " + std::to_string(h.size) + " bytes, since " +
             TimeOf(h.since) + " - " + (h.reason.empty() ? "reason not recorded" : h.reason) + "\n";
  }
  if (!s.waiting.empty()) {
    out += "TICs waiting for their file (" + std::to_string(s.waiting.size()) + "):\n";
    for (const WaitingTic& w : s.waiting)
      out += "  " + w.tic + "  " + w.file + " for " + w.area + ", waiting " +
             HowLong(s.now - w.since) + " (since " + TimeOf(w.since) + ")\n";
  }
  if (!s.unfinished.empty()) {
    out += "Unfinished journal steps (" + std::to_string(s.unfinished.size()) + "):\n";
    for (const UnfinishedImport& u : s.unfinished) {
      if (!u.problem.empty()) {
        out += "  " + u.record + "  does not read: " + u.problem + "\n";
        continue;
      }
      out += "  " + u.record + "  " + u.tic + " - " + u.file + " for " + u.area;
      if (!u.steps.empty()) out += "; steps: " + Join(u.steps, ", ");
      if (!u.downlinks.empty()) out += "; not sent to " + Join(u.downlinks, ", ");
      out += "\n";
    }
  }
  if (!s.busy_flags.empty()) {
    out += "Busy flags (" + std::to_string(s.busy_flags.size()) + "):\n";
    for (const BusyFlag& b : s.busy_flags)
      out += "  " + b.path + "  since " + TimeOf(b.since) + (b.stale ? ", stale" : "") + "\n";
  }
  if (!s.flow_files.empty()) {
    out += "Flow files (" + std::to_string(s.flow_files.size()) + "):\n";
    for (const FlowFile& f : s.flow_files) {
      out += "  " + f.path + "  " + std::to_string(f.lines.size()) + " lines\n";
      for (const std::string& line : f.lines) out += "    " + line + "\n";
    }
  }
  for (const std::string& p : s.problems) out += "Not looked at: " + p + "\n";
  if (s.dupe_entries) out += "Dupe history: " + std::to_string(*s.dupe_entries) + " entries\n";
  if (!s.last_runs.empty()) {
    out += "Last runs:\n";
    for (const RunRow& r : s.last_runs) out += "  " + RunLine(r) + "\n";
  }
  return out;
}

std::string FormatStatusJson(const NodeStatus& s) {
  std::string out = "{\n \"now\": " + JsonString(TimeOf(s.now)) +
                    ",\n \"run_going\": " + (s.run_going ? "true" : "false") +
                    ",\n \"nothing_waits\": " + (NothingWaits(s) ? "true" : "false");
  out += ",\n \"held\": " + JsonArray(s.held, [](const HeldEntry& h) {
           return "{\"place\": " + JsonString(h.place) + ", \"name\": " + JsonString(h.name) +
                  ", \"size\": " + std::to_string(h.size) +
                  ", \"since\": " + JsonString(TimeOf(h.since)) + ", \"reason\": " +
                  (h.reason.empty() ? std::string("null") : JsonString(h.reason)) + "}";
         });
  out += ",\n \"waiting_tics\": " + JsonArray(s.waiting, [&s](const WaitingTic& w) {
           return "{\"tic\": " + JsonString(w.tic) + ", \"file\": " + JsonString(w.file) +
                  ", \"area\": " + JsonString(w.area) +
                  ", \"since\": " + JsonString(TimeOf(w.since)) + ", \"waiting_seconds\": " +
                  std::to_string(std::max<int64_t>(0, s.now - w.since)) + "}";
         });
  out += ",\n \"unfinished\": " + JsonArray(s.unfinished, [](const UnfinishedImport& u) {
           return "{\"record\": " + JsonString(u.record) + ", \"tic\": " + JsonString(u.tic) +
                  ", \"file\": " + JsonString(u.file) + ", \"area\": " + JsonString(u.area) +
                  ", \"steps\": " + JsonList(u.steps) +
                  ", \"downlinks\": " + JsonList(u.downlinks) + ", \"problem\": " +
                  (u.problem.empty() ? std::string("null") : JsonString(u.problem)) + "}";
         });
  out += ",\n \"busy_flags\": " + JsonArray(s.busy_flags, [](const BusyFlag& b) {
           return "{\"path\": " + JsonString(b.path) +
                  ", \"since\": " + JsonString(TimeOf(b.since)) +
                  ", \"stale\": " + (b.stale ? "true" : "false") + "}";
         });
  out += ",\n \"flow_files\": " + JsonArray(s.flow_files, [](const FlowFile& f) {
           return "{\"path\": " + JsonString(f.path) + ", \"lines\": " + JsonList(f.lines) + "}";
         });
  out += ",\n \"dupe_history_entries\": " +
         (s.dupe_entries ? std::to_string(*s.dupe_entries) : std::string("null"));
  out += ",\n \"last_runs\": " + JsonArray(s.last_runs, [](const RunRow& r) {
           return "{\"started\": " + JsonString(TimeOf(r.started)) + ", \"ended\": " +
                  (r.ended > 0 ? JsonString(TimeOf(r.ended)) : std::string("null")) +
                  ", \"mode\": " + JsonString(r.mode) + ", \"exit_code\": " +
                  (r.exit_code < 0 ? std::string("null") : std::to_string(r.exit_code)) +
                  ", \"imported\": " + std::to_string(r.imports) +
                  ", \"forwarded\": " + std::to_string(r.forwards) +
                  ", \"held\": " + std::to_string(r.held) + "}";
         });
  out += ",\n \"problems\": " + JsonList(s.problems);
  return out + "\n}\n";
}

int RunStatus(RunIo& io, const RunSetup& setup, bool json) {
  Result<NodeStatus> status = GatherNodeStatus(io, setup);
  if (!status) {
    io.console.Line(status.error().text);
    return ExitCodeOf(status.error());
  }
  const std::string text = json ? FormatStatusJson(*status) : FormatStatusText(*status);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  return 0;
}
