// The BBS file listing of an area: its entry for each imported file, the
// same lines in the run's new-files text, the area's sorted file index and
// the magic-name listing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_batch.h"
#include "platform/result.h"

class Console;
struct AreaRecord;
struct RunContext;
struct RunIo;
struct RunSetup;
struct RunState;

constexpr size_t kDescriptionLineCount = 20;
constexpr size_t kDescriptionWidth = 45;

// The wrapped description of one entry. count 0: the entry has a one-line
// description and `lines` is not used.
struct DescriptionLines {
  std::array<std::string, kDescriptionLineCount> lines;
  size_t count = 0;
};

// Wraps the characters into lines of at most 45 (filled to 44, cut at the
// last blank of a full line); a run of n blanks becomes (n + 1) / 2 blanks.
// Characters beyond the 20th line are dropped. Every line that is not empty
// is filled with blanks to 45. Writes "Wrapping Text" first.
void WrapText(Console& console, std::string_view text, DescriptionLines* out);

// WorkDir + "FILE_ID.DIZ", of which at most its first 8 KB are read: line
// ends, ESC and tab as blanks, every other control byte as ".", at most 1999
// characters up to the first byte 26, box characters dropped when
// StripHighAscii is set, then wrapped. Without the file: "FILE_ID.DIZ not
// Found" and *out stays empty.
void ReadFileIdDiz(RunContext& ctx, DescriptionLines* out);

// The lines of one entry, in the listing and in the new-files text.
struct ListingEntry {
  std::vector<std::string> listing;  // without line ends
  std::vector<std::string> new_files;
};

// `name` is the 12-character name, `description` the TIC's description as
// the import leaves it (filled to 45 when shorter), used when
// lines.count is 0.
ListingEntry MakeListingEntry(std::string_view name, uint32_t size, std::string_view dashed_date,
                              std::string_view description, const DescriptionLines& lines);

// The first description line of the file's entry in a listing's text, its
// blanks trimmed: "" when the listing has no entry for it.
std::string ListedDescription(std::string_view listing_text, std::string_view file);

// The name filled with blanks to 12 characters; a longer name stays whole.
std::string ListingName(std::string_view file);

// The listing of an area: PassThroughPath + "FILES.LST" for 0 or less, else
// the BBS file area's ListingFile. At most 80 characters.
std::string ListingFileOf(RunIo& io, const RunSetup& setup, int32_t bbs_area_number);
// The BBS file area's IndexFile; empty for 0 or less.
std::string IndexFileOf(RunIo& io, int32_t bbs_area_number);

// One 15-byte record of a TriBBS file index: a 16-bit value carried over
// unchanged, then the name as a NUL-terminated text of at most 12
// characters. The record's bytes are kept as read.
struct FileIndexEntry {
  std::array<uint8_t, 15> bytes{};
};
constexpr size_t kIndexEntrySize = 15;

std::string IndexName(const FileIndexEntry& entry);
FileIndexEntry NewIndexEntry(std::string_view name);  // IndexValue 0

// Adds the names to the index file and rewrites it sorted, once: the bytes
// are those that adding the names one by one, in their order, would give.
// Every entry read is kept, however many there are. The new index is
// written beside the old one and renamed over it, so a failed write leaves
// the old index whole. An index held by another node (access denied while
// reading) ends the run. An index that cannot be read or written has its
// DOS error told on the console and is a failure; one that ends the run is
// a failure that says so.
[[nodiscard]] Status UpdateIndex(RunIo& io, const std::vector<std::string>& names,
                                 std::string_view index_file);
[[nodiscard]] Status UpdateIndex(RunIo& io, std::string_view name, std::string_view index_file);

// One line of MagicFile: the magic name cut or filled to 15, then the
// file's full name, control bytes shown as "." and tabs as blanks. A file
// that can be neither opened nor made, or a write or close that fails, is
// a failure with its DOS error text; a short write is taken back.
[[nodiscard]] Status AppendMagicLine(const RunSetup& setup, std::string_view magic,
                                     std::string_view full_name);
// The line of a magic line not written, after "Updating Magic File Names":
// "Error Saving    : " with the file's name and why. Nothing when it was.
void TellMagicLineLost(RunIo& io, const RunSetup& setup, const Status& appended);

// The steps that record a file moved into its area, in the order the
// import takes them: description, listing entry and new-files lines, index,
// import count. In the listing and the new-files lines, control bytes of
// the name and description are shown as "." and tabs as blanks; the index
// keeps the name as it is.

// A step that a later run repeats, finishing an import that a killed run
// left half done, first looks whether it was done already.
enum class Repeat { kFirstTime, kMayBeDone };

// The listing entry of the file (with the wrapped FILE_ID.DIZ `lines` or
// the TIC's description) and its new-files lines. A listing that cannot be
// opened, written or closed is told ("Listing Not Saved : " with the file
// and the reason, after the classic lines) and is a failure that does not
// end the run; its new-files lines are left out. The index step below
// fails only when the run ends. `known_size`, when given, is the
// file's size as the caller just learnt it; otherwise it is looked up.
[[nodiscard]] Status AppendListingEntry(RunIo& io, const RunSetup& setup, const AreaRecord& area,
                                        std::string_view file, std::string_view desc,
                                        DescriptionLines lines, Repeat repeat,
                                        std::optional<uint64_t> known_size = std::nullopt);
// The file's record in the area's index, when the area has one: told
// ("Updating Indexes") and gathered in state.index_batch, to be written by
// WritePendingIndexes with the run's other entries for that index. kDone
// when there is no index, or (repeat kMayBeDone) the name is in it or
// waiting for it already. `journal_name` is the record whose step it is.
enum class IndexStep { kDone, kPending };
IndexStep AddToAreaIndex(RunIo& io, RunState& state, const AreaRecord& area, std::string_view file,
                         Repeat repeat, const std::string& journal_name = {},
                         const std::string& tic_name = {});
// Writes every index of state.index_batch, one rewrite each, and empties the
// batch; `written` is called for each entry of an index renamed into place.
// An index not written is told after the lines of its DOS error
// ("Index Not Saved : ", and "Left for Next Run: " for each import it
// held) and sets state.steps_waiting. Fails only when the run ends.
[[nodiscard]] Status WritePendingIndexes(
    RunIo& io, RunState& state, const std::function<void(const PendingIndexEntry&)>& written);
// The line that closes the listing steps, and the import counted.
void EndListingSteps(RunIo& io, RunState& state, uint16_t area_number);
