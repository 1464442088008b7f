// UpdateIndex on any index file: the first 12 bytes are the name added, the
// rest the file's records. Afterwards every record read is still there,
// the new one too, in ascending order of the names; several names added at
// once give the bytes of adding them one by one; and the TriBBS record
// getters read any file-area record within its bounds.
#include <algorithm>
#include <string>
#include <vector>

#include "bbs/listing.h"
#include "core/run_context.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "tribbs/bbs_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string index = fuzz::ScratchDirectory() + "/FILES.IDX";
  if (size < 12) return 0;
  std::string name(reinterpret_cast<const char*>(data), 12);
  std::string old(reinterpret_cast<const char*>(data + 12), size - 12);
  fuzz::WriteHostFile(index, old);

  std::string console_text;
  Console console(&console_text);
  FixedClock clock(DosDateTime{});
  RunContext ctx(console, clock);
  // A run-ending failure (an index held elsewhere) leaves the index as it is.
  (void)UpdateIndex(ctx.io, name, index);

  Result<std::string> read_back = dos::ReadWholeFile(index);
  fuzz::Check(read_back.ok(), "the index can be read back");
  const std::string now = read_back.ok() ? *read_back : std::string();
  size_t records = old.size() / kIndexEntrySize;
  fuzz::Check(now.size() == (records + 1) * kIndexEntrySize, "one record more than before");
  std::vector<std::string> before, after;
  for (size_t i = 0; i < records; ++i)
    before.push_back(old.substr(i * kIndexEntrySize, kIndexEntrySize));
  std::string last;
  for (size_t i = 0; i * kIndexEntrySize < now.size(); ++i) {
    FileIndexEntry e;
    std::copy_n(now.data() + i * kIndexEntrySize, kIndexEntrySize, e.bytes.begin());
    std::string n = IndexName(e);
    fuzz::Check(i == 0 || last <= n, "the index is in order of its names");
    last = n;
    after.push_back(now.substr(i * kIndexEntrySize, kIndexEntrySize));
  }
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  fuzz::Check(std::includes(after.begin(), after.end(), before.begin(), before.end()),
              "no record of the index is lost");

  // The name, a prefix of it and the name again, at once and one by one,
  // into the index as it was.
  const std::vector<std::string> names = {name, name.substr(0, 5), name};
  static const std::string by_one = fuzz::ScratchDirectory() + "/ONE.IDX";
  fuzz::WriteHostFile(by_one, old);
  for (const std::string& n : names) (void)UpdateIndex(ctx.io, n, by_one);
  fuzz::WriteHostFile(index, old);
  (void)UpdateIndex(ctx.io, names, index);
  Result<std::string> one_by_one = dos::ReadWholeFile(by_one);
  Result<std::string> at_once = dos::ReadWholeFile(index);
  fuzz::Check(one_by_one.ok() && at_once.ok() && *at_once == *one_by_one,
              "names added at once give the index of adding them one by one");

  // The same bytes as a file-area record.
  FileAreaRecord area{};
  std::copy_n(data, std::min(size, area.bytes.size()), area.bytes.begin());
  for (const std::string& text :
       {FileAreaName(area), FilePath(area), ListingFile(area), IndexFile(area)})
    fuzz::Check(text.size() <= 255 && text.find('\0') == std::string::npos,
                "a record text ends at its NUL");
  return 0;
}
