#include "core/area_file.h"

#include "config/record_file.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_path.h"

namespace {

bool StatAreaFile(uint64_t* size, int64_t* mtime_ns, int* error) {
  // One look at the file: as spelt, and only when that is not there
  // without regard to case.
  dos::EntryFacts e;
  if (dos::LookAtFollowed(kAreaFileName, &e) == 0 &&
      !(e.attributes & (dos::kAttrDirectory | dos::kAttrHidden))) {
    *size = e.size;
    *mtime_ns = e.mtime_ns;
    return true;
  }
  *error = dos::kFileNotFound;
  return false;
}

}  // namespace

const std::vector<AreaRecord>& CurrentAreas(RunState& run, int* error) {
  AreaCache& cache = run.area_cache;
  int err = 0;
  uint64_t size = 0;
  int64_t mtime = 0;
  if (!StatAreaFile(&size, &mtime, &err)) {
    cache = AreaCache{};
  } else if (!cache.loaded || cache.size != size || cache.mtime_ns != mtime) {
    std::string data;
    err = dos::ReadWholeFile(kAreaFileName, &data);
    cache = AreaCache{};
    if (err == 0) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
      for (size_t off = 0; off + kAreaRecordSize <= data.size(); off += kAreaRecordSize)
        cache.areas.push_back(DecodeAreaRecord(bytes + off, kAreaRecordSize));
      cache.loaded = true;
      cache.size = size;
      cache.mtime_ns = mtime;
    }
  }
  if (error) *error = err;
  return cache.areas;
}

Status ReadArea(RunIo& io, RunState& state, uint16_t n, AreaRecord* area) {
  int err = 0;
  const std::vector<AreaRecord>& areas = CurrentAreas(state, &err);
  if (err) return ReportIoError(io, err, true);
  if (n < 1 || n > areas.size()) return ReportIoError(io, dos::kDiskReadError, true);
  *area = areas[n - 1];
  return {};
}

Status WriteArea(RunIo& io, RunState& state, uint16_t n, const AreaRecord& area) {
  if (n < 1) return ReportIoError(io, dos::kDiskWriteError, true);
  dos::DosFile f;
  if (int e = f.Open(kAreaFileName, dos::OpenMode::kReadWrite)) return ReportIoError(io, e, true);
  std::array<uint8_t, kAreaRecordSize> bytes = EncodeAreaRecord(area);
  int write_error = f.WriteAt(uint64_t(n - 1) * kAreaRecordSize, bytes.data(), bytes.size());
  if (write_error) {
    TRY(ReportIoError(io, write_error, true));
    state.area_cache = AreaCache{};  // the file, not our copy, says what it holds now
  }
  if (int e = f.Close()) {
    TRY(ReportIoError(io, e, true));
    return RunEnds(e);
  }
  // Our own write updates the copy at once: the file's time stamp may not
  // have moved (coarse clocks), so it cannot tell us.
  AreaCache& cache = state.area_cache;
  if (write_error == 0 && cache.loaded && n <= cache.areas.size() + 1) {
    AreaRecord stored = DecodeAreaRecord(bytes.data(), bytes.size());
    if (n == cache.areas.size() + 1)
      cache.areas.push_back(stored);
    else
      cache.areas[n - 1] = stored;
    int err = 0;
    if (!StatAreaFile(&cache.size, &cache.mtime_ns, &err)) cache = AreaCache{};
  } else {
    cache = AreaCache{};
  }
  return {};
}

uint16_t NextAreaNumber(const RunState& state) {
  uint64_t count = state.area_count;
  int64_t on_disk = RecordCountOf(kAreaFileName, kAreaRecordSize);
  if (on_disk > int64_t(count)) count = uint64_t(on_disk);
  return count >= 65535 ? 0 : uint16_t(count + 1);
}
