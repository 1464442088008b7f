#include "netmail/hatch_input.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/syscalls.h"

namespace {

// Longest line kept; the prompts cut their answers much shorter.
constexpr size_t kMaxLine = 255;

void DropCarriageReturn(std::string* line) {
  if (!line->empty() && line->back() == '\r') line->pop_back();
}

}  // namespace

StandardInput::StandardInput() : terminal_(isatty(0) == 1) {}

bool StandardInput::ReadLine(std::string* line) {
  line->clear();
  if (at_end_) return false;
  // The question is on the screen before the answer is waited for.
  FlushConsoleOutput();
  bool any = false;
  // One byte at a time, so nothing beyond this line is taken from the
  // input: a terminal gives a line per read anyway.
  for (;;) {
    char c = 0;
    ssize_t n = Sys().read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      at_end_ = true;
      DropCarriageReturn(line);
      return any;
    }
    any = true;
    if (c == '\n') break;
    if (line->size() < kMaxLine) line->push_back(c);
  }
  DropCarriageReturn(line);
  return true;
}
