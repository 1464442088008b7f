#include "common/fido_address.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
  const char* text;
  FidoAddress expected;
};

TEST(ParseAddress, ReadsEachPartOrZero) {
  const ParseCase cases[] = {
      {"2:250/100", {2, 250, 100, 0}},
      {"2:250/100.7", {2, 250, 100, 7}},
      {"2:250/100.0", {2, 250, 100, 0}},
      {" 2:250/100", {2, 250, 100, 0}},
      {"", {0, 0, 0, 0}},
      {"250/100", {0, 250, 100, 0}},            // no default zone
      {"2:250/100@fidonet", {2, 250, 100, 0}},  // the domain is passed over
      {"2:250/100.7@fidonet", {2, 250, 100, 7}},
      {"2:250/1 ", {2, 250, 1, 0}},  // so are blanks after it
      {"\t2:250/1\t", {2, 250, 1, 0}},
      {"65535:65535/65535.65535", {65535, 65535, 65535, 65535}},
      {"1:65536/1", {1, 0, 1, 0}},  // low 16 bits
      {"x:250/100", {0, 250, 100, 0}},
      {"1:100/5.3", {1, 100, 5, 3}},
  };
  for (const ParseCase& c : cases) {
    FidoAddress a = ParseAddress(c.text);
    EXPECT_TRUE(SameAddress(a, c.expected))
        << c.text << " gave " << a.zone << ":" << a.net << "/" << a.node << "." << a.point;
  }
}

TEST(ReadAddress, TakesOnlyWhatReadsAsAnAddress) {
  const ParseCase good[] = {
      {"2:250/1", {2, 250, 1, 0}},
      {"2:250/1.0", {2, 250, 1, 0}},
      {"1:100/5.3", {1, 100, 5, 3}},
      {"2:250/1@fidonet", {2, 250, 1, 0}},
      {"2:250/1.7@fidonet", {2, 250, 1, 7}},
      {"1:1/1@", {1, 1, 1, 0}},
      {"  2:250/1 \t", {2, 250, 1, 0}},
      {"65535:65535/65535.65535", {65535, 65535, 65535, 65535}},
      {"2:250/0", {2, 250, 0, 0}},
  };
  for (const ParseCase& c : good) {
    std::optional<FidoAddress> a = ReadAddress(c.text);
    ASSERT_TRUE(a.has_value()) << c.text;
    EXPECT_TRUE(SameAddress(*a, c.expected)) << c.text;
  }
  const char* const bad[] = {"",         "   ",       "250/1",       "2:250",       "2:/1",
                             "2:250/",   "0:250/1",   "2:250/1.",    "x:250/1",     "2:250/1x",
                             "2: 250/1", "1:65536/1", "2:250/1@a b", "2:250/1@a@b", "2/250:1",
                             "2:250/1 2"};
  for (const char* text : bad) EXPECT_FALSE(ReadAddress(text).has_value()) << '"' << text << '"';
}

TEST(FormatAddress, LeavesOutZeroPointsAndEmptyAddresses) {
  EXPECT_EQ(FormatAddress({2, 250, 100, 7}), "2:250/100.7");
  EXPECT_EQ(FormatAddress({2, 250, 100, 7}, PointPart::kLeftOut), "2:250/100");
  EXPECT_EQ(FormatAddress({2, 250, 100, 0}), "2:250/100");
  EXPECT_EQ(FormatAddress({0, 250, 100, 7}), "");
  EXPECT_EQ(FormatAddress({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
  EXPECT_EQ(FormatNodeAddress({0, 250, 100, 7}), "0:250/100");
  EXPECT_EQ(FormatNodeAddress({2, 250, 100, 7}), "2:250/100");
}

TEST(SameAddress, ComparesAllFourParts) {
  EXPECT_TRUE(SameAddress(ParseAddress("2:250/100.0"), ParseAddress("2:250/100")));
  EXPECT_FALSE(SameAddress(ParseAddress("2:250/100.1"), ParseAddress("2:250/100")));
}

// FormatsAs answers what comparing with FormatAddress's text answers, the
// largest parts and the points included.
TEST(FormatsAs, AgreesWithFormatAddress) {
  const FidoAddress addresses[] = {{2, 250, 100, 0},
                                   {2, 250, 100, 7},
                                   {0, 250, 100, 0},
                                   {65535, 65535, 65535, 65535},
                                   {1, 0, 0, 0}};
  const char* texts[] = {
      "2:250/100", "2:250/100.7", "2:250/100.0", "02:250/100", "",
      "250/100",   "0:250/100",   "1:0/0",       "2:250/100 ", "65535:65535/65535.65535"};
  for (const FidoAddress& a : addresses)
    for (const char* text : texts)
      EXPECT_EQ(FormatsAs(a, text), FormatAddress(a) == text) << FormatAddress(a) << " " << text;
}

}  // namespace
