#include "platform/console.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/syscalls.h"
#include "tests/support/syscall_swap.h"

namespace {

TEST(Cp437, HighHalfBecomesUnicode) {
  EXPECT_EQ(Cp437ToUtf8("abc"), "abc");
  EXPECT_EQ(Cp437ToUtf8("\xFE Error"), "\u25A0 Error");
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF\xB3\xC0\xD9"), "\u250C\u2500\u2510\u2502\u2514\u2518");
  EXPECT_EQ(Cp437ToUtf8("\x81\xE1"), "\u00FC\u00DF");
}

TEST(Console, CapturesRawBytesWithLfLineEnds) {
  std::string out;
  Console console(&out);
  console.Line("\xFE Error - ");
  console.Line();
  EXPECT_EQ(out, "\xFE Error - \n\n");
}

TEST(Console, ControlBytesFromOtherNodesCannotDriveTheTerminal) {
  std::string out;
  Console console(&out);
  console.Line("Area Not Found : EVIL\x1b]0;owned\x07\x7f");
  console.Write("tab\tok\r");
  console.WriteControl("\x1b[0;37;40m");
  EXPECT_EQ(out, "Area Not Found : EVIL.]0;owned..\ntab\tok\r\x1b[0;37;40m");
}

TEST(Console, AFailingWriteCallsTheHandlerWithTheDosError) {
  Console console;
  console.SetUtf8(false);
  int seen = 0;
  console.SetFailureHandler([&](int code) { seen = code; });
  SysCallSwap swap;
  swap->write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  console.Line("x");
  swap.Restore();
  EXPECT_EQ(seen, dos::kDiskWriteError);
}

TEST(Clock, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(1996, 3, 7), 4);  // a Thursday
  EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
  EXPECT_EQ(DayOfWeek(2026, 12, 22), 2);
  EXPECT_EQ(DayOfWeek(2026, 13, 1), 0);
  EXPECT_EQ(DayOfWeek(2026, 0, 1), 0);
}

}  // namespace
