#include "core/tic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "core/node_list.h"
#include "core/run_context.h"
#include "platform/aside_directory.h"
#include "platform/file_system.h"
#include "tests/support/run_test.h"
#include "tools/node_kit/temp_node.h"

namespace {

TicOut Texts(std::string file, std::string desc, std::string area, std::string origin,
             std::string from, std::string to, std::string magic, std::string replaces,
             std::string crc) {
  TicOut t;
  t.File = file;
  t.Desc = desc;
  t.Area = area;
  t.Origin = origin;
  t.From = from;
  t.To = to;
  t.Magic = magic;
  t.Replaces = replaces;
  t.Crc = crc;
  return t;
}

class TicFileTest : public RunTest {
 protected:
  TicFileTest() : RunTest(DateTimeAt(1996, 3, 7, 14, 5, 9, 37)) {}
  void SetUp() override {
    MakeDirs(tmp.Sub("OUT"));
    ctx.SetupToLoad().config.OutboundPath = tmp.Sub("OUT") + "\\";
  }
  std::string Written(const std::string& name) { return ReadFileBytes(tmp.Sub("OUT/" + name)); }
};

TEST(TicParse, ReadsEveryKeywordWithoutRegardToCase) {
  TicInfo tic =
      ParseTic(
          "area fdnutil\r\nFile foo.zip\r\nOrigin 2:250/1\r\nDesc First\r\nDESC Second one\r\n"
          "Crc 1A2B3C4D\r\nFrom 2:250/100\r\nTo 2:250/200\r\nReplaces old*.zip\r\nMagic FOO\r\n"
          "Pw Secret\r\nCreated by X\r\nSize 100\r\n\r\nnoblank\r\n")
          .info;
  EXPECT_EQ(tic.Area, "FDNUTIL");
  EXPECT_EQ(tic.File, "FOO.ZIP");
  EXPECT_EQ(tic.Origin, "2:250/1");
  EXPECT_EQ(tic.Desc, "Second one");
  EXPECT_EQ(tic.Crc, "1A2B3C4D");
  EXPECT_EQ(tic.From, "2:250/100");
  EXPECT_EQ(tic.Replaces, "old*.zip");  // not upper-cased
  EXPECT_EQ(tic.Magic, "FOO");
  EXPECT_EQ(tic.Pw, "Secret");
}

TEST(TicParse, ValuesStartAfterTheFirstBlankAndKeepTheirWidth) {
  struct Case {
    std::string line;
    std::string TicInfo::*field;
    std::string want;
  } cases[] = {
      {"Area  FOO", &TicInfo::Area, " FOO"},
      {"AREA FOO", &TicInfo::Area, "FOO"},
      {("Area " + std::string(35, 'a')), &TicInfo::Area, std::string(35, 'A')},  // kept whole
      {("Area " + std::string(300, 'a')), &TicInfo::Area, std::string(250, 'A')},
      {"File ..\\..\\SOMEWHERE\\x.zip", &TicInfo::File, "X.ZIP"},
      {"File C:x.zip", &TicInfo::File, "X.ZIP"},
      {"File /etc/passwd", &TicInfo::File, "PASSWD"},
      {("File " + std::string(40, 'b')), &TicInfo::File, std::string(40, 'B')},  // kept whole
      {("File " + std::string(300, 'b')), &TicInfo::File, std::string(250, 'B')},
      {("File /" + std::string(40, 'd') + "/x.zip"), &TicInfo::File, "X.ZIP"},
      {"Origin 2:9999/1042.12", &TicInfo::Origin, "2:9999/1042.12"},
      {"Origin 2:250/1@fidonet", &TicInfo::Origin, "2:250/1@fidonet"},
      {("Origin " + std::string(300, '1')), &TicInfo::Origin, std::string(248, '1')},
      {("Replaces a/" + std::string(40, 'r')), &TicInfo::Replaces, std::string(19, 'r')},
      {("Magic " + std::string(40, 'm')), &TicInfo::Magic, std::string(24, 'm')},
      {("Desc " + std::string(400, 'd')), &TicInfo::Desc, std::string(250, 'd')},
      {"Crc", &TicInfo::Crc, ""},
      {"Crc ", &TicInfo::Crc, ""},
  };
  for (const Case& c : cases) {
    TicInfo tic = ParseTic(c.line + "\r\n").info;
    EXPECT_EQ(tic.*c.field, c.want) << c.line;
  }
}

TEST(TicParse, ATabSeparatesAndTrailingBlanksGoExceptInDescriptions) {
  struct Case {
    std::string line;
    std::string TicInfo::*field;
    std::string want;
  } cases[] = {
      {"Area\tFDNTEST", &TicInfo::Area, "FDNTEST"},
      {"Area FDNTEST \t ", &TicInfo::Area, "FDNTEST"},
      {"Area\t FDNTEST", &TicInfo::Area, " FDNTEST"},  // further blanks are the value's
      {"File\tfoo.zip ", &TicInfo::File, "FOO.ZIP"},
      {"From 2:250/1 ", &TicInfo::From, "2:250/1"},
      {"Pw\tSECRET\t", &TicInfo::Pw, "SECRET"},
      {"Crc 1A2B3C4D  ", &TicInfo::Crc, "1A2B3C4D"},
      {"Desc\tA game  ", &TicInfo::Desc, "A game  "},
  };
  for (const Case& c : cases) {
    TicInfo tic = ParseTic(c.line + "\r\n").info;
    EXPECT_EQ(tic.*c.field, c.want) << c.line;
  }
}

TEST(TicParse, KeepsLongDescriptionsAndNamesForTheDownlinks) {
  TicInfo tic = ParseTic(
                    "LDesc First line  \r\nArea X\r\nlfile Long-Name.zip \r\n"
                    "Fullname Long-Name.zip\r\nAreadesc Test area\r\nDate 1772892309\r\n"
                    "LDesc\tSecond\r\nLDesc " +
                    std::string(10000, 'x') + "\r\nSize 123 \r\n")
                    .info;
  ASSERT_EQ(tic.Passed.size(), 7u);
  EXPECT_EQ(tic.Passed[0].line, "LDesc First line  ");
  EXPECT_EQ(tic.Passed[1].keyword, "LFILE");
  EXPECT_EQ(tic.Passed[1].line, "lfile Long-Name.zip");
  EXPECT_EQ(tic.Passed[2].line, "Fullname Long-Name.zip");
  EXPECT_EQ(tic.Passed[3].line, "Areadesc Test area");
  EXPECT_EQ(tic.Passed[4].line, "Date 1772892309");
  EXPECT_EQ(tic.Passed[5].line, "LDesc Second");
  EXPECT_EQ(tic.Passed[6].line, "LDesc " + std::string(249, 'x'));  // the line keeps 255
  EXPECT_TRUE(tic.HasSize);
  EXPECT_EQ(tic.Size, "123");
  EXPECT_FALSE(ParseTic("Area X\r\n").info.HasSize);
}

TEST(TicParse, KeepsSeenByAndPathLinesInOrder) {
  struct Case {
    std::string text;
    std::vector<std::string> seen_by, path;
  } cases[] = {
      {"Seenby 2:250/100\r\nPath 2:250/1 123 x\r\nSEENBY 2:250/101\nPath 2:250/100 456 y\r"
       "Seenby " +
           std::string(80, '9') + "\r\n",
       {" 2:250/100", " 2:250/101", " " + std::string(49, '9')},
       {"2:250/1 123 x", "2:250/100 456 y"}},
      // A tab separates (and is kept as a blank); trailing blanks go.
      {"Seenby\t2:250/100 \r\nPath\t2:250/1 123 x \r\n", {" 2:250/100"}, {"2:250/1 123 x"}},
      {"Path " + std::string(150, 'p') + "\r\n", {}, {std::string(100, 'p')}},
      {"Seenby\r\nSeenby \r\nPath \r\n", {""}, {""}},
  };
  for (const Case& c : cases) {
    ReceivedTic tic = ParseTic(c.text);
    EXPECT_EQ(tic.seen_by, c.seen_by) << c.text;
    EXPECT_EQ(tic.path, c.path) << c.text;
  }
}

TEST(TicParse, BinaryAndEndlessLinesReadSafely) {
  std::string binary = "Area GAMES\r\n";
  binary += std::string("\0\1\2\xff\x80 junk", 10);
  binary += "\r\nDesc " + std::string(20000, 'x') + "\r\nFile a.zip\r\n";
  binary += std::string(1, 26) + "Area AFTER-EOF\r\n";
  TicInfo tic = ParseTic(binary).info;
  EXPECT_EQ(tic.Area, "GAMES");  // byte 26 ends the file
  EXPECT_EQ(tic.Desc, std::string(250, 'x'));
  EXPECT_EQ(tic.File, "A.ZIP");

  // A last line without line end still counts; an empty file gives nothing.
  EXPECT_EQ(ParseTic("Area X").info.Area, "X");
  TicInfo empty = ParseTic("").info;
  EXPECT_EQ(empty.Area, "");
  EXPECT_EQ(empty.File, "");
}

// Text fed as it arrives, a piece at a time, reads as the whole: a CR at
// the end of one piece and its LF at the start of the next end one line.
TEST(TicParse, PiecesReadAsTheWholeText) {
  const std::string text = "Area GAMES\r\nFile a.zip\r\nSeenby 2:250/1\r\nDesc " +
                           std::string(300, 'd') + "\nPath 2:250/1 1 x\r" + std::string(1, 26) +
                           "Area LATE\r\n";
  const ReceivedTic whole = ParseTic(text);
  for (size_t piece : {1, 2, 11, 12, 13, 4096}) {
    TicParser parser;
    size_t at = 0;
    for (; at < text.size(); at += piece)
      if (!parser.Feed(std::string_view(text).substr(at, piece))) break;
    EXPECT_LT(at, text.size()) << "byte 26 ends the text, pieces of " << piece;
    ReceivedTic cut = parser.Finish();
    EXPECT_EQ(cut.info.Area, "GAMES") << piece;
    EXPECT_EQ(cut.info.File, whole.info.File) << piece;
    EXPECT_EQ(cut.info.Desc, whole.info.Desc) << piece;
    EXPECT_EQ(cut.seen_by, whole.seen_by) << piece;
    EXPECT_EQ(cut.path, whole.path) << piece;
  }
  EXPECT_EQ(whole.path, std::vector<std::string>{"2:250/1 1 x"});
}

TEST_F(TicFileTest, ReadsAFileAndNamesOneThatCannotBeRead) {
  WriteFileBytes(tmp.Sub("IN.TIC"), "Area GAMES\r\nSeenby 2:250/1\r\n");
  Result<ReceivedTic> read = ReadTic(ctx.io, tmp.Sub("IN.TIC"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->info.Area, "GAMES");
  EXPECT_EQ(read->seen_by, std::vector<std::string>{" 2:250/1"});

  Result<ReceivedTic> missing = ReadTic(ctx.io, tmp.Sub("NONE.TIC"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().dos_error, dos::kFileNotFound);
  EXPECT_NE(out.find("File not found"), std::string::npos) << out;
}

TEST_F(TicFileTest, ATicLongerThanOneReadIsReadWhole) {
  // The File line lies beyond the first read's 16 KB.
  std::string text = "Area GAMES\r\n";
  while (text.size() < 40000) text += "Ldesc " + std::string(200, 'x') + "\r\n";
  text += "File LAST.ZIP\r\n";
  WriteFileBytes(tmp.Sub("LONG.TIC"), text);
  dos::EntryFacts entry;
  Result<ReceivedTic> read = ReadTic(ctx.io, tmp.Sub("LONG.TIC"), &entry);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->info.File, "LAST.ZIP");
  EXPECT_EQ(entry.size, text.size());
}

TEST_F(TicFileTest, WithItsEntryAskedForALinkOrAbsentTicFailsWithoutALine) {
  WriteFileBytes(tmp.Sub("REAL.TIC"), "Area GAMES\r\n");
  ASSERT_EQ(::symlink(tmp.Sub("REAL.TIC").c_str(), tmp.Sub("LINK.TIC").c_str()), 0);
  dos::EntryFacts entry;
  Result<ReceivedTic> link = ReadTic(ctx.io, tmp.Sub("LINK.TIC"), &entry);
  ASSERT_FALSE(link);
  EXPECT_EQ(entry.kind, dos::EntryKind::kSymbolicLink);
  Result<ReceivedTic> missing = ReadTic(ctx.io, tmp.Sub("NONE.TIC"), &entry);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(entry.host_path.empty());
  EXPECT_EQ(out, "");
}

TEST(PathLine, IsTheMomentInUniversalTimeWhateverTheZone) {
  struct Case {
    DosDateTime reading;
    int utc_offset;
    std::string want;
  } cases[] = {
      {DateTimeAt(1996, 3, 7, 14, 5, 9), 0,
       "Path 2:250/100 826207509 Thu Mar  7 14:05:09 1996 UTC"},
      // New York in winter: five hours behind.
      {DateTimeAt(1996, 3, 7, 14, 5, 9), -18000,
       "Path 2:250/100 826225509 Thu Mar  7 19:05:09 1996 UTC"},
      // Tokyo: nine hours ahead, the day before in universal time.
      {DateTimeAt(1996, 3, 7, 3, 5, 9), 32400,
       "Path 2:250/100 826135509 Wed Mar  6 18:05:09 1996 UTC"},
      {DateTimeAt(2026, 12, 25, 0, 0, 0), 3600,
       "Path 2:250/100 1798153200 Thu Dec 24 23:00:00 2026 UTC"},
      {DateTimeAt(1970, 1, 1, 0, 0, 0), 0, "Path 2:250/100 0 Thu Jan  1 00:00:00 1970 UTC"},
      // Past 2038 the seconds go on counting.
      {DateTimeAt(2040, 2, 29, 12, 0, 0), 0,
       "Path 2:250/100 2214129600 Wed Feb 29 12:00:00 2040 UTC"},
  };
  for (Case& c : cases) {
    c.reading.utc_offset = c.utc_offset;
    EXPECT_EQ(OwnPathLine("2:250/100", c.reading), c.want);
  }
}

TEST_F(TicFileTest, WritesTheLinesInOrderWithOwnPathAndPassword) {
  AddNode(ctx.state, MakeNode("2:250/200", "SECRET"));
  TicOut t = Texts("C:\\FILES\\FOO.ZIP", "A file", "FDNUTIL", "2:250/1", "2:250/100", "2:250/200",
                   "FOO", "FOO*.ZIP", "1234ABCD");
  t.Path = {"2:250/1 1 x", "2:250/2 2 y"};
  t.SeenBy = {" 2:250/100", " 2:250/101", " 2:250/102"};
  std::string name = WriteTic(ctx, t).value();
  EXPECT_EQ(name, "TI050937.TIC");
  EXPECT_EQ(Written(name),
            "Area FDNUTIL\r\nOrigin 2:250/1\r\nFrom 2:250/100\r\nFile FOO.ZIP\r\n"
            "Desc A file\r\nCRC 1234ABCD\r\nTo 2:250/200\r\nMagic FOO\r\nReplaces FOO*.ZIP\r\n"
            "Created By FERRO Version 2.50 Beta 7\r\n"
            "Path 2:250/1 1 x\r\nPath 2:250/2 2 y\r\n"
            "Path 2:250/100 826207509 Thu Mar  7 14:05:09 1996 UTC\r\n"
            "Seenby   2:250/100\r\nSeenby   2:250/101\r\nSeenby   2:250/102\r\n"
            "Seenby  2:250/100\r\nPw SECRET\r\n");
}

TEST(TicFormat, WritesEachLineWhereItBelongs) {
  const std::string head = "Area A\r\nOrigin o\r\nFrom 2:250/100\r\nFile FOO.ZIP\r\nDesc d\r\n";
  const std::string created = "Created By FERRO Version 2.50 Beta 7\r\nOWN PATH\r\n";
  const std::string own_seen_by = "Seenby  2:250/100\r\n";
  const std::string password = "SECRET";
  struct Case {
    const char* what;
    void (*change)(TicOut&);
    bool with_password;
    std::string want;
  } cases[] = {
      {"empty Magic and Replaces, no password", [](TicOut&) {}, false,
       head + "CRC 0\r\nTo 2:250/300\r\n" + created + own_seen_by},
      {"passed lines after Desc, Size after CRC",
       [](TicOut& t) {
         t.PassedLines = {"LDesc one", "LDesc two"};
         t.Size = "4096";
         t.WriteSize = true;
       },
       false,
       head + "LDesc one\r\nLDesc two\r\nCRC 0\r\nSize 4096\r\nTo 2:250/300\r\n" + created +
           own_seen_by},
      {"an empty Size line is written when asked", [](TicOut& t) { t.WriteSize = true; }, false,
       head + "CRC 0\r\nSize \r\nTo 2:250/300\r\n" + created + own_seen_by},
      {"Magic and Replaces after To, the password last",
       [](TicOut& t) {
         t.Magic = "FOO";
         t.Replaces = "FOO*.ZIP";
       },
       true,
       head + "CRC 0\r\nTo 2:250/300\r\nMagic FOO\r\nReplaces FOO*.ZIP\r\n" + created +
           own_seen_by + "Pw SECRET\r\n"},
      {"received lines around the own Path line, no own Seenby",
       [](TicOut& t) {
         t.Path = {"2:250/1 1 x"};
         t.SeenBy = {" 2:250/1", "2:250/300"};
         t.OwnSeenBy = false;
       },
       false,
       head + "CRC 0\r\nTo 2:250/300\r\nCreated By FERRO Version 2.50 Beta 7\r\n"
              "Path 2:250/1 1 x\r\nOWN PATH\r\nSeenby   2:250/1\r\nSeenby  2:250/300\r\n"},
      {"a File with a directory is written as its name",
       [](TicOut& t) { t.File = "C:\\FILES\\FOO.ZIP"; }, false,
       head + "CRC 0\r\nTo 2:250/300\r\n" + created + own_seen_by},
  };
  for (const Case& c : cases) {
    TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "0");
    c.change(t);
    EXPECT_EQ(FormatTic(t, "OWN PATH", c.with_password ? &password : nullptr), c.want) << c.what;
  }
}

// What a downlink reads from a forwarded TIC is what this node read: the
// received Path lines before its own, and the received Seenby lines.
TEST(TicFormat, AForwardedTicReadsBackToTheValuesReceived) {
  const ReceivedTic in = ParseTic(
      "Area GAMES\r\nOrigin 2:250/1\r\nFrom 2:250/1\r\nFile game.zip\r\nDesc A game  \r\n"
      "LDesc Long one\r\nlfile Game-Long.zip\r\nCRC 1A2B3C4D\r\nSize 1234\r\nTo 2:250/100\r\n"
      "Magic GAME\r\nReplaces game*.zip\r\nPath 2:250/1 826203909 Thu Mar 7\r\n"
      "Seenby 2:250/1\r\nPw SECRET\r\n");
  TicOut out = Texts(in.info.File, in.info.Desc, in.info.Area, in.info.Origin, "2:250/100",
                     "2:250/200", in.info.Magic, in.info.Replaces, in.info.Crc);
  for (const PassedTicLine& p : in.info.Passed) out.PassedLines.push_back(p.line);
  out.Size = in.info.Size;
  out.WriteSize = in.info.HasSize;
  out.Path = in.path;
  out.SeenBy = in.seen_by;
  const std::string password = "OTHER";
  const ReceivedTic back = ParseTic(FormatTic(out, "Path 2:250/100 1 x", &password));
  EXPECT_EQ(back.info.Area, "GAMES");
  EXPECT_EQ(back.info.File, "GAME.ZIP");
  EXPECT_EQ(back.info.Desc, "A game  ");
  EXPECT_EQ(back.info.Crc, in.info.Crc);
  EXPECT_EQ(back.info.Size, "1234");
  EXPECT_EQ(back.info.Magic, "GAME");
  EXPECT_EQ(back.info.Replaces, "game*.zip");
  EXPECT_EQ(back.info.From, "2:250/100");
  EXPECT_EQ(back.info.Pw, "OTHER");
  ASSERT_EQ(back.info.Passed.size(), 2u);
  EXPECT_EQ(back.info.Passed[1].line, "lfile Game-Long.zip");
  EXPECT_EQ(back.path, (std::vector<std::string>{"2:250/1 826203909 Thu Mar 7", "2:250/100 1 x"}));
  EXPECT_EQ(back.seen_by, (std::vector<std::string>{"   2:250/1", "  2:250/100"}));
}

TEST_F(TicFileTest, NeverReplacesAnExistingTic) {
  WriteFileBytes(tmp.Sub("OUT/TI050937.TIC"), "keep");
  TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "0");
  std::string first = WriteTic(ctx, t).value();
  std::string second = WriteTic(ctx, t).value();
  EXPECT_EQ(first, "TI050938.TIC");
  EXPECT_EQ(second, "TI050939.TIC");
  EXPECT_EQ(Written("TI050937.TIC"), "keep");
  dos::RemoveAsideDirectories();  // as the run does at its end
  EXPECT_EQ(ListDir(tmp.Sub("OUT")).size(), 3u);
}

TEST_F(TicFileTest, ABurstTakesTheNextNamesAndTheClockLeadsAgainOnceItPassesThem) {
  TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "0");
  for (int i = 0; i < 200; ++i) WriteTic(ctx, t).value();  // all within 14:05:09.37
  EXPECT_EQ(WriteTic(ctx, t).value(), "TI051137.TIC");     // 050937 + 200
  clock.Set(DateTimeAt(1996, 3, 7, 14, 6, 0, 0));
  EXPECT_EQ(WriteTic(ctx, t).value(), "TI060000.TIC");
  // An hour later the names start again from the clock's.
  clock.Set(DateTimeAt(1996, 3, 7, 15, 0, 1, 0));
  EXPECT_EQ(WriteTic(ctx, t).value(), "TI000100.TIC");
  dos::RemoveAsideDirectories();
  EXPECT_EQ(ListDir(tmp.Sub("OUT")).size(), 203u);
}

TEST_F(TicFileTest, NamesAreNeverRationedHoweverFarTheyRunAheadOfTheClock) {
  // 100,000 names within one hundredth, then the clock moves on a little:
  // every name is new, and none is one the run took before.
  std::set<std::string> names;
  for (int i = 0; i < 100000; ++i) names.insert(NextTicName(ctx.io, ctx.state));
  EXPECT_EQ(names.size(), 100000u);
  clock.Set(DateTimeAt(1996, 3, 7, 14, 5, 10, 0));  // inside the names taken
  std::string next = NextTicName(ctx.io, ctx.state);
  EXPECT_EQ(names.count(next), 0u) << next;
  EXPECT_EQ(next, "TI150937.TIC");  // 050937 + 100,000
}

}  // namespace
