// Reading DOS text files line by line: the uplinks' area lists and the
// destination lists of hatching. Lines end at CR LF, LF or CR; a Ctrl-Z
// ends the text, as DOS text files do. The file is read in blocks, so a
// list of any size costs only as much as the lines asked for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

class TextLineReader {
 public:
  // Lines longer than `max_line` keep their first `max_line` characters.
  explicit TextLineReader(size_t max_line = 255) : max_line_(max_line) {}

  // 0, or the DOS error of the open.
  int Open(std::string_view dos_name);
  // The next line into *line; false at the end of the text or on a read
  // error (error() then holds it).
  bool Next(std::string* line);
  int error() const { return error_; }
  void Close() { (void)file_.Close(); }  // read only: nothing to lose

 private:
  bool Fill();

  dos::DosFile file_;
  size_t max_line_;
  char buf_[4096];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool at_end_ = false;
  int error_ = 0;
};
