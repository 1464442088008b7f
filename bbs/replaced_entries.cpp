#include "bbs/replaced_entries.h"

#include "bbs/listing.h"
#include "common/text.h"
#include "core/run_context.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/dos_name.h"
#include "platform/file_system.h"

namespace {

bool StartsEntryOf(std::string_view line, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string shown = ListingName(ControlsShown(name));
    if (line.size() < shown.size()) continue;
    if (!dos::EqualNoCase(line.substr(0, shown.size()), shown)) continue;
    // A name of 12 is followed by its size; a longer one by a blank.
    if (line.size() == shown.size() || line[shown.size()] == ' ' ||
        (shown.size() == 12 && line[12] >= '0' && line[12] <= '9'))
      return true;
  }
  return false;
}

// Writes `bytes` beside `name` and renames it over it.
Status Rewrite(const std::string& name, const std::string& bytes) {
  Result<dos::UniqueFile> made = dos::CreateUniqueFile(dos::DirectoryOf(name), "RPL", ".$$$");
  if (!made) return made.error();
  dos::DosFile& fresh = made->file;
  const std::string& fresh_name = made->name;
  Status e = fresh.Write(bytes);
  if (e) e = fresh.Close();
  if (e) e = dos::MoveByRename(fresh_name, name, dos::Replace::kYes);
  if (!e) {
    (void)fresh.Close();
    (void)dos::DeleteFile(fresh_name);
  }
  return e;
}

// Rewrites the file as `without` makes it, when that takes anything away.
Status RemoveFrom(const std::string& name,
                  std::string (*without)(std::string_view, const std::vector<std::string>&),
                  const std::vector<std::string>& names) {
  if (name.empty()) return {};
  Result<std::string> old_bytes = dos::ReadWholeFile(name);
  const dos::DosError e = old_bytes.dos_error();
  if (e == dos::kFileNotFound || e == dos::kPathNotFound) return {};
  if (!old_bytes) return old_bytes.error();
  std::string new_bytes = without(*old_bytes, names);
  if (new_bytes.size() == old_bytes->size()) return {};
  return Rewrite(name, new_bytes);
}

}  // namespace

std::string ListingWithout(std::string_view text, const std::vector<std::string>& names) {
  std::string out;
  out.reserve(text.size());
  bool dropping = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    if (dropping && !line.empty() && line[0] == ' ') {
      at = end;
      continue;
    }
    dropping = StartsEntryOf(line, names);
    if (!dropping) out.append(line);
    at = end;
  }
  return out;
}

std::string IndexWithout(std::string_view bytes, const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(IndexName(NewIndexEntry(ListingName(name))));
  std::string out;
  out.reserve(bytes.size());
  size_t at = 0;
  for (; at + kIndexEntrySize <= bytes.size(); at += kIndexEntrySize) {
    FileIndexEntry entry;
    std::copy_n(bytes.data() + at, kIndexEntrySize, entry.bytes.begin());
    const std::string key = IndexName(entry);
    bool replaced = false;
    for (const std::string& k : keys) replaced = replaced || dos::EqualNoCase(k, key);
    if (!replaced) out.append(bytes.substr(at, kIndexEntrySize));
  }
  out.append(bytes.substr(at));
  return out;
}

Status RemoveReplacedEntries(RunIo& io, const RunSetup& setup, int32_t bbs_area_number,
                             const std::vector<std::string>& names) {
  if (names.empty()) return {};
  const std::string listing = ListingFileOf(io, setup, bbs_area_number);
  if (Status e = RemoveFrom(listing, ListingWithout, names); !e)
    return Reworded(e.error(), listing + " - " + IoFailureText(e.dos_error()));
  const std::string index = IndexFileOf(io, bbs_area_number);
  if (Status e = RemoveFrom(index, IndexWithout, names); !e)
    return Reworded(e.error(), index + " - " + IoFailureText(e.dos_error()));
  return {};
}
