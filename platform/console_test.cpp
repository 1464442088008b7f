#include "platform/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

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
  console.SetFailureHandler([&](dos::DosError code) { seen = dos::Number(code); });
  SysCallSwap swap;
  swap->write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  console.Line("x");
  swap.Restore();
  EXPECT_EQ(seen, dos::Number(dos::kDiskWriteError));
}

// The writes that reached standard output, each as it was made.
std::vector<std::string> g_writes;
ssize_t RecordWrite(int, const void* bytes, size_t n) {
  g_writes.emplace_back(static_cast<const char*>(bytes), n);
  return ssize_t(n);
}

TEST(Console, GatheredLinesGoOutInOneWriteWhenTheOuterScopeEnds) {
  Console console;
  console.SetUtf8(true);
  g_writes.clear();
  SysCallSwap swap;
  swap->write = RecordWrite;
  {
    GatheredLines tic(console);
    console.Line("Found : A.TIC");
    {
      GatheredLines inner(console);
      console.Line("\xFE Sending");
    }
    EXPECT_TRUE(g_writes.empty());
    console.Write("piece");
  }
  ASSERT_EQ(g_writes, std::vector<std::string>{"Found : A.TIC\n\u25A0 Sending\npiece"});
  console.Line("alone");
  EXPECT_EQ(g_writes.back(), "alone\n");
}

TEST(Console, GatheredLinesGoOutBeforeAChildAndPastTheLimit) {
  Console console;
  console.SetUtf8(false);
  g_writes.clear();
  SysCallSwap swap;
  swap->write = RecordWrite;
  GatheredLines tic(console);
  console.Line("Executing ECHOSCAN");
  FlushConsoleOutput();
  ASSERT_EQ(g_writes, std::vector<std::string>{"Executing ECHOSCAN\n"});
  const std::string line(999, 'x');
  size_t lines = 0;
  while (g_writes.size() == 1) console.Line(line), ++lines;
  EXPECT_EQ(lines, Console::kGatherLimit / 1000 + 1);
  EXPECT_EQ(g_writes.back().size(), lines * 1000);
}

// Standard output with room for `g_room` more bytes.
size_t g_room = 0;
ssize_t WriteWithRoom(int, const void*, size_t n) {
  if (g_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  size_t taken = n < g_room ? n : g_room;
  g_room -= taken;
  return ssize_t(taken);
}

TEST(Console, AGatheredWriteThatFailsNamesTheLineItFailedIn) {
  struct Case {
    size_t room;
    const char* last_line;
  } cases[] = {
      // An empty line or a piece keeps the line before as the last one.
      {0, "one"}, {3, "one"}, {4, "one"}, {5, "two"}, {8, "two"}, {9, "two"},
  };
  for (const Case& c : cases) {
    Console console;
    console.SetUtf8(false);
    int failures = 0, seen = 0;
    console.SetFailureHandler([&](dos::DosError code) { ++failures, seen = dos::Number(code); });
    SysCallSwap swap;
    swap->write = WriteWithRoom;
    g_room = c.room;
    {
      GatheredLines tic(console);
      console.Line("one");  // bytes 0..3
      console.Line();       // byte 4
      console.Line("two");  // bytes 5..8
      console.Write("three");
    }
    EXPECT_EQ(failures, 1) << c.room;
    EXPECT_EQ(seen, dos::Number(dos::kDiskWriteError)) << c.room;
    EXPECT_EQ(console.last_line(), c.last_line) << c.room;
  }
}

TEST(Clock, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(1996, 3, 7), 4);  // a Thursday
  EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
  EXPECT_EQ(DayOfWeek(2026, 12, 22), 2);
  EXPECT_EQ(DayOfWeek(2026, 13, 1), 0);
  EXPECT_EQ(DayOfWeek(2026, 0, 1), 0);
}

}  // namespace
