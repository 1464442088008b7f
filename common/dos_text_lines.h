// Reading DOS text line by line: the uplinks' area lists, the destination
// lists of hatching, TICs.
//
// Splitting DOS text into lines, a byte at a time, the way a DOS text-file
// reader does: CR LF, a lone CR or a lone LF end a line, and a Ctrl-Z
// (byte 26) ends the text. A line keeps its first `max_line` characters;
// the rest of a longer one is passed over.
//
//   DosLineSplitter lines(255);
//   for (char c : bytes) {
//     DosLineSplitter::Event e = lines.Take(c);
//     if (e == DosLineSplitter::Event::kLine) Use(lines.line());
//     if (e == DosLineSplitter::Event::kEndOfText) break;
//   }
//   if (lines.Finish()) Use(lines.line());  // a last line without its end
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/result.h"

class DosLineSplitter {
 public:
  explicit DosLineSplitter(size_t max_line) : max_line_(max_line) {}

  enum class Event {
    kNone,       // the byte is part of a line, or the LF of a CR LF
    kLine,       // a line has ended: line() holds it until the next byte
    kEndOfText,  // a Ctrl-Z: no byte after it is text
  };
  Event Take(char c) {
    if (ended_line_) {
      line_.clear();
      ended_line_ = false;
    }
    const bool lf_of_cr_lf = after_cr_ && c == '\n';
    after_cr_ = false;
    if (lf_of_cr_lf) return Event::kNone;
    if (c == 26) return Event::kEndOfText;
    if (c == '\r' || c == '\n') {
      after_cr_ = c == '\r';
      ended_line_ = true;
      pending_ = false;
      return Event::kLine;
    }
    if (line_.size() < max_line_) line_ += c;
    pending_ = true;
    return Event::kNone;
  }

  // At the end of the text: whether a line without a line end is waiting;
  // line() then holds it.
  bool Finish() {
    if (!pending_) return false;
    pending_ = false;
    ended_line_ = true;
    return true;
  }

  const std::string& line() const { return line_; }

 private:
  size_t max_line_;
  std::string line_;
  bool pending_ = false;     // a character came since the last line end
  bool ended_line_ = false;  // line_ is a finished line, cleared by the next byte
  bool after_cr_ = false;
};

// A DOS text file line by line, split as above. The file is read in blocks,
// so a list of any size costs only as much as the lines asked for.
class TextLineReader {
 public:
  // Lines longer than `max_line` keep their first `max_line` characters.
  explicit TextLineReader(size_t max_line = 255) : lines_(max_line) {}

  Status Open(std::string_view dos_name);
  // The next line into *line; false at the end of the text or on a read
  // error (error() then holds it).
  bool Next(std::string* line);
  dos::DosError error() const { return error_; }
  // A file only read from: what its close answers changes nothing.
  void Close() { (void)file_.Close(); }

 private:
  bool Fill();

  dos::DosFile file_;
  DosLineSplitter lines_;
  char buf_[4096];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool at_end_ = false;
  dos::DosError error_ = dos::kOk;
};
