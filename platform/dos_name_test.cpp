#include "platform/dos_name.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

TEST(SplitName, SplitsDriveDirectoryNameAndExtension) {
  const SplitCase cases[] = {
      {"C:\\FIDO\\IN\\GAME.ZIP", "C:", "\\FIDO\\IN\\", "GAME", ".ZIP"},
      {"work\\x", "", "work\\", "x", ""},
      {"/srv/in\\A.B.C", "", "/srv/in\\", "A.B", ".C"},
      {"C:", "C:", "", "", ""},
      {"TICBBS.DAT", "", "", "TICBBS", ".DAT"},
      {"D:\\BBS\\", "D:", "\\BBS\\", "", ""},
      {".hidden", "", "", "", ".hidden"},
  };
  for (const SplitCase& c : cases) {
    dos::NameParts p = dos::SplitName(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.directory, c.directory) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.extension) << c.path;
  }
  EXPECT_EQ(dos::NameAndExtension("..\\..\\SOMEWHERE\\X.ZIP"), "X.ZIP");
  EXPECT_EQ(dos::DirectoryOf("C:\\FIDO\\IN\\GAME.ZIP"), "C:\\FIDO\\IN\\");
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(WildcardMatch, FollowsTheDosRule) {
  const MatchCase cases[] = {
      {"*.*", "GAME.ZIP", true},
      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},
      {"*", "README", true},
      {"*", "GAME.ZIP", false},
      {"*.TIC", "ti050937.tic", true},
      {"*.TIC", "TI050937.TICX", false},
      {"OLD*.ZIP", "OLD.ZIP", true},
      {"OLD*.ZIP", "old1.zip", true},
      {"OLD*.ZIP", "OLDER.ARJ", false},
      {"OLD*X.ZIP", "OLDY.ZIP", true},  // anything after "*" in a part is ignored
      {"GAME.???", "GAME.ZIP", true},
      {"GAME.???", "GAME.Z", true},  // "?" matches nothing at the part's end
      {"GAME.???", "GAME", true},
      {"GAME.???", "GAME.ZIPX", false},
      {"G?ME.ZIP", "GAME.ZIP", true},
      {"G?ME.ZIP", "GME.ZIP", false},  // only at the part's end
      {"????????.???", "ABCDEFGH.ZIP", true},
      {"????????.???", "ABCDEFGHI.ZIP", false},
      {"FOO.ZIP", "foo.zip", true},
      {"FOO.ZIP", "FOO.ZIP.BAK", false},
      {"FOO.*", "FOO.ARJ", true},
      {"FOO.*", "FOO", true},
      {"FOO.*", "FOOD.ARJ", false},
      {"*.ZIP", ".ZIP", true},
      {"GAME.??*X", "GAME", true},  // "?" at the end, then "*": the rest is ignored
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(MatchesEverything, CatchesEveryFormOfStarDotStar) {
  const std::pair<const char*, bool> cases[] = {
      {"*.*", true},
      {"????????.???", true},
      {"*.???", true},
      {"????????.*", true},
      {"*", false},
      {"OLD*.ZIP", false},
      {"*.ZIP", false},
      {"???.*", false},
      {"*.??", false},
      {"GAME.ZIP", false},
      // Other spellings that match every DOS name, which would get round
      // the rule that *.* is never honoured.
      {"?*.*", true},
      {"??*.?*", true},
      {"????????????.????", true},
      {"?*X.*", true},
      {"???????.???", false},
      {"?X*.*", false},
  };
  for (const auto& [pattern, all] : cases)
    EXPECT_EQ(dos::MatchesEverything(pattern), all) << pattern;
}

TEST(CaseFolding, TouchesOnlyAsciiLetters) {
  EXPECT_EQ(dos::UpperAscii("abc\x84z-1"), "ABC\x84Z-1");
  EXPECT_TRUE(dos::EqualNoCase("TicBbs.Dat", "TICBBS.DAT"));
  EXPECT_FALSE(dos::EqualNoCase("TICBBS.DAT", "TICBBS.DA"));
}

}  // namespace
