// The one writer of console text.
//
// Texts are CP437 bytes, as the system makes them. When the locale's
// character set is UTF-8 they are converted (byte 254 becomes U+25A0),
// otherwise written as they are. Lines end with LF. A write that fails calls
// the failure handler with the DOS error number; `ferro` ends the run there.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class Console {
 public:
  // Writes to file descriptor 1, converting when the locale says UTF-8.
  Console();
  // Writes into *capture instead, unconverted (for tests).
  explicit Console(std::string* capture);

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

  void SetFailureHandler(std::function<void(int dos_error)> handler) {
    on_failure_ = std::move(handler);
  }
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  // The last line written with Line that was not empty, controls shown.
  const std::string& last_line() const { return last_line_; }

 private:
  void Emit(std::string_view bytes);

  std::string* capture_ = nullptr;
  bool utf8_ = false;
  bool terminal_ = false;
  std::function<void(int)> on_failure_;
  std::string last_line_;
};

// One line on standard error (CP437 text as UTF-8), for the shell or the
// service manager that started the program.
void WriteDiagnostic(std::string_view line);

// CP437 bytes as UTF-8 text (0..127 unchanged).
std::string Cp437ToUtf8(std::string_view text);
// The Unicode code point of one CP437 byte (0..127 unchanged).
char32_t Cp437CodePoint(unsigned char byte);

// True when the locale's character set (LC_CTYPE from the environment) is UTF-8.
bool LocaleIsUtf8();
