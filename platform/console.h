// The one writer of console text.
//
// Texts are CP437 bytes, as the system makes them. When the locale's
// character set is UTF-8 they are converted (byte 254 becomes U+25A0),
// otherwise written as they are. Lines end with LF. A write that fails calls
// the failure handler with the DOS error number; `ferro` ends the run there.
//
// While lines are gathered (a GatheredLines scope, one per TIC) the text
// waits and goes out in one write: when the scope closes, when 16 KiB have
// gathered, and before anything else reaches the same terminal or makes the
// sysop wait (a child program, a lock or busy-flag wait, a prompt, a line on
// standard error); FlushConsoleOutput is the call for those. A write that
// fails there calls the handler as a failed line would, with that line as
// the last one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/result.h"

class Console {
 public:
  // Writes to file descriptor 1, converting when the locale says UTF-8.
  Console();
  // Writes into *capture instead, unconverted (for tests).
  explicit Console(std::string* capture);
  // What is still gathered is written.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Text lines and pieces. Control bytes other than tab, CR and LF are shown
  // as "." : texts from other nodes (TIC fields, netmail) must not drive the
  // sysop's terminal.
  void Line(std::string_view text = {});
  void Write(std::string_view text);
  // A terminal control sequence of our own (a colour change), written as is.
  void WriteControl(std::string_view sequence);
  // Clears the screen when standard output is a terminal; else nothing.
  void ClearScreen();
  bool IsTerminal() const { return terminal_; }

  // Writes what is gathered, if anything.
  void Flush();
  // Past this much gathered text, it is written at once.
  static constexpr size_t kGatherLimit = size_t{16} * 1024;

  void SetFailureHandler(std::function<void(dos::DosError)> handler) {
    on_failure_ = std::move(handler);
  }
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  // The last line written with Line that was not empty, controls shown.
  const std::string& last_line() const { return last_line_; }

 private:
  friend class GatheredLines;
  void Emit(std::string_view bytes);
  // Writes all of `bytes`; a write that failed says so after `written`
  // bytes went out.
  struct Written {
    size_t written = 0;
    Status status;
  };
  [[nodiscard]] Written WriteOut(std::string_view bytes);
  void TellFailure(dos::DosError dos_error);

  // The last non-empty line as it stood when each gathered piece ended, so
  // a failed write names the line it failed in.
  struct PieceEnd {
    size_t end;
    std::string last_line;
  };

  std::string* capture_ = nullptr;
  int gathering_ = 0;
  std::string gathered_;
  std::vector<PieceEnd> piece_ends_;
  bool utf8_ = false;
  bool terminal_ = false;
  std::function<void(dos::DosError)> on_failure_;
  std::string last_line_;
};

// Gathers the console's lines from its opening to its end, which writes
// them. Scopes may nest; the outermost one writes.
class GatheredLines {
 public:
  explicit GatheredLines(Console& console) : console_(console) { ++console_.gathering_; }
  ~GatheredLines() {
    if (--console_.gathering_ == 0) console_.Flush();
  }
  GatheredLines(const GatheredLines&) = delete;
  GatheredLines& operator=(const GatheredLines&) = delete;

 private:
  Console& console_;
};

// Writes what the console on standard output has gathered: before a child
// program starts, before a wait, before standard input is read.
void FlushConsoleOutput();

// One line on standard error (CP437 text as UTF-8), for the shell or the
// service manager that started the program. The console's gathered lines
// go first, so a terminal shows both in the order they were made.
void WriteDiagnostic(std::string_view line);

// CP437 bytes as UTF-8 text (0..127 unchanged).
std::string Cp437ToUtf8(std::string_view text);
// The Unicode code point of one CP437 byte (0..127 unchanged).
char32_t Cp437CodePoint(unsigned char byte);

// True when the locale's character set (LC_CTYPE from the environment) is UTF-8.
bool LocaleIsUtf8();
