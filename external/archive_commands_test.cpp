#include "external/archive_commands.h"

#include <gtest/gtest.h>

#include "config/list_records.h"

namespace {

ArchiverCommand Default(ArchiverLine line) {
  return SplitArchiverLine(DefaultArchiverCommands().lines[line]);
}

TEST(SplitArchiverLine, ProgramAndArgumentsEndingWithABlank) {
  struct Case {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"ARJ e /y", "ARJ", "e /y "},
      {"PKZIP -a -ex", "PKZIP", "-a -ex "},
      {"PKUNZIP -o ", "PKUNZIP", "-o "},
      {"PKZIP", "PKZIP", " "},
      {"", "", " "},
      {"LONGPROGRAMNAME.EXE x", "LONGPROGRAMN", "x "},
      // Arguments are cut to 28 characters and then get no blank.
      {"ZIP 123456789012345678901234567890", "ZIP", "1234567890123456789012345678"},
      {"ZIP 123456789012345678901234567", "ZIP", "123456789012345678901234567 "},
  };
  for (const Case& c : cases) {
    ArchiverCommand a = SplitArchiverLine(c.line);
    EXPECT_EQ(a.program, c.program) << c.line;
    EXPECT_EQ(a.arguments, c.arguments) << c.line;
  }
}

TEST(SplitScannerSetting, ArgumentsKeepTheirLeadingBlank) {
  struct Case {
    const char* setting;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"SCAN", "SCAN", ""},
      {"SCAN /NOMEM /SUB", "SCAN", " /NOMEM /SUB"},
      {"SCAN /A123456789012345678901234567890", "SCAN", " /A1234567890123456789012345"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    ArchiverCommand a = SplitScannerSetting(c.setting);
    EXPECT_EQ(a.program, c.program) << c.setting;
    EXPECT_EQ(a.arguments, c.arguments) << c.setting;
  }
  EXPECT_EQ(ScanCommand(SplitScannerSetting("SCAN"), "/N\\WORK\\").parameters, " /N\\WORK\\*.*");
}

TEST(ArchiveCommandLines, WithTheDefaultArchiverFile) {
  const std::string in = "/N/IN\\", work = "/N\\WORK\\";
  struct Case {
    CommandLine line;
    const char* program;
    const char* parameters;
  } cases[] = {
      {UnpackCommand(Default(kZipDecompress), in, "FOO.ZIP", work), "PKUNZIP",
       "-o /N/IN\\FOO.ZIP /N\\WORK\\"},
      {DescriptionCommand(Default(kZipDecompress), in, "FOO.ZIP", work), "PKUNZIP",
       "-o /N/IN\\FOO.ZIP FILE_ID.DIZ /N\\WORK\\"},
      {UnpackCommand(Default(kArjDecompress), in, "FOO.ARJ", work), "ARJ",
       "e /y /N/IN\\FOO.ARJ /N\\WORK\\"},
      {ConvertCommand(kArchiveZip, Default(kZipCompress), in, "FOO.ARJ", work), "PKZIP",
       "-a -ex  /N/IN\\FOO.ZIP /N\\WORK\\*.*"},
      {ConvertCommand(kArchiveArj, Default(kArjCompress), in, "GAMES.ZIP", work), "ARJ",
       "a  /N/IN\\GAMES /N\\WORK\\*.*"},
      {ConvertCommand(kArchiveLzh, Default(kLhaCompress), in, "GAMES.ZIP", work), "LHA",
       "a /m  /N/IN\\GAMES /N\\WORK\\*.*"},
      {ConvertCommand(kArchiveArc, Default(kArcCompress), in, "GAMES.ZIP", work), "PAK",
       "a /c  /N/IN\\GAMES /N\\WORK\\*.*"},
      {ConvertCommand(kArchivePak, Default(kPakCompress), in, "GAMES.ZIP", work), "PAK",
       "a  /N/IN\\GAMES.ZIP /N\\WORK\\*.*"},
      {CommentCommand(Default(kZipCompress), in, "FOO.ZIP"), "PKZIP",
       "/N/IN\\FOO.ZIP -z < FERRO.CMT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line.program, c.program) << c.parameters;
    EXPECT_EQ(c.line.parameters, c.parameters);
  }
}

TEST(ArchiveCommandLines, DirectoriesWithBlanksStayOneWord) {
  const std::string in = "/MY NODE/IN\\", work = "/MY NODE\\WORK\\";
  EXPECT_EQ(UnpackCommand(Default(kZipDecompress), in, "FOO.ZIP", work).parameters,
            "-o \"/MY NODE/IN\\FOO.ZIP\" \"/MY NODE\\WORK\\\"");
  EXPECT_EQ(ConvertCommand(kArchiveZip, Default(kZipCompress), in, "FOO.ARJ", work).parameters,
            "-a -ex  \"/MY NODE/IN\\FOO.ZIP\" \"/MY NODE\\WORK\\*.*\"");
  EXPECT_EQ(CommentCommand(Default(kZipCompress), in, "FOO.ZIP").parameters,
            "\"/MY NODE/IN\\FOO.ZIP\" -z < FERRO.CMT");
}

TEST(ArchiveCommandLines, EachTypeHasItsOwnLines) {
  EXPECT_EQ(CommandLineOf(kArchiveZip, ArchiverJob::kUnpack), kZipDecompress);
  EXPECT_EQ(CommandLineOf(kArchiveZoo, ArchiverJob::kPack), kZooCompress);
  EXPECT_EQ(CommandLineOf(kArchiveArc, ArchiverJob::kUnpack), kArcDecompress);
  EXPECT_EQ(CommandLineOf(kArchiveLzh, ArchiverJob::kUnpack), kLhaDecompress);
  EXPECT_EQ(CommandLineOf(kArchivePak, ArchiverJob::kPack), kPakCompress);
  EXPECT_EQ(CommandLineOf(kArchiveArj, ArchiverJob::kUnpack), kArjDecompress);
  EXPECT_EQ(CommandLineOf(kArchiveRar, ArchiverJob::kPack), kRarCompress);
}

TEST(Conversion, TargetsAndNewNames) {
  struct Case {
    const char* convert_to;
    const char* name;
    const char* new_name;  // "" = no conversion
  } cases[] = {
      {"ZIP", "GAMES.ARJ", "GAMES.ZIP"}, {"ARJ", "GAMES.ZIP", "GAMES.ARJ"},
      {"LZH", "GAMES.ZIP", "GAMES.LZH"}, {"LHA", "GAMES.ZIP", "GAMES.LZH"},
      {"ZOO", "GAMES.ZIP", "GAMES.ZOO"}, {"ARC", "GAMES.ZIP", "GAMES.ARC"},
      {"PAK", "GAMES.ZIP", "GAMES.ZIP"}, {"ZIP", "VERYLONGNAME.TAR.GZ", "VERYLONG.ZIP"},
      {"ZIP", "README", "README.ZIP"},  // no dot: the whole name is the base
      {"RAR", "GAMES.ZIP", ""},          {"", "GAMES.ZIP", ""},
      {"zip", "GAMES.ARJ", ""},  // compared exactly
  };
  for (const Case& c : cases) {
    int type = ConversionType(c.convert_to);
    if (*c.new_name == 0) {
      EXPECT_EQ(type, 0) << c.convert_to;
      continue;
    }
    ASSERT_NE(type, 0) << c.convert_to;
    EXPECT_EQ(ConvertedName(type, c.name), c.new_name) << c.convert_to << " " << c.name;
  }
}

TEST(SafeFileName, OnlyPlainNamesGoIntoAParameterText) {
  for (const char* ok : {"GAMES.ZIP", "a-b_c.zip", "-X.ZIP", "x.y.z"})
    EXPECT_TRUE(SafeFileName(ok)) << ok;
  for (const char* bad : {"", "A B.ZIP", "A>B.ZIP", "A<B", "A|B", "..\\X.ZIP", "../x.zip",
                          "C:X.ZIP", "A*.ZIP", "A?.ZIP", "A\"B", "A\tB", "A\nB"})
    EXPECT_FALSE(SafeFileName(bad)) << bad;
}

TEST(UnpackGrowthBound, TheSmallerOfRatioAndMegabytesAndZeroIsOff) {
  constexpr uint64_t kMb = 1 << 20;
  struct Case {
    int64_t ratio, megabytes;
    uint64_t archive_size, bound;
  } cases[] = {
      {100, 1024, 970 * 1024, 970 * 1024 * 100},  // the ratio is the smaller
      {100, 1024, 20 * kMb, 1024 * kMb},          // the megabytes are
      {100, 0, 20 * kMb, 2000 * kMb},             // no megabyte bound
      {0, 5, 20 * kMb, 5 * kMb},                  // no ratio
      {0, 0, 20 * kMb, 0},                        // no bound at all
      {1000000, 0, UINT64_MAX / 2, UINT64_MAX},   // saturates, never wraps
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnpackGrowthBound(c.ratio, c.megabytes, c.archive_size), c.bound)
        << c.ratio << " " << c.megabytes << " " << c.archive_size;
}

}  // namespace
