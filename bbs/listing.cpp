#include "bbs/listing.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/file_ops.h"
#include "common/text.h"
#include "core/area_directory.h"
#include "core/date_text.h"
#include "core/import_tally.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "tribbs/bbs_access.h"

namespace {

constexpr size_t kWrapFill = 44;
constexpr size_t kDizLimit = 1999;
// Only this much of a FILE_ID.DIZ is ever read: a description is a few
// lines, and the file is another node's to make as large as it likes.
constexpr size_t kDizReadLimit = 8192;
constexpr const char* kUploadedByLine =
    "                               Uploaded By: FERRO Version 2.50 Beta         ";

// The text right-aligned in `width` columns; a longer text stays whole.
std::string RightAligned(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string FilledTo(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(text) + std::string(width - text.size(), ' ');
}

// Opens a text file for appending, creating it when it does not exist.
// `*size` gets its size before the append when that is known: one look at
// an existing file finds it and the host path the open then takes, so a
// listing appended for every file costs no second look.
Status OpenForAppend(dos::DosFile* file, std::string_view name, std::optional<uint64_t>* size) {
  *size = std::nullopt;
  Result<dos::EntryFacts> facts = dos::LookAtFollowed(name);
  // A directory or a read-only file is refused by the open below, as ever.
  if (facts && facts->kind == dos::EntryKind::kRegular &&
      !(facts->attributes & (dos::kAttrReadOnly | dos::kAttrDirectory))) {
    Status e = file->OpenExact(facts->host_path, dos::OpenMode::kAppend);
    if (e) {
      *size = facts->size;
      return e;
    }
  }
  Status e = file->Open(name, dos::OpenMode::kAppend);
  if (e.dos_error() == dos::kFileNotFound) e = file->Open(name, dos::OpenMode::kCreate);
  return e;
}

// FileSizeOf, without reading the whole directory when the name is exact.
uint32_t SizeOfFile(const std::string& name) {
  if (!dos::HasWildcards(dos::NameAndExtension(name))) {
    if (Result<uint64_t> size = dos::GetFileSize(name)) return uint32_t(*size);
  }
  return FileSizeOf(name);
}

// Text from another node as it may stand in a listing: control bytes shown
// as "." and a tab as a blank, so neither a reader's terminal nor the
// listing's columns are upset.
std::string ListingText(std::string_view text) {
  std::string out = ControlsShown(text);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

// One byte of a FILE_ID.DIZ as it goes into the description: line ends,
// ESC and tab are blanks, other control bytes ".".
uint8_t DizByte(uint8_t c) {
  if (c == 10 || c == 13 || c == 27 || c == '\t') return ' ';
  if (c < 32 || c == 127) return '.';
  return c;
}

// The name of an index entry in place (IndexName without a copy): an index
// of tens of thousands of entries is checked and searched on every import.
std::string_view NameIn(const char* entry_bytes) {
  size_t end = 2;
  while (end < kIndexEntrySize && entry_bytes[end] != 0) ++end;
  return std::string_view(entry_bytes + 2, end - 2);
}

std::string_view NameIn(const FileIndexEntry& entry) {
  return NameIn(reinterpret_cast<const char*>(entry.bytes.data()));
}

bool NameLess(const FileIndexEntry& a, const FileIndexEntry& b) { return NameIn(a) < NameIn(b); }

}  // namespace

void WrapText(Console& console, std::string_view s, DescriptionLines* out) {
  console.Line("Wrapping Text");
  for (std::string& line : out->lines) line.clear();
  size_t current = 0;
  size_t column = 0;
  std::vector<size_t> source;  // where each character of the current line came from
  size_t p = 0;
  const size_t n = s.size();
  while (p < n) {
    if (s[p] == ' ' && p + 1 < n && s[p + 1] == ' ') ++p;
    if (column >= kWrapFill) {
      // The 20th line is the last: what does not fit is dropped.
      if (current + 1 >= kDescriptionLineCount) break;
      std::string& line = out->lines[current];
      if (s[p] != ' ') {
        for (size_t i = std::min(line.size(), kWrapFill) - 1; i >= 1; --i) {
          if (line[i] == ' ') {
            p = source[i] + 1;
            line.resize(i);
            break;
          }
        }
      } else {
        ++p;
        if (p >= n) break;  // nothing after the blank: no empty line follows
      }
      ++current;
      column = 0;
      source.clear();
    }
    std::string& line = out->lines[current];
    if (line.size() < kDescriptionWidth) {
      line += s[p];
      source.push_back(p);
    }
    ++column;
    ++p;
  }
  out->count = current + 1;
  for (std::string& line : out->lines)
    if (!line.empty()) line = FilledTo(line, kDescriptionWidth);
}

void ReadFileIdDiz(RunContext& ctx, DescriptionLines* out) {
  // One look says whether it is there; only a file that is gets opened,
  // by the host path the look found.
  Result<dos::EntryFacts> entry =
      ctx.state.work_known_empty ? Result<dos::EntryFacts>(Fail(dos::kFileNotFound, "FILE_ID.DIZ"))
                                 : dos::LookAtFollowed(ctx.setup.work_dir + "FILE_ID.DIZ");
  dos::DosFile file;
  if (!entry || entry->kind == dos::EntryKind::kDirectory ||
      !file.OpenExact(entry->host_path, dos::OpenMode::kRead)) {
    ctx.io.console.Line("FILE_ID.DIZ not Found");
    return;
  }
  std::string kept;
  char buf[4096];
  size_t read = 0;
  bool done = false;
  while (!done && read < kDizReadLimit) {
    size_t want = std::min(sizeof buf, kDizReadLimit - read);
    Result<size_t> got_read = file.Read(buf, want);
    if (!got_read || *got_read == 0) break;
    const size_t got = *got_read;
    read += got;
    for (size_t i = 0; i < got; ++i) {
      uint8_t c = uint8_t(buf[i]);
      if (c == 26 || kept.size() >= kDizLimit) {
        done = true;
        break;
      }
      c = DizByte(c);
      if (ctx.setup.config.StripHighAscii && c >= 176 && c <= 223) continue;
      kept += char(c);
    }
  }
  (void)file.Close();  // read only: nothing to lose
  WrapText(ctx.io.console, kept, out);
}

std::string ListingName(std::string_view file) { return FilledTo(file, 12); }

std::string ListedDescription(std::string_view listing_text, std::string_view file) {
  const std::string start = ListingName(ListingText(file));
  constexpr size_t kDescriptionColumn = 31;  // after the name, size and date
  for (size_t at = 0; at < listing_text.size();) {
    size_t end = listing_text.find('\n', at);
    if (end == std::string_view::npos) end = listing_text.size();
    std::string_view line = listing_text.substr(at, end - at);
    if (line.size() > kDescriptionColumn && dos::EqualNoCase(line.substr(0, start.size()), start) &&
        line[start.size()] == ' ') {
      std::string_view desc = line.substr(kDescriptionColumn);
      while (!desc.empty() && (desc.back() == ' ' || desc.back() == '\r')) desc.remove_suffix(1);
      while (!desc.empty() && desc.front() == ' ') desc.remove_prefix(1);
      return std::string(desc);
    }
    at = end + 1;
  }
  return {};
}

ListingEntry MakeListingEntry(std::string_view name, uint32_t size, std::string_view dashed_date,
                              std::string_view description, const DescriptionLines& lines) {
  ListingEntry entry;
  std::string head = std::string(name) + RightAligned(std::to_string(size), 9) +
                     RightAligned(dashed_date, 9) + " ";
  std::string first = lines.count == 0 ? std::string(description) : lines.lines[0];
  entry.listing.push_back(head + first);
  entry.new_files.push_back(std::string(name) + std::string(28, ' ') + first);
  for (size_t k = 1; k < lines.count; ++k) {
    entry.listing.push_back(std::string(31, ' ') + lines.lines[k]);
    entry.new_files.push_back(std::string(40, ' ') + lines.lines[k]);
  }
  return entry;
}

std::string ListingFileOf(RunIo& io, const RunSetup& setup, int32_t bbs_area_number) {
  if (bbs_area_number <= 0) return CutTo(setup.config.PassThroughPath + "FILES.LST", 80);
  FileAreaRecord record;
  // An area not loaded has told why; its cleared record names no file.
  (void)LoadFileArea(io.bbs, io.console, bbs_area_number, &record);
  return CutTo(ListingFile(record), 80);
}

std::string IndexFileOf(RunIo& io, int32_t bbs_area_number) {
  if (bbs_area_number <= 0) return {};
  FileAreaRecord record;
  // An area not loaded has told why; its cleared record names no file.
  (void)LoadFileArea(io.bbs, io.console, bbs_area_number, &record);
  return CutTo(IndexFile(record), 80);
}

std::string IndexName(const FileIndexEntry& entry) {
  size_t end = 2;
  while (end < kIndexEntrySize && entry.bytes[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(entry.bytes.data()) + 2, end - 2);
}

FileIndexEntry NewIndexEntry(std::string_view name) {
  FileIndexEntry entry;
  std::string_view cut = name.substr(0, 12);
  std::copy(cut.begin(), cut.end(), entry.bytes.begin() + 2);
  return entry;
}

Status UpdateIndex(RunIo& io, const std::vector<std::string>& names, std::string_view index_file) {
  std::string old_bytes;
  dos::DosFile old_index;
  Status opened = old_index.Open(index_file, dos::OpenMode::kRead);
  if (!opened && opened.dos_error() != dos::kFileNotFound) {
    // An index we cannot read is left as it is.
    TRY(ReportIoError(io, opened, true));
    return Fail(opened.dos_error(), IoFailureText(opened.dos_error()));
  }
  if (opened) {
    // Read straight into place: the whole index in one read while its size
    // holds, and on in blocks if it grew meanwhile.
    std::string bytes;
    Result<uint64_t> sized = old_index.Size();
    const uint64_t size = sized ? *sized : 0;
    size_t have = 0;
    for (;;) {
      // Room for what the size says is left, and a block more.
      size_t left = size > have ? size_t(size) - have : 0;
      bytes.resize(have + left + 65536);
      Result<size_t> got = old_index.Read(bytes.data() + have, bytes.size() - have);
      const dos::DosError e = got.dos_error();
      if (e == dos::kAccessDenied) {
        io.console.Line("Sorry - this cannot be run with Indexes on a MultiNode System");
        io.console.Line("Halting for protection purposes!");
        io.console.Line();
        return RunEnds(0);
      }
      if (!got) {
        TRY(ReportIoError(io, e, true));
        return Fail(e, IoFailureText(e));
      }
      have += *got;
      if (have < bytes.size()) break;  // a read stops short only at the end
    }
    (void)old_index.Close();  // read only: nothing to lose
    bytes.resize(have);
    old_bytes = std::move(bytes);
  }
  // Adding the names one at a time, each after the equal names of a sorted
  // table (the whole table sorted stably first when it is not), gives the
  // stable sort of the old entries followed by the new ones in their order.
  // That is what is made here, in one pass when the old entries are sorted
  // (an index kept by this system is).
  std::vector<FileIndexEntry> added;
  added.reserve(names.size());
  for (const std::string& name : names) added.push_back(NewIndexEntry(name));
  std::stable_sort(added.begin(), added.end(), NameLess);
  const size_t count = old_bytes.size() / kIndexEntrySize;
  // Names compared as the strings they end in: NUL-terminated, or all 13
  // bytes, unsigned byte by byte (the order of NameLess).
  auto compare_at = [&](const char* name, size_t i) {
    return std::strncmp(name, old_bytes.data() + i * kIndexEntrySize + 2, kIndexEntrySize - 2);
  };
  bool sorted = true;
  for (size_t i = 1; i < count && sorted; ++i)
    sorted = compare_at(old_bytes.data() + (i - 1) * kIndexEntrySize + 2, i) <= 0;
  std::string out;
  out.reserve((count + added.size()) * kIndexEntrySize);
  if (sorted) {
    size_t from = 0;  // the old entries before it are out already
    for (const FileIndexEntry& entry : added) {
      const char* added_name = reinterpret_cast<const char*>(entry.bytes.data()) + 2;
      size_t low = from, high = count;  // the first entry whose name is greater
      while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (compare_at(added_name, mid) < 0)
          high = mid;
        else
          low = mid + 1;
      }
      out.append(old_bytes, from * kIndexEntrySize, (low - from) * kIndexEntrySize);
      out.append(reinterpret_cast<const char*>(entry.bytes.data()), kIndexEntrySize);
      from = low;
    }
    out.append(old_bytes, from * kIndexEntrySize, (count - from) * kIndexEntrySize);
  } else {
    std::vector<FileIndexEntry> table(count);
    for (size_t i = 0; i < count; ++i)
      std::copy_n(old_bytes.data() + i * kIndexEntrySize, kIndexEntrySize, table[i].bytes.begin());
    table.insert(table.end(), added.begin(), added.end());
    std::stable_sort(table.begin(), table.end(), NameLess);
    for (const FileIndexEntry& entry : table)
      out.append(reinterpret_cast<const char*>(entry.bytes.data()), kIndexEntrySize);
  }
  dos::DosFile fresh;
  std::string fresh_name;
  Status e;
  if (Result<dos::UniqueFile> made =
          dos::CreateUniqueFile(dos::DirectoryOf(index_file), "IDX", ".$$$")) {
    fresh = std::move(made->file);
    fresh_name = std::move(made->name);
  } else {
    e = made.error();
  }
  if (e) e = fresh.Write(out);
  if (e) e = fresh.Close();
  if (e) e = dos::MoveByRename(fresh_name, index_file, dos::Replace::kYes);
  if (!e) {
    TRY(ReportIoError(io, e, true));
    (void)fresh.Close();
    if (!fresh_name.empty()) (void)dos::DeleteFile(fresh_name);
    return Fail(e.dos_error(), IoFailureText(e.dos_error()));
  }
  return {};
}

Status UpdateIndex(RunIo& io, std::string_view name, std::string_view index_file) {
  return UpdateIndex(io, std::vector<std::string>{std::string(name)}, index_file);
}

Status AppendMagicLine(const RunSetup& setup, std::string_view magic, std::string_view full_name) {
  dos::DosFile file;
  std::optional<uint64_t> looked_size;
  if (Status e = OpenForAppend(&file, setup.config.MagicFile, &looked_size); !e)
    return Fail(e.dos_error(), IoFailureText(e.dos_error()));
  Result<uint64_t> old_size = looked_size ? Result<uint64_t>(*looked_size) : file.Size();
  Status e = file.Write(ListingText(PadRight(magic, ' ', 15) + std::string(full_name)) + "\r\n");
  if (!e && old_size) (void)file.Truncate(*old_size);  // no half line
  Status closed = file.Close();
  if (e) e = closed;
  if (!e) return Fail(e.dos_error(), IoFailureText(e.dos_error()));
  return {};
}

void TellMagicLineLost(RunIo& io, const RunSetup& setup, const Status& appended) {
  if (appended) return;
  ConsoleAndLog(io, "Error Saving    : " + setup.config.MagicFile + " - " + appended.error().text);
}

namespace {

// True when the listing holds an entry for the file of that size: a line
// that begins with its listing name and then its size.
bool ListedAlready(const std::string& listing_file, std::string_view file, uint32_t size) {
  Result<std::string> read = dos::ReadWholeFile(listing_file);
  if (!read) return false;
  const std::string& text = *read;
  std::string start = ListingName(ListingText(file)) + RightAligned(std::to_string(size), 9) + " ";
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, start.size(), start) == 0) return true;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// True when the index holds the name, or this run has an entry of that
// name waiting for it: the index as it will be once written.
bool IndexedAlready(const IndexBatch& batch, std::string_view name, const std::string& index_file) {
  // Index names are the listing names, filled with blanks to 12.
  const std::string wanted = IndexName(NewIndexEntry(ListingName(name)));
  for (const PendingIndex& pending : batch.indexes) {
    if (!dos::EqualNoCase(pending.index_file, index_file)) continue;
    for (const PendingIndexEntry& entry : pending.entries)
      if (IndexName(NewIndexEntry(entry.name)) == wanted) return true;
  }
  Result<std::string> read = dos::ReadWholeFile(index_file);
  if (!read) return false;
  const std::string& bytes = *read;
  for (size_t at = 0; at + kIndexEntrySize <= bytes.size(); at += kIndexEntrySize)
    if (NameIn(bytes.data() + at) == wanted) return true;
  return false;
}

}  // namespace

IndexStep AddToAreaIndex(RunIo& io, RunState& state, const AreaRecord& area, std::string_view file,
                         Repeat repeat, const std::string& journal_name,
                         const std::string& tic_name) {
  std::string index = IndexFileOf(io, area.BbsAreaNumber);
  if (index.empty()) return IndexStep::kDone;
  if (repeat == Repeat::kMayBeDone && IndexedAlready(state.index_batch, file, index))
    return IndexStep::kDone;
  io.console.Line("Updating Indexes");
  state.index_batch.Add(state.index_batch.For(index, area.BbsAreaNumber),
                        {ListingName(file), journal_name, tic_name, false});
  return IndexStep::kPending;
}

Status WritePendingIndexes(RunIo& io, RunState& state,
                           const std::function<void(const PendingIndexEntry&)>& written) {
  // Taken out first: a run that ends here leaves the rest to the journal.
  std::vector<PendingIndex> pending = std::move(state.index_batch.indexes);
  state.index_batch.Clear();
  for (const PendingIndex& index : pending) {
    std::vector<std::string> names;
    names.reserve(index.entries.size());
    for (const PendingIndexEntry& entry : index.entries) names.push_back(entry.name);
    Status s = UpdateIndex(io, names, index.index_file);
    if (EndsRun(s)) return s;
    if (!s) {
      // The DOS error's line told what failed; this one tells what it cost,
      // and each import waits in its record for the next run.
      ConsoleAndLog(io, "Index Not Saved : " + index.index_file + " of BBS File Area " +
                            std::to_string(index.bbs_area_number) + " - " + s.error().text);
      for (const PendingIndexEntry& entry : index.entries)
        if (!entry.journal_name.empty())
          ConsoleAndLog(io, "Left for Next Run: " + entry.tic_name + " - not indexed");
      state.steps_waiting = true;
      continue;
    }
    for (const PendingIndexEntry& entry : index.entries) written(entry);
  }
  return {};
}

void EndListingSteps(RunIo& io, RunState& state, uint16_t area_number) {
  io.console.Line();
  AddImport(state, area_number, 1);
}

Status AppendListingEntry(RunIo& io, const RunSetup& setup, const AreaRecord& area,
                          std::string_view file, std::string_view desc, DescriptionLines lines,
                          Repeat repeat, std::optional<uint64_t> known_size) {
  const int32_t bbs_area = area.BbsAreaNumber;
  const std::string listing_file = ListingFileOf(io, setup, bbs_area);
  if (repeat == Repeat::kMayBeDone &&
      ListedAlready(listing_file, file,
                    SizeOfFile(AreaDirectory(io, setup, area) + std::string(file))))
    return {};
  dos::DosFile listing;
  std::optional<uint64_t> looked_size;
  const Status opened = OpenForAppend(&listing, listing_file, &looked_size);
  if (!opened) {
    TRY(ReportIoError(io, opened, true));
  }

  // What readers see is shown safely; the index (AddToAreaIndex) keeps the
  // name as it is on disk, the key TriBBS finds the file by.
  std::string name = ListingName(ListingText(file));
  std::string description = ListingText(desc);
  if (description.size() < kDescriptionWidth) {
    description = FilledTo(description, kDescriptionWidth);
  } else if (description.size() > kDescriptionWidth && lines.count == 0) {
    io.console.Line("Wrapping Description");
    WrapText(io.console, description, &lines);
  }
  uint32_t size = known_size ? uint32_t(*known_size)
                             : SizeOfFile(AreaDirectory(io, setup, area) + std::string(file));

  io.console.Line("Updating File List");
  ListingEntry entry = MakeListingEntry(name, size, DashedDateText(io.clock), description, lines);
  // The entry and its closing line go out in one write (a short one is
  // taken back), so a full disk or a crash never leaves half an entry in
  // the listing; the two groups of lines are still reported one by one.
  std::string text;
  for (const std::string& line : entry.listing) text += line + "\r\n";
  text += std::string(kUploadedByLine) + "\r\n";
  uint64_t old_size = 0;
  // A listing whose size is not known is not cut back: that could cut it
  // to nothing.
  bool sized = false;
  if (looked_size) {
    sized = true;
    old_size = *looked_size;
  } else if (listing.IsOpen()) {
    Result<uint64_t> listing_size = listing.Size();
    sized = listing_size.ok();
    if (sized) old_size = *listing_size;
  }
  const Status written = listing.Write(text);
  if (!written && sized) (void)listing.Truncate(old_size);  // drop a short write
  // The write's text is told before and after the new-files lines. An
  // entry not in the listing is not announced either: the run that lists
  // it does that.
  TRY(ReportIoError(io, written, true));
  if (written)
    for (const std::string& line : entry.new_files) AddNewFilesLine(io.bbs, line);
  TRY(ReportIoError(io, written, true));
  const dos::DosError closed = listing.IsOpen() ? listing.Close().dos_error() : dos::kFileNotOpen;
  TRY(ReportIoError(io, closed, true));
  // The classic lines above name no file and often no cause (an open that
  // is refused shows only "File not open"): this one says both.
  const dos::DosError failed = !opened    ? opened.dos_error()
                               : !written ? written.dos_error()
                                          : closed;
  if (failed == dos::kOk) return {};
  const std::string why = IoFailureText(failed);
  ConsoleAndLog(io, "Listing Not Saved : " + listing_file + " - " + why);
  return Fail(failed, why);
}
