#include "bbs/listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "bbs/imports_bulletin.h"
#include "core/run_context.h"
#include "platform/console.h"
#include "tests/support/run_test.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Wrapped(std::string_view text, size_t* count = nullptr) {
  std::string out;
  Console console(&out);
  DescriptionLines lines;
  WrapText(console, text, &lines);
  if (count) *count = lines.count;
  std::string joined;
  for (size_t i = 0; i < lines.count; ++i) joined += "[" + lines.lines[i] + "]";
  return joined;
}

std::string Fill(std::string s) { return s + std::string(45 - s.size(), ' '); }

TEST(WrapText, CutsFullLinesAtTheLastBlank) {
  std::string words = "The quick brown fox jumps over the lazy dog again and again";
  EXPECT_EQ(Wrapped(words), "[" + Fill("The quick brown fox jumps over the lazy dog") + "][" +
                                Fill("again and again") + "]");
}

TEST(WrapText, SplitsALongWordAfterItsFortyFourthLetter) {
  std::string word(50, 'w');
  EXPECT_EQ(Wrapped(word),
            "[" + Fill(std::string(44, 'w')) + "][" + Fill(std::string(6, 'w')) + "]");
}

TEST(WrapText, HalvesRunsOfBlanks) {
  EXPECT_EQ(Wrapped("a  b   c    d"), "[" + Fill("a b  c  d") + "]");
}

TEST(WrapText, EmptyTextGivesOneEmptyLine) {
  size_t count = 9;
  EXPECT_EQ(Wrapped("", &count), "[]");
  EXPECT_EQ(count, 1u);
}

TEST(WrapText, StopsAfterTwentyLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::string(40, 'a' + i % 26) + " ";
  size_t count = 0;
  std::string out = Wrapped(text, &count);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(out.size(), 20u * 47);
}

TEST(WrapText, ABlankAfterAFullLastLineAddsNoEmptyLine) {
  size_t count = 0;
  Wrapped(std::string(44, 'x') + " ", &count);
  EXPECT_EQ(count, 1u);
}

TEST(ListingEntry, OneLineDescription) {
  DescriptionLines none;
  ListingEntry e =
      MakeListingEntry(ListingName("X.Y"), 1234, "03-07-26", Fill("Twenty characters!!!"), none);
  ASSERT_EQ(e.listing.size(), 1u);
  EXPECT_EQ(e.listing[0], "X.Y              1234 03-07-26 " + Fill("Twenty characters!!!"));
  EXPECT_EQ(e.new_files[0], "X.Y         " + std::string(28, ' ') + Fill("Twenty characters!!!"));
  EXPECT_EQ(ListingName("ABCDEFGH.ZIP"), "ABCDEFGH.ZIP");
  EXPECT_EQ(ListingName("LONGER-NAME.ZIP"), "LONGER-NAME.ZIP");
}

TEST(ListingEntry, ContinuationLinesStartAtColumns32And41) {
  std::string out;
  Console console(&out);
  DescriptionLines lines;
  WrapText(console, std::string(45, 'a') + "b", &lines);  // 46 characters
  ListingEntry e = MakeListingEntry(ListingName("A.ZIP"), 7, "03-07-26", "", lines);
  ASSERT_EQ(e.listing.size(), 2u);
  EXPECT_EQ(e.listing[1], std::string(31, ' ') + Fill("ab"));
  EXPECT_EQ(e.new_files[1], std::string(40, ' ') + Fill("ab"));

  // An empty FILE_ID.DIZ: the first line ends after the date and the blank.
  DescriptionLines empty;
  WrapText(console, "", &empty);
  EXPECT_EQ(MakeListingEntry(ListingName("A.ZIP"), 7, "03-07-26", "unused", empty).listing[0],
            "A.ZIP               7 03-07-26 ");
}

std::string Entry(uint16_t value, const std::string& name) {
  FileIndexEntry e = NewIndexEntry(name);
  e.bytes[0] = uint8_t(value);
  e.bytes[1] = uint8_t(value >> 8);
  return std::string(reinterpret_cast<const char*>(e.bytes.data()), 15);
}

class ListingFiles : public RunTest {
 protected:
  ListingFiles() {
    MakeDirs(tmp.Sub("WORK"));
    ctx.SetupToLoad().work_dir = tmp.Sub("WORK") + "\\";
  }
};

TEST_F(ListingFiles, IndexKeepsOrderAndEveryEntry) {
  std::string idx = tmp.Sub("FILES.IDX");
  WriteFileBytes(idx, Entry(7, "ALPHA.ZIP") + Entry(9, "GAMMA.ZIP"));
  EXPECT_TRUE(UpdateIndex(ctx.io, "BETA.ZIP    ", idx));
  EXPECT_EQ(ReadFileBytes(idx),
            Entry(7, "ALPHA.ZIP") + Entry(0, "BETA.ZIP    ") + Entry(9, "GAMMA.ZIP"));

  // An equal name goes after the one already there; a prefix sorts first.
  EXPECT_TRUE(UpdateIndex(ctx.io, "BETA.ZIP    ", idx));
  EXPECT_TRUE(UpdateIndex(ctx.io, "ALPHA", idx));
  EXPECT_EQ(ReadFileBytes(idx), Entry(0, "ALPHA") + Entry(7, "ALPHA.ZIP") +
                                    Entry(0, "BETA.ZIP    ") + Entry(0, "BETA.ZIP    ") +
                                    Entry(9, "GAMMA.ZIP"));
}

TEST_F(ListingFiles, IndexOfThousandsIsNeverCut) {
  std::string idx = tmp.Sub("BIG.IDX");
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += Entry(uint16_t(i), "F" + std::to_string(10000 + i));
  WriteFileBytes(idx, bytes);
  EXPECT_TRUE(UpdateIndex(ctx.io, "A.ZIP", idx));
  std::string after = ReadFileBytes(idx);
  ASSERT_EQ(after.size(), 2001u * 15);
  EXPECT_EQ(after.substr(0, 15), Entry(0, "A.ZIP"));
  EXPECT_EQ(after.substr(15), bytes);
}

TEST_F(ListingFiles, UnsortedIndexIsSortedStably) {
  std::string idx = tmp.Sub("U.IDX");
  WriteFileBytes(idx, Entry(1, "C") + Entry(2, "A") + Entry(3, "C") + Entry(4, "B"));
  EXPECT_TRUE(UpdateIndex(ctx.io, "B", idx));
  EXPECT_EQ(ReadFileBytes(idx),
            Entry(2, "A") + Entry(4, "B") + Entry(0, "B") + Entry(1, "C") + Entry(3, "C"));
}

// A run writes an index once for all the names its imports add: the bytes
// must be those of adding them one at a time.
TEST_F(ListingFiles, ManyNamesAtOnceGiveTheIndexOfAddingThemOneByOne) {
  const std::string sorted = Entry(7, "BETA.ZIP    ") + Entry(8, "DELTA.ZIP   ") +
                             Entry(9, "DELTA.ZIP   ") + Entry(3, "OMEGA.ZIP   ");
  const std::vector<std::string> names = {"ZULU.ZIP    ",     // after every entry
                                          "DELTA.ZIP   ",     // present twice already
                                          "ALPHA.ZIP   ",     // before every entry
                                          "CHARLIE.ZIP ",     // between two
                                          "DELTA.ZIP   ",     // again, after the one this run added
                                          "ALPHA",            // a prefix of a new name
                                          "LONGER-NAME.ZIP",  // cut to 12
                                          "\x82T.ZIP      ",  // a high byte sorts after the letters
                                          "OMEGA.ZIP   "};
  struct Case {
    const char* what;
    std::optional<std::string> old_index;  // none: there is no index yet
  } cases[] = {
      {"a sorted index", sorted},
      {"an unsorted index", Entry(1, "OMEGA.ZIP   ") + Entry(2, "BETA.ZIP    ") +
                                Entry(4, "DELTA.ZIP   ") + Entry(5, "BETA.ZIP    ")},
      {"an index with a torn last entry", sorted + "\x01\x02TORN"},
      {"an empty index", std::string()},
      {"no index", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string by_one = tmp.Sub("ONE.IDX"), at_once = tmp.Sub("ALL.IDX");
    ::unlink(by_one.c_str());
    ::unlink(at_once.c_str());
    if (c.old_index) {
      WriteFileBytes(by_one, *c.old_index);
      WriteFileBytes(at_once, *c.old_index);
    }
    for (const std::string& name : names) ASSERT_TRUE(UpdateIndex(ctx.io, name, by_one));
    ASSERT_TRUE(UpdateIndex(ctx.io, names, at_once));
    EXPECT_EQ(ReadFileBytes(at_once), ReadFileBytes(by_one));
    EXPECT_EQ(ReadFileBytes(at_once).size() / 15,
              (c.old_index ? c.old_index->size() / 15 : 0) + names.size());
  }
}

TEST_F(ListingFiles, FileIdDizIsCleanedAndCut) {
  ctx.SetupToLoad().config.StripHighAscii = true;
  WriteFileBytes(tmp.Sub("WORK/file_id.diz"),
                 "Caf\x82 game\r\n\xDA\xC4\xC4\xBF\r\nline\x1b two\x1a after");
  DescriptionLines lines;
  ReadFileIdDiz(ctx, &lines);
  ASSERT_EQ(lines.count, 1u);
  // Four blanks (two line ends around the dropped box) become two.
  EXPECT_EQ(lines.lines[0], Fill("Caf\x82 game  line two"));

  WriteFileBytes(tmp.Sub("WORK/file_id.diz"), std::string(3000, 'z'));
  ReadFileIdDiz(ctx, &lines);
  size_t kept = 0;
  for (size_t i = 0; i < lines.count; ++i) kept += lines.lines[i].find_last_not_of(' ') + 1;
  EXPECT_EQ(kept, 20u * 44);  // 1999 kept, 20 lines of 44 hold 880 of them
}

TEST_F(ListingFiles, NoFileIdDizSaysSo) {
  DescriptionLines lines;
  ReadFileIdDiz(ctx, &lines);
  EXPECT_EQ(lines.count, 0u);
  EXPECT_EQ(out, "FILE_ID.DIZ not Found\n");
}

TEST_F(ListingFiles, MagicLinePadsTheNameTo15) {
  ctx.SetupToLoad().config.MagicFile = tmp.Sub("MAGIC.LST");
  EXPECT_TRUE(AppendMagicLine(ctx.setup, "NODELIST", "C:\\FILES\\NODELIST.Z01"));
  EXPECT_TRUE(AppendMagicLine(ctx.setup, "", "X"));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("MAGIC.LST")),
            "NODELIST       C:\\FILES\\NODELIST.Z01\r\n               X\r\n");
}

// A magic line the disk will not take is a failure, told after the classic
// line; so is one whose file cannot be opened or made.
TEST_F(ListingFiles, AMagicLineNotWrittenIsToldAfterTheClassicLine) {
  ctx.SetupToLoad().config.MagicFile = "/dev/full";
  Status appended = AppendMagicLine(ctx.setup, "NODELIST", "C:\\FILES\\NODELIST.Z01");
  ASSERT_FALSE(appended);
  EXPECT_FALSE(EndsRun(appended));
  TellMagicLineLost(ctx.io, ctx.setup, appended);
  EXPECT_EQ(out, "Error Saving    : /dev/full - " + appended.error().text + "\n");
  EXPECT_NE(appended.error().text, "");

  out.clear();
  ctx.SetupToLoad().config.MagicFile = tmp.Sub("NONE/MAGIC.LST");
  appended = AppendMagicLine(ctx.setup, "NODELIST", "X");
  ASSERT_FALSE(appended);
  EXPECT_FALSE(EndsRun(appended));
  EXPECT_EQ(out, "");  // the caller tells it
}

TEST(BulletinRow, NameAndCountFillTheirColumns) {
  const std::string frame = std::string(14, ' ') + "\xB3";
  EXPECT_EQ(BulletinRow("FILES-UTIL", 3),
            frame + " FILES-UTIL" + std::string(20, ' ') + std::string(7, ' ') + "       3   \xB3");
  EXPECT_EQ(BulletinRow(std::string(30, 'N'), 12345),
            frame + " " + std::string(30, 'N') + std::string(7, ' ') + "   12345   \xB3");
  EXPECT_EQ(BulletinRow(std::string(35, 'N'), 1).size(), 65u);
}

TEST_F(ListingFiles, FileIdDizControlBytesAreDotsAndOnly8KbAreRead) {
  struct Case {
    std::string diz, first_line;
  } cases[] = {
      {std::string("A\0B\x07"
                   "C\x7f"
                   "D\tE\x1b"
                   "F",
                   11),
       "A.B.C.D E F"},
      // 8190 box characters (dropped) and "EARLY" fill the first 8 KB but
      // for two bytes: only "LA" of "LATE" is read.
      {std::string(8185, '\xC4') + "EARLYLATE", "EARLYLA"},
  };
  ctx.SetupToLoad().config.StripHighAscii = true;
  for (const Case& c : cases) {
    WriteFileBytes(tmp.Sub("WORK/FILE_ID.DIZ"), c.diz);
    DescriptionLines lines;
    ReadFileIdDiz(ctx, &lines);
    ASSERT_EQ(lines.count, 1u) << c.first_line;
    EXPECT_EQ(lines.lines[0], Fill(c.first_line));
  }
}

// True when the text holds no control byte but the CR LF that end its lines.
bool OnlyLineEndsAreControls(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool line_end = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                    (c == '\n' && i > 0 && text[i - 1] == '\r');
    if ((c < 32 || c == 127) && !line_end) return false;
  }
  return true;
}

TEST_F(ListingFiles, ControlBytesOfRemoteNamesAndDescriptionsNeverReachAListing) {
  MakeDirs(tmp.Sub("PASS"));
  ctx.SetupToLoad().config.PassThroughPath = tmp.Sub("PASS") + "\\";
  ctx.SetupToLoad().config.MagicFile = tmp.Sub("MAGIC.LST");
  const std::string name = "\x1b[2J.TXT";
  WriteFileBytes(tmp.Sub("PASS/" + name), "xyz");
  EXPECT_TRUE(AppendListingEntry(ctx.io, ctx.setup, AreaRecord{}, name,
                                 "Red\x1b[31m\tand a\x07 bell", DescriptionLines{},
                                 Repeat::kFirstTime));
  EXPECT_TRUE(AppendMagicLine(ctx.setup, "MAGIC\x1b", ctx.setup.config.PassThroughPath + name));

  std::string listing = ReadFileBytes(tmp.Sub("PASS/FILES.LST"));
  EXPECT_EQ(listing.substr(0, listing.find("\r\n")),
            ".[2J.TXT            3 01-01-80 " + Fill("Red.[31m and a. bell"))
      << listing;
  std::string magic = ReadFileBytes(tmp.Sub("MAGIC.LST"));
  EXPECT_EQ(magic, "MAGIC.         " + ctx.setup.config.PassThroughPath + ".[2J.TXT\r\n");
  for (const std::string& text : {listing, magic})
    EXPECT_TRUE(OnlyLineEndsAreControls(text)) << text;
}

}  // namespace
