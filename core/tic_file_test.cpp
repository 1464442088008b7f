#include "core/tic_file.h"

#include <gtest/gtest.h>

#include <set>

#include "core/node_list.h"
#include "core/run_context.h"
#include "tools/node_kit/temp_node.h"
#include "tests/support/run_test.h"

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
    ctx.config.OutboundPath = tmp.Sub("OUT") + "\\";
  }
  TicInfo Read(const std::string& bytes) {
    WriteFileBytes(tmp.Sub("IN.TIC"), bytes);
    ctx.seen_by.Clear();
    ctx.path.Clear();
    TicInfo tic;
    tic.Area = "left over";
    EXPECT_TRUE(ReadTic(ctx, tmp.Sub("IN.TIC"), &tic));
    return tic;
  }
  std::string Written(const std::string& name) { return ReadFileBytes(tmp.Sub("OUT/" + name)); }

};

TEST_F(TicFileTest, ReadsEveryKeywordWithoutRegardToCase) {
  TicInfo tic = Read(
      "area fdnutil\r\nFile foo.zip\r\nOrigin 2:250/1\r\nDesc First\r\nDESC Second one\r\n"
      "Crc 1A2B3C4D\r\nFrom 2:250/100\r\nTo 2:250/200\r\nReplaces old*.zip\r\nMagic FOO\r\n"
      "Pw Secret\r\nCreated by X\r\nSize 100\r\n\r\nnoblank\r\n");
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

TEST_F(TicFileTest, ValuesStartAfterTheFirstBlankAndKeepTheirWidth) {
  struct Case {
    std::string line;
    std::string TicInfo::*field;
    std::string want;
  } cases[] = {
      {"Area  FOO", &TicInfo::Area, " FOO"},
      {"AREA FOO", &TicInfo::Area, "FOO"},
      {("Area " + std::string(35, 'A')), &TicInfo::Area, std::string(25, 'A')},
      {"File ..\\..\\SOMEWHERE\\x.zip", &TicInfo::File, "X.ZIP"},
      {"File C:x.zip", &TicInfo::File, "X.ZIP"},
      {"File /etc/passwd", &TicInfo::File, "PASSWD"},
      {("File " + std::string(40, 'b')), &TicInfo::File, std::string(40, 'B')},  // kept whole
      {("File " + std::string(300, 'b')), &TicInfo::File, std::string(250, 'B')},
      {("File /" + std::string(40, 'd') + "/x.zip"), &TicInfo::File, "X.ZIP"},
      {("Origin " + std::string(40, '1')), &TicInfo::Origin, std::string(13, '1')},
      {("Replaces a/" + std::string(40, 'r')), &TicInfo::Replaces, std::string(19, 'r')},
      {("Magic " + std::string(40, 'm')), &TicInfo::Magic, std::string(24, 'm')},
      {("Desc " + std::string(400, 'd')), &TicInfo::Desc, std::string(250, 'd')},
      {"Crc", &TicInfo::Crc, ""},
      {"Crc ", &TicInfo::Crc, ""},
  };
  for (const Case& c : cases) {
    TicInfo tic = Read(c.line + "\r\n");
    EXPECT_EQ(tic.*c.field, c.want) << c.line;
  }
}

TEST_F(TicFileTest, ATabSeparatesAndTrailingBlanksGoExceptInDescriptions) {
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
    TicInfo tic = Read(c.line + "\r\n");
    EXPECT_EQ(tic.*c.field, c.want) << c.line;
  }
}

TEST_F(TicFileTest, KeepsLongDescriptionsAndNamesForTheDownlinks) {
  TicInfo tic = Read("LDesc First line  \r\nArea X\r\nlfile Long-Name.zip \r\n"
                     "Fullname Long-Name.zip\r\nAreadesc Test area\r\nDate 1772892309\r\n"
                     "LDesc\tSecond\r\nLDesc " + std::string(10000, 'x') + "\r\nSize 123 \r\n");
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
  EXPECT_FALSE(Read("Area X\r\n").HasSize);
}

TEST_F(TicFileTest, KeepsSeenByAndPathLinesInOrder) {
  TicInfo tic = Read(
      "Seenby 2:250/100\r\nPath 2:250/1 123 x\r\nSEENBY 2:250/101\nPath 2:250/100 456 y\r"
      "Seenby " + std::string(80, '9') + "\r\n");
  ASSERT_EQ(ctx.seen_by.entries().size(), 3u);
  EXPECT_EQ(ctx.seen_by.entries()[0], " 2:250/100");
  EXPECT_EQ(ctx.seen_by.entries()[1], " 2:250/101");
  EXPECT_EQ(ctx.seen_by.entries()[2], " " + std::string(49, '9'));
  ASSERT_EQ(ctx.path.entries().size(), 2u);
  EXPECT_EQ(ctx.path.entries()[0], "2:250/1 123 x");
  EXPECT_EQ(ctx.path.entries()[1], "2:250/100 456 y");

  Read("Seenby\t2:250/100 \r\nPath\t2:250/1 123 x \r\n");
  EXPECT_EQ(ctx.seen_by.entries()[0], " 2:250/100");
  EXPECT_EQ(ctx.path.entries()[0], "2:250/1 123 x");
}

TEST_F(TicFileTest, BinaryAndEndlessLinesReadSafely) {
  std::string binary = "Area GAMES\r\n";
  binary += std::string("\0\1\2\xff\x80 junk", 10);
  binary += "\r\nDesc " + std::string(20000, 'x') + "\r\nFile a.zip\r\n";
  binary += std::string(1, 26) + "Area AFTER-EOF\r\n";
  TicInfo tic = Read(binary);
  EXPECT_EQ(tic.Area, "GAMES");  // byte 26 ends the file
  EXPECT_EQ(tic.Desc, std::string(250, 'x'));
  EXPECT_EQ(tic.File, "A.ZIP");

  // A last line without line end still counts; an empty file gives nothing.
  EXPECT_EQ(Read("Area X").Area, "X");
  TicInfo empty = Read("");
  EXPECT_EQ(empty.Area, "");
  EXPECT_EQ(empty.File, "");
}

TEST(PathLine, CountsLocalTimeAsUniversalLessAnHour) {
  DosDateTime t = DateTimeAt(1996, 3, 7, 14, 5, 9);
  EXPECT_EQ(PathLineSeconds(t), 826203909);
  EXPECT_EQ(OwnPathLine("2:250/100", t, t),
            "Path 2:250/100 826203909 Thu Mar 7 14:05:09 1996  EST05");
  EXPECT_EQ(PathLineSeconds(DateTimeAt(1970, 1, 1, 0, 0, 0)), -3600);
  EXPECT_EQ(PathLineSeconds(DateTimeAt(2026, 3, 7, 14, 5, 9)), 1772892309 - 3600);
}

TEST_F(TicFileTest, WritesTheLinesInOrderWithOwnPathAndPassword) {
  AddNode(ctx, MakeNode("2:250/200", "SECRET"));
  ctx.path.Add("2:250/1 1 x");
  ctx.path.Add("2:250/2 2 y");
  ctx.seen_by.Add(" 2:250/100");
  ctx.seen_by.Add(" 2:250/101");
  ctx.seen_by.Add(" 2:250/102");
  TicOut t = Texts("C:\\FILES\\FOO.ZIP", "A file", "FDNUTIL", "2:250/1", "2:250/100",
           "2:250/200", "FOO", "FOO*.ZIP", "1234ABCD");
  std::string name = WriteTic(ctx, t).value();
  EXPECT_EQ(name, "TI050937.TIC");
  EXPECT_EQ(Written(name),
            "Area FDNUTIL\r\nOrigin 2:250/1\r\nFrom 2:250/100\r\nFile FOO.ZIP\r\n"
            "Desc A file\r\nCRC 1234ABCD\r\nTo 2:250/200\r\nMagic FOO\r\nReplaces FOO*.ZIP\r\n"
            "Created By FERRO Version 2.50 Beta 7\r\n"
            "Path 2:250/1 1 x\r\nPath 2:250/2 2 y\r\n"
            "Path 2:250/100 826203909 Thu Mar 7 14:05:09 1996  EST05\r\n"
            "Seenby   2:250/100\r\nSeenby   2:250/101\r\nSeenby   2:250/102\r\n"
            "Seenby  2:250/100\r\nPw SECRET\r\n");
  EXPECT_EQ(ctx.path.entries().size(), 2u);
  EXPECT_EQ(ctx.seen_by.entries().size(), 3u);
}

TEST_F(TicFileTest, WritesPassedLinesAfterDescAndSizeAfterCrc) {
  TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "1234ABCD");
  t.PassedLines = {"LDesc one", "LDesc two"};
  t.Size = "4096";
  t.WriteSize = true;
  std::string text = Written(WriteTic(ctx, t).value());
  EXPECT_NE(text.find("Desc d\r\nLDesc one\r\nLDesc two\r\nCRC 1234ABCD\r\nSize 4096\r\nTo "),
            std::string::npos)
      << text;
}

TEST_F(TicFileTest, LeavesOutEmptyMagicReplacesAndUnknownPassword) {
  TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "0");
  std::string text = Written(WriteTic(ctx, t).value());
  EXPECT_EQ(text.find("Magic"), std::string::npos);
  EXPECT_EQ(text.find("Replaces"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Seenby  2:250/100\r\n")) << text;
}

TEST_F(TicFileTest, NeverReplacesAnExistingTic) {
  WriteFileBytes(tmp.Sub("OUT/TI050937.TIC"), "keep");
  TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "0");
  std::string first = WriteTic(ctx, t).value();
  std::string second = WriteTic(ctx, t).value();
  EXPECT_EQ(first, "TI050938.TIC");
  EXPECT_EQ(second, "TI050939.TIC");
  EXPECT_EQ(Written("TI050937.TIC"), "keep");
  EXPECT_EQ(ListDir(tmp.Sub("OUT")).size(), 3u);
}

TEST_F(TicFileTest, ABurstTakesTheNextNamesAndTheClockLeadsAgainOnceItPassesThem) {
  TicOut t = Texts("FOO.ZIP", "d", "A", "o", "2:250/100", "2:250/300", "", "", "0");
  for (int i = 0; i < 200; ++i) WriteTic(ctx, t).value();  // all within 14:05:09.37
  EXPECT_EQ(WriteTic(ctx, t).value(), "TI051137.TIC");       // 050937 + 200
  clock.Set(DateTimeAt(1996, 3, 7, 14, 6, 0, 0));
  EXPECT_EQ(WriteTic(ctx, t).value(), "TI060000.TIC");
  // An hour later the names start again from the clock's.
  clock.Set(DateTimeAt(1996, 3, 7, 15, 0, 1, 0));
  EXPECT_EQ(WriteTic(ctx, t).value(), "TI000100.TIC");
  EXPECT_EQ(ListDir(tmp.Sub("OUT")).size(), 203u);
}

TEST_F(TicFileTest, NamesAreNeverRationedHoweverFarTheyRunAheadOfTheClock) {
  // 100,000 names within one hundredth, then the clock moves on a little:
  // every name is new, and none is one the run took before.
  std::set<std::string> names;
  for (int i = 0; i < 100000; ++i) names.insert(NextTicName(ctx));
  EXPECT_EQ(names.size(), 100000u);
  clock.Set(DateTimeAt(1996, 3, 7, 14, 5, 10, 0));  // inside the names taken
  std::string next = NextTicName(ctx);
  EXPECT_EQ(names.count(next), 0u) << next;
  EXPECT_EQ(next, "TI150937.TIC");  // 050937 + 100,000
}

}  // namespace
