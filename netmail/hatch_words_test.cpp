#include "netmail/hatch_words.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(HatchWords, TheSecondCharacterPicksTheValue) {
  HatchValues v = ParseHatchWords(
      {"SEND", "/FC:\\FILES\\NEW.ZIP", "/AMYECHO", "/DNewFile", "/S1:100/5", "-s1:100/6"});
  EXPECT_EQ(v.file, "C:\\FILES\\NEW.ZIP");
  EXPECT_EQ(v.area, "MYECHO");
  EXPECT_EQ(v.desc, "NewFile");
  EXPECT_EQ(v.destinations, (Words{"1:100/5", "1:100/6"}));
}

TEST(HatchWords, AnyLeadAnyCaseLastOneWins) {
  const struct {
    Words words;
    const char* file;
    const char* area;
    const char* desc;
  } cases[] = {
      {{"xfone.zip", "-ftwo.zip"}, "two.zip", "", ""},
      {{"/aone", "/Atwo", "Xdthree"}, "", "two", "three"},
      {{"/", "/F", "/QX", "SEND", "F"}, "", "", ""},
      // The first word counts too.
      {{"/Ffirst.zip"}, "first.zip", "", ""},
  };
  for (const auto& c : cases) {
    HatchValues v = ParseHatchWords(c.words);
    EXPECT_EQ(v.file, c.file);
    EXPECT_EQ(v.area, c.area);
    EXPECT_EQ(v.desc, c.desc);
    EXPECT_TRUE(v.destinations.empty());
  }
}

TEST(HatchWords, ValuesAreCutAndDestinationsStopAt30) {
  Words words = {"/F" + std::string(70, 'F'), "/A" + std::string(300, 'A'),
                 "/D" + std::string(70, 'D')};
  for (int i = 1; i <= 35; ++i)
    words.push_back("/S1:100/" + std::string(20, '1') + std::to_string(i));
  HatchValues v = ParseHatchWords(words);
  EXPECT_EQ(v.file, std::string(60, 'F'));
  EXPECT_EQ(v.area, std::string(250, 'A'));  // whole: hatching refuses one too long
  EXPECT_EQ(v.desc, std::string(60, 'D'));
  ASSERT_EQ(v.destinations.size(), 30u);
  EXPECT_EQ(v.destinations[0], ("1:100/" + std::string(20, '1')).substr(0, 20));
}

}  // namespace
