#include "netmail/msgid_serial.h"

#include <gtest/gtest.h>

#include "tools/node_kit/temp_node.h"

namespace {

TEST(MsgIdSerial, IsTheClockInTenthsAndNeverRepeatsWithinARun) {
  const DosDateTime t = DateTimeAt(2026, 3, 7, 14, 5, 9, 57);
  // 2026-03-07 14:05:09 is 1772892309 seconds after 1970; 5 tenths.
  const uint32_t at_t = uint32_t(uint64_t(1772892309) * 10 + 5);
  struct Case {
    std::optional<uint32_t> last;
    uint32_t want;
  } cases[] = {
      {std::nullopt, at_t},
      {at_t - 1, at_t},
      {at_t, at_t + 1},          // the clock has not moved on
      {at_t + 500, at_t + 501},  // a run that went ahead of the clock
      // Compared as a distance: a last serial half the circle back is old,
      // one just before the top is still ahead of a clock come round.
      {at_t - 0x7fffffffu, at_t},
      {at_t + 0x7fffffffu, at_t + 0x80000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(MsgIdSerial(t, c.last), c.want);
  EXPECT_EQ(SerialText(0x0a1b2c3d), "0a1b2c3d");
  EXPECT_EQ(SerialText(0), "00000000");
}

}  // namespace
