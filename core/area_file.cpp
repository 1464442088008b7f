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

bool StatAreaFile(uint64_t* size, int64_t* mtime_ns, dos::DosError* error) {
  // One look at the file: as spelt, and only when that is not there
  // without regard to case.
  Result<dos::EntryFacts> e = dos::LookAtFollowed(kAreaFileName);
  if (e && !(e->attributes & (dos::kAttrDirectory | dos::kAttrHidden))) {
    *size = e->size;
    *mtime_ns = e->mtime_ns;
    return true;
  }
  *error = dos::kFileNotFound;
  return false;
}

}  // namespace

const std::vector<AreaRecord>& CurrentAreas(RunState& run, dos::DosError* error) {
  AreaCache& cache = run.area_cache;
  dos::DosError err = dos::kOk;
  uint64_t size = 0;
  int64_t mtime = 0;
  if (!StatAreaFile(&size, &mtime, &err)) {
    cache = AreaCache{};
  } else if (!cache.loaded || cache.size != size || cache.mtime_ns != mtime) {
    Result<std::string> data = dos::ReadWholeFile(kAreaFileName);
    err = data.dos_error();
    cache = AreaCache{};
    if (data) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data->data());
      for (size_t off = 0; off + kAreaRecordSize <= data->size(); off += kAreaRecordSize)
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
  dos::DosError err = dos::kOk;
  const std::vector<AreaRecord>& areas = CurrentAreas(state, &err);
  if (err != dos::kOk) return ReportIoError(io, err, true);
  if (n < 1 || n > areas.size()) return ReportIoError(io, dos::kDiskReadError, true);
  *area = areas[n - 1];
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
    state.area_cache = AreaCache{};  // the file, not our copy, says what it holds now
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
    dos::DosError err = dos::kOk;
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
