#include "common/dos_text_lines.h"

Status TextLineReader::Open(std::string_view dos_name) {
  pos_ = len_ = 0;
  at_end_ = false;
  error_ = dos::kOk;
  return file_.Open(dos_name, dos::OpenMode::kRead);
}

bool TextLineReader::Fill() {
  if (at_end_) return false;
  Result<size_t> got = file_.Read(buf_, sizeof buf_);
  if (!got) {
    error_ = got.dos_error();
    at_end_ = true;
    return false;
  }
  pos_ = 0;
  len_ = *got;
  if (*got == 0) at_end_ = true;
  return *got != 0;
}

bool TextLineReader::Next(std::string* line) {
  while (pos_ < len_ || Fill()) {
    DosLineSplitter::Event e = lines_.Take(buf_[pos_++]);
    if (e == DosLineSplitter::Event::kLine) {
      *line = lines_.line();
      return true;
    }
    if (e == DosLineSplitter::Event::kEndOfText) {
      at_end_ = true;
      pos_ = len_;
      break;
    }
  }
  if (lines_.Finish()) {
    *line = lines_.line();
    return true;
  }
  line->clear();
  return false;
}
