#include "netmail/message_numbers.h"

#include <map>

#include "common/little_endian.h"
#include "netmail/stored_message.h"
#include "platform/dos_error.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_failure.h"
#include "platform/name_lookup.h"

namespace {

struct KeptNumbers {
  NumberSet numbers;
  int64_t stamp = 0;
};

std::map<std::string, KeptNumbers>& Kept() {
  static std::map<std::string, KeptNumbers> kept;
  return kept;
}

// The reply-to word of the header of 1.msg, 0 when it cannot be read.
int32_t HighWaterMarkOf(const std::string& host_path) {
  dos::DosFile file;
  if (!file.Open(host_path, dos::OpenMode::kRead)) return 0;
  uint8_t header[msg::kReplyToOffset + 2] = {};
  Result<size_t> got = file.Read(header, sizeof header);
  (void)file.Close();
  if (!got || *got < sizeof header) return 0;
  return int32_t(le::GetU16(header, msg::kReplyToOffset));
}

}  // namespace

int32_t NumberSet::HighestFrom(int32_t n) const {
  for (int32_t m = n; m > 0; --m)
    if (Contains(m)) return m;
  return 0;
}

int32_t NumberSet::NextNew() const {
  int32_t above = Highest();
  if (high_water_ > above) above = high_water_;
  return (above < 1 ? 1 : above) + 1;
}

Status ScanNumbers(const std::string& host_dir, NumberSet* numbers) {
  // The time is taken before the search, so a change during it is noticed.
  int64_t stamp = dos::DirectoryStamp(host_dir);
  numbers->Clear();
  // Names alone: a directory of thirty thousand messages is not looked at
  // message by message. A directory named like a message keeps its number
  // from being taken, which is as safe as skipping it.
  Result<std::vector<std::string>> found = dos::FindNames(host_dir + "*.MSG");
  // A search that finds nothing answers "no more files", as DOS's does: a
  // directory without messages is scanned again each time.
  const dos::DosError error = !found           ? found.dos_error()
                              : found->empty() ? dos::kNoMoreFiles
                                               : dos::kOk;
  const std::vector<std::string> names = found ? std::move(*found) : std::vector<std::string>{};
  for (const std::string& name : names) {
    int32_t n = MessageNumberOfName(name);
    if (n == 0) continue;
    numbers->Add(n);
    if (n == 1) numbers->SetHighWater(HighWaterMarkOf(host_dir + name));
  }
  if (error != dos::kOk || stamp == 0) {
    Kept().erase(host_dir);
    return dos::DosFailure(error != dos::kOk ? error : dos::kPathNotFound, host_dir);
  }
  // A search that started watching the directory: from now on its stamp is
  // the watch's, which holds every change since the watch began.
  if (dos::StampMovesWithOwnChanges(stamp)) {
    int64_t watched = dos::KeptListingTime(host_dir);
    if (watched != 0 && !dos::StampMovesWithOwnChanges(watched)) stamp = watched;
  }
  KeptNumbers& k = Kept()[host_dir];
  k.numbers = *numbers;
  k.stamp = stamp;
  return {};
}

Status PresentNumbers(const std::string& host_dir, NumberSet* numbers, int64_t stamp_now) {
  auto it = Kept().find(host_dir);
  if (it != Kept().end() && it->second.stamp != 0 &&
      it->second.stamp == (stamp_now != 0 ? stamp_now : dos::DirectoryStamp(host_dir))) {
    *numbers = it->second.numbers;
    return {};
  }
  return ScanNumbers(host_dir, numbers);
}

void NoteOwnChange(const std::string& host_dir, int64_t stamp_before, int32_t added,
                   int32_t removed) {
  auto it = Kept().find(host_dir);
  if (it == Kept().end()) return;
  if (stamp_before == 0 || it->second.stamp != stamp_before) {
    Kept().erase(it);
    return;
  }
  if (added) it->second.numbers.Add(added);
  if (removed) it->second.numbers.Remove(removed);
  // A watched directory's stamp stays as it was through our own changes.
  if (!dos::StampMovesWithOwnChanges(stamp_before)) return;
  // The platform looked at the directory's time right after the change,
  // when it keeps a listing of it; otherwise look now.
  int64_t after = dos::KeptListingTime(host_dir);
  it->second.stamp = after != 0 ? after : dos::DirectoryStamp(host_dir);
}
