#include "processor/receipt_check.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReceiptCheck, CrcValuesReadAsHexWithoutRegardToCase) {
  struct Case {
    std::string text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"BCE2C176", true, 0xBCE2C176},
      {"bce2c176", true, 0xBCE2C176},
      {"1A2b", true, 0x1A2B},
      {"00001A2B", true, 0x1A2B},
      {"000000001A2B", true, 0x1A2B},
      {"0", true, 0},
      {"FFFFFFFF", true, 0xFFFFFFFF},
      {"100000000", false, 0},
      {"XYZ", false, 0},
      {"0x1A2B", false, 0},
      {"1A 2B", false, 0},
      {"", false, 0},
      {"-1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<uint32_t> r = ParseTicCrc(c.text);
    ASSERT_EQ(r.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*r, c.value);
    }
  }
}

TEST(ReceiptCheck, SizeValuesAreDecimalBelowTwoToThe63) {
  struct Case {
    std::string text;
    bool ok;
    uint64_t value;
    std::string why;
  } cases[] = {
      {"0", true, 0, ""},
      {"12345", true, 12345, ""},
      {"0012", true, 12, ""},
      {"9223372036854775807", true, 9223372036854775807ull, ""},
      {"9223372036854775808", false, 0, "not below 2^63"},
      {"18446744073709551616", false, 0, "not below 2^63"},
      {"99999999999999999999999999", false, 0, "not below 2^63"},
      {"12a", false, 0, "not a number"},
      {"-5", false, 0, "not a number"},
      {"1e6", false, 0, "not a number"},
      {"", false, 0, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<uint64_t> r = ParseTicSize(c.text);
    ASSERT_EQ(r.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*r, c.value);
    } else
      EXPECT_EQ(r.error().text, c.why);
  }
}
