#include "common/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, UpperCase) { EXPECT_EQ(UpperCase("allfix Mgr \x84"), "ALLFIX MGR \x84"); }

TEST(Text, Padding) {
  EXPECT_EQ(PadRight("X.Y", ' ', 12), "X.Y         ");
  EXPECT_EQ(PadRight("ABCDEFGHIJKLMN", ' ', 12), "ABCDEFGHIJKL");
  EXPECT_EQ(PadLeft("7", '0', 4), "0007");
  EXPECT_EQ(PadLeft("12345", '0', 4), "1234");
  EXPECT_EQ(PadLeft("1234", '0', 4), "1234");
  EXPECT_EQ(IntText(-42), "-42");
  EXPECT_EQ(IntText(2147483647), "2147483647");
}

TEST(Text, ControlBytesAreShownAsDots) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"\x1b[2J.TXT", ".[2J.TXT"},
      {std::string("A\0B\x07"
                   "C\x7f",
                   6),
       "A.B.C."},
      {"one\r\ntwo", "one..two"},
      {"tab\tstays", "tab\tstays"},
      {"Caf\x82 \xB0\xDB\xFE ~", "Caf\x82 \xB0\xDB\xFE ~"},  // CP437 and 0x20..0x7E
  };
  for (const Case& c : cases) EXPECT_EQ(ControlsShown(c.text), c.shown) << c.text;
}

}  // namespace
