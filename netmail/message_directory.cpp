#include "netmail/message_directory.h"

#include <algorithm>

#include "common/buffered_file.h"
#include "common/text.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/name_lookup.h"

namespace {

// A failure as the netmail lines word it: the text of its DOS error alone.
Failure AsWorded(const Failure& failed) {
  return Reworded(failed, IoFailureText(failed.dos_error));
}

// A failure known without asking the host, worded so.
Failure Worded(dos::DosError error) { return Fail(error, IoFailureText(error)); }

// Every number taken: what the line about the failed write says, rather
// than "File already exists" of a directory that holds no such file.
Failure DirectoryFull() {
  return Fail(dos::kFileExists, "the directory is full: every message number up to " +
                                    std::to_string(msg::kHighestMessageNumber) + " is taken");
}

// Removes a message file not put in place, telling the kept numbers.
void RemoveUnplaced(const std::string& host_dir, const std::string& temporary) {
  int64_t before = dos::DirectoryStamp(host_dir);
  (void)dos::DeleteFile(temporary);  // a stray left behind is cleaned at the next start
  NoteOwnChange(host_dir, before, 0, 0);
}

}  // namespace

std::string MessageDirectoryName(std::string_view location) {
  std::string name = CutTo(location, 110);
  if (!name.empty() && name.back() != '\\') name += '\\';
  return name;
}

Result<MessageDirectory> MessageDirectory::Open(std::string_view location) {
  MessageDirectory d;
  d.location_ = MessageDirectoryName(location);
  const std::string dos_name = d.location_.empty() ? "." : d.location_;
  // A directory there as spelt is what resolving the name would give (an
  // exact match wins): its stamp, taken with one look at most, tells that
  // it is one. A watched directory needs no look here: a write brings its
  // listing up to date before it chooses a number (see Write).
  std::string spelt = dos::SpeltHostPath(dos_name);
  int64_t stamp = spelt.empty() ? 0 : dos::KeptListingTime(spelt);
  if (stamp == 0 || dos::StampMovesWithOwnChanges(stamp))
    stamp = spelt.empty() ? 0 : dos::DirectoryStamp(spelt);
  const bool exact = stamp != 0;
  d.host_ = exact ? spelt : dos::ResolveHostPath(dos_name).path;
  if (!d.host_.empty() && d.host_.back() != '/') d.host_ += '/';
  if (!exact && (d.host_.empty() || (stamp = dos::DirectoryStamp(d.host_)) == 0))
    return Fail(dos::kPathNotFound, d.location_ + " is not a directory");
  // The numbers as a scan would find them, from what this run already knows
  // of the directory while nothing else has changed it.
  if (!PresentNumbers(d.host_, &d.numbers_, stamp).ok()) d.numbers_.Clear();
  // A first search may have started watching the directory: the numbers
  // are then current at the watch's stamp.
  const int64_t kept = dos::KeptListingTime(d.host_);
  d.numbers_stamp_ = kept != 0 && !dos::StampMovesWithOwnChanges(kept) ? kept : stamp;
  return d;
}

Status MessageDirectory::Rescan() {
  if (host_.empty()) {
    numbers_.Clear();
    return Worded(dos::kPathNotFound);
  }
  numbers_stamp_ = 0;
  if (Status scanned = ScanNumbers(host_, &numbers_); !scanned) return AsWorded(scanned.error());
  numbers_stamp_ = dos::KeptListingTime(host_);
  return {};
}

int32_t MessageDirectory::NextAfter(int32_t n) const {
  for (int32_t m = std::max(n, 0) + 1; m <= msg::kHighestMessageNumber; ++m)
    if (numbers_.Contains(m)) return m;
  return 0;
}

std::string MessageDirectory::FileOf(int32_t n) const {
  if (n < 1 || host_.empty()) return {};
  std::string stem = host_ + std::to_string(n) + ".";
  // The usual spellings first, then every other mix of cases.
  static const char* const kExtensions[] = {"msg", "MSG", "Msg", "mSG", "MsG", "mSg", "MSg", "msG"};
  for (const char* ext : kExtensions) {
    Result<dos::DirEntry> entry = dos::ExactEntry(stem + ext);
    if (entry && !(entry->attributes & dos::kAttrDirectory)) return stem + ext;
  }
  return {};
}

Result<StoredMessage> MessageDirectory::Read(int32_t n) const {
  std::string path = FileOf(n);
  if (path.empty()) return Worded(dos::kFileNotFound);
  BufferedFile file;
  if (Status opened = file.Open(path, BufferedFile::IfMissing::kFail); !opened)
    return AsWorded(opened.error());
  // The text ends at its first zero byte: what lies after it is not read.
  const uint64_t size = file.Size();
  std::string bytes;
  char chunk[BufferedFile::kWindowSize];
  while (bytes.size() < size) {
    if (!file.Seek(bytes.size())) break;
    Result<size_t> read = file.ReadBlock(chunk, sizeof chunk);
    if (!read || *read == 0) break;
    const size_t got = size_t(std::min<uint64_t>(*read, size - bytes.size()));
    const size_t from = bytes.size();
    bytes.append(chunk, got);
    if (bytes.size() > msg::kHeaderSize &&
        bytes.find('\0', std::max(from, msg::kHeaderSize)) != std::string::npos)
      break;
  }
  (void)file.Close();  // opened for reading: nothing of ours to lose
  return DecodeStoredMessage(bytes);
}

bool MessageDirectory::NumberTaken(int32_t n) const {
  return n > msg::kHighestMessageNumber ||
         !dos::EntryNoCase(host_, std::to_string(n) + ".msg", dos::LookupFor::kNew).empty();
}

Status MessageDirectory::Write(const StoredMessage& message, const DosDateTime& now,
                               std::string* file) {
  *file = host_.empty() ? location_ : host_;
  if (host_.empty()) return Worded(dos::kPathNotFound);

  // Another program may have stored or deleted messages since the numbers
  // were read (a directory kept open for a run's attaches read them at its
  // first message). One lookup in the directory's kept listing, not a probe
  // per spelling, tells whether the number is free and brings the listing
  // and its stamp up to date.
  int32_t n = numbers_.NextNew();
  bool taken = NumberTaken(n);
  // Whether the numbers are the directory's as it is now: then one beyond
  // the highest says it is full, and searching it again would only say so
  // once more (for every attach of a run that fills it).
  bool current = true;
  // (Full, no lookup above read the directory's change events: the stamp
  // does, so that room another program made is seen.)
  const int64_t stamp =
      n > msg::kHighestMessageNumber ? dos::DirectoryStamp(host_) : dos::KeptListingTime(host_);
  if (numbers_stamp_ != 0 && !dos::StampMovesWithOwnChanges(numbers_stamp_)) {
    // A watched directory's stamp moved only if another program changed it
    // since the numbers were taken.
    if (stamp != numbers_stamp_) taken = true, current = false;
  } else {
    // Otherwise the run's kept numbers at the directory's time (see
    // message_numbers.h), read again when that time moved.
    if (!PresentNumbers(host_, &numbers_, stamp).ok()) numbers_.Clear();
    numbers_stamp_ = dos::KeptListingTime(host_);
    if (numbers_.NextNew() != n) {
      n = numbers_.NextNew();
      taken = NumberTaken(n);
    }
  }
  if (taken && (n <= msg::kHighestMessageNumber || !current)) {
    (void)Rescan();  // a directory that cannot be searched leaves no number free
    n = numbers_.NextNew();
  }
  // Every number is taken: nothing is stored, nothing is replaced.
  if (n > msg::kHighestMessageNumber) return DirectoryFull();

  // The check above just looked at the directory's time, which the platform
  // keeps with its listing: the time before our create.
  int64_t before = dos::KeptListingTime(host_);
  if (before == 0) before = dos::DirectoryStamp(host_);
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(host_, "ferro", ".tmp");
  if (!made) return AsWorded(made.error());
  const std::string temporary = made->name;
  NoteOwnChange(host_, before, 0, 0);
  BufferedFile out;
  out.AdoptEmpty(std::move(made->file));
  StoredMessage stamped = message;
  stamped.date_arrived = PackedDateTime(now);
  const std::string bytes = EncodeStoredMessage(stamped);
  const Status written = out.WriteBlock(bytes.data(), bytes.size());
  numbers_.Add(n);
  *file = host_ + std::to_string(n) + ".msg";

  Status code = out.Close();
  if (code) code = written;
  // A message another program stored under the number after the check (in
  // the same tick of the directory's clock the listing cannot show it) sends
  // ours to the next number, and so on until one is free: a tosser storing
  // a message every few milliseconds into a directory of thousands takes
  // number after number while a rescan would read them all, so the choice
  // goes up from the one lost without reading the directory again. Only a
  // directory with every number taken refuses the message.
  for (int tries = 0; code; ++tries) {
    // The platform looked at the directory's time right after our create;
    // a retry looks again.
    before = tries == 0 ? dos::KeptListingTime(host_) : 0;
    if (before == 0) before = dos::DirectoryStamp(host_);
    code = dos::ExactRenameNoReplace(temporary, *file);
    if (code) {
      NoteOwnChange(host_, before, n, 0);
      return {};
    }
    if (code.dos_error() != dos::kFileExists) break;
    // One lookup per number in the listing the platform keeps up to date
    // passes over those stored in another spelling meanwhile.
    do ++n;
    while (n <= msg::kHighestMessageNumber && NumberTaken(n));
    if (n > msg::kHighestMessageNumber) {
      *file = host_;
      RemoveUnplaced(host_, temporary);
      return DirectoryFull();
    }
    numbers_.Add(n);
    *file = host_ + std::to_string(n) + ".msg";
    code = {};
  }
  RemoveUnplaced(host_, temporary);
  return AsWorded(code.error());
}

Status MessageDirectory::Delete(int32_t n) {
  std::string path = FileOf(n);
  Status deleted = Worded(dos::kFileNotFound);
  if (!path.empty()) {
    int64_t before = dos::DirectoryStamp(host_);
    deleted = dos::DeleteFile(path);
    if (deleted) NoteOwnChange(host_, before, 0, n);
  }
  numbers_.Remove(n);
  if (!deleted) return AsWorded(deleted.error());
  return {};
}
