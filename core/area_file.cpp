#include "core/area_file.h"

#include "config/record_file.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"

namespace {

// The size and time of the file, and where it is.
struct AreaFileFacts {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  std::string host_path;
};

Result<AreaFileFacts> StatAreaFile() {
  // One look at the file: as spelt, and only when that is not there
  // without regard to case.
  Result<dos::EntryFacts> e = dos::LookAtFollowed(kAreaFileName);
  if (e && !(e->attributes & (dos::kAttrDirectory | dos::kAttrHidden)))
    return AreaFileFacts{e->size, e->mtime_ns, std::move(e->host_path)};
  return dos::DosFailure(dos::kFileNotFound, kAreaFileName);
}

// Empties the copy; a step already begun stays begun.
void DropCopy(AreaCache& cache) {
  std::optional<uint64_t> step = cache.readings_at_step;
  cache = AreaCache{};
  cache.readings_at_step = step;
}

}  // namespace

void NewStepForAreas(RunState& run) { run.area_cache.readings_at_step = dos::WatchReadings(); }

Result<std::span<const AreaRecord>> CurrentAreas(RunState& run) {
  AreaCache& cache = run.area_cache;
  // A watched file that no event touched is as it was read: no look.
  if (cache.loaded && cache.watch && dos::ContentsUnchanged(*cache.watch, cache.readings_at_step))
    return std::span<const AreaRecord>(cache.areas);
  const bool touched = cache.watch.has_value();  // an event, or a watch that is gone
  Result<AreaFileFacts> facts = StatAreaFile();
  if (!facts) {
    DropCopy(cache);
    return facts.error();
  }
  if (!cache.loaded || touched || cache.size != facts->size || cache.mtime_ns != facts->mtime_ns) {
    // Watched before it is read, so that a change after the reading is told.
    std::optional<dos::ContentsWatch> watch = dos::WatchContents(facts->host_path);
    Result<std::string> data = dos::ReadWholeFile(kAreaFileName);
    DropCopy(cache);
    if (!data) return data.error();
    cache.watch = watch;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data->data());
    for (size_t off = 0; off + kAreaRecordSize <= data->size(); off += kAreaRecordSize)
      cache.areas.push_back(DecodeAreaRecord(bytes + off, kAreaRecordSize));
    cache.loaded = true;
    cache.size = facts->size;
    cache.mtime_ns = facts->mtime_ns;
  } else if (!cache.watch) {
    // The copy is the file as its look says; from now on the watch tells.
    cache.watch = dos::WatchContents(facts->host_path);
  }
  return std::span<const AreaRecord>(cache.areas);
}

std::span<const AreaRecord> CurrentAreasOrNone(RunState& run) {
  Result<std::span<const AreaRecord>> areas = CurrentAreas(run);
  return areas ? *areas : std::span<const AreaRecord>();
}

Status ReadArea(RunIo& io, RunState& state, uint16_t n, AreaRecord* area) {
  Result<std::span<const AreaRecord>> areas = CurrentAreas(state);
  if (!areas) return ReportIoError(io, areas.dos_error(), true);
  if (n < 1 || n > areas->size()) return ReportIoError(io, dos::kDiskReadError, true);
  *area = (*areas)[n - 1];
  return {};
}

Status WriteArea(RunIo& io, RunState& state, uint16_t n, const AreaRecord& area) {
  if (n < 1) return ReportIoError(io, dos::kDiskWriteError, true);
  dos::DosFile f;
  if (Status e = f.Open(kAreaFileName, dos::OpenMode::kReadWrite); !e)
    return ReportIoError(io, e, true);
  std::array<uint8_t, kAreaRecordSize> bytes = EncodeAreaRecord(area);
  Status written = f.WriteAt(uint64_t(n - 1) * kAreaRecordSize, bytes.data(), bytes.size());
  if (!written) {
    TRY(ReportIoError(io, written, true));
    DropCopy(state.area_cache);  // the file, not our copy, says what it holds now
  }
  if (Status e = f.Close(); !e) {
    TRY(ReportIoError(io, e, true));
    return RunEnds(dos::Number(e.dos_error()));
  }
  // Our own write updates the copy at once: the file's time stamp may not
  // have moved (coarse clocks), so it cannot tell us.
  AreaCache& cache = state.area_cache;
  if (written && cache.loaded && n <= cache.areas.size() + 1) {
    AreaRecord stored = DecodeAreaRecord(bytes.data(), bytes.size());
    if (n == cache.areas.size() + 1)
      cache.areas.push_back(stored);
    else
      cache.areas[n - 1] = stored;
    if (Result<AreaFileFacts> facts = StatAreaFile()) {
      cache.size = facts->size;
      cache.mtime_ns = facts->mtime_ns;
    } else {
      DropCopy(cache);
    }
  } else {
    DropCopy(cache);
  }
  return {};
}

uint16_t NextAreaNumber(const RunState& state) {
  uint64_t count = state.area_count;
  // An area file that cannot be looked at counts as the run counted it.
  Result<uint64_t> on_disk = RecordCountOf(kAreaFileName, kAreaRecordSize);
  if (on_disk && *on_disk > count) count = *on_disk;
  return count >= 65535 ? 0 : uint16_t(count + 1);
}
