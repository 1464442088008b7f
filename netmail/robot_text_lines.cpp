/*
 * Splits a DOS text file into lines, with Next taking characters from a block that Fill renews, so
 * lines may cross block borders.
 */
#include "netmail/robot_text_lines.h"

int TextLineReader::Open(std::string_view dos_name) {
  pos_ = len_ = 0;
  at_end_ = false;
  error_ = 0;
  return file_.Open(dos_name, dos::OpenMode::kRead);
}

bool TextLineReader::Fill() {
  if (at_end_) return false;
  size_t got = 0;
  if (int e = file_.Read(buf_, sizeof buf_, &got)) {
    error_ = e;
    at_end_ = true;
    return false;
  }
  pos_ = 0;
  len_ = got;
  if (got == 0) at_end_ = true;
  return got != 0;
}

bool TextLineReader::Next(std::string* line) {
  line->clear();
  bool any = false;  // a character or a line end was seen
  for (;;) {
    if (pos_ == len_ && !Fill()) return any;
    char c = buf_[pos_++];
    if (c == '\x1a') {
      at_end_ = true;
      pos_ = len_;
      return any;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      // CR LF counts as one line end.
      if (pos_ == len_) Fill();
      // The LF of a pair may be the first byte of the next block, hence the refill before this
      // check. At the end of the file nothing is left to look at.
      if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
      return true;
    }
    any = true;
    if (line->size() < max_line_) line->push_back(c);
  }
}
