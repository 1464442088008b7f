#include "common/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"

namespace {

template <typename Op>
int Retried(Op op) {
  int code = dos::kAccessDenied;
  for (int i = 0; i < BufferedFile::RetryCount && code == dos::kAccessDenied; ++i) code = op();
  return code;
}

}  // namespace

BufferedFile::~BufferedFile() { Close(); }

int BufferedFile::Open(std::string_view name, IfMissing if_missing) {
  Close();
  int code = Retried([&] { return file_.Open(name, dos::OpenMode::kReadWrite); });
  if (code == dos::kFileNotFound && if_missing == IfMissing::kCreate) {
    code = Retried([&] { return file_.Open(name, dos::OpenMode::kCreate); });
  }
  if (code != 0) return code;
  return Adopt(std::move(file_));
}

int BufferedFile::Adopt(dos::DosFile file) {
  if (&file != &file_) {
    Close();
    file_ = std::move(file);
  }
  uint64_t size = 0;
  if (int code = file_.Size(&size)) {
    (void)file_.Close();
    return code;
  }
  open_ = true;
  window_start_ = 0;
  valid_ = 0;
  dirty_ = false;
  known_end_ = size;
  position_ = 0;
  // The window starts empty at offset 0 and is filled on first use; an
  // empty file (a message being composed) has nothing to fill it with.
  if (size == 0) return 0;
  return Fill();
}

void BufferedFile::AdoptEmpty(dos::DosFile file) {
  Close();
  file_ = std::move(file);
  open_ = true;
  window_start_ = 0;
  valid_ = 0;
  dirty_ = false;
  known_end_ = 0;
  position_ = 0;
}

int BufferedFile::Close() {
  if (!open_) return 0;
  int code = Flush();
  int closed = file_.Close();
  open_ = false;
  return code ? code : closed;
}

int BufferedFile::Fill() {
  size_t got = 0;
  int code =
      Retried([&] { return file_.ReadAt(window_start_, window_.data(), kWindowSize, &got); });
  valid_ = code == 0 ? got : 0;
  return code;
}

int BufferedFile::Flush() {
  if (!open_ || !dirty_) return 0;
  int code = Retried([&] { return file_.WriteAt(window_start_, window_.data(), valid_); });
  if (code == 0) dirty_ = false;
  return code;
}

int BufferedFile::MoveWindow(uint64_t offset) {
  if (int code = Flush()) return code;
  window_start_ = offset;
  valid_ = 0;
  return Fill();
}

int BufferedFile::Seek(uint64_t offset) {
  if (!open_) return dos::kFileNotOpen;
  position_ = offset;
  return 0;
}

int BufferedFile::ReadBlock(void* destination, size_t n, size_t* got) {
  *got = 0;
  if (!open_) return dos::kFileNotOpen;
  auto* out = static_cast<uint8_t*>(destination);
  while (*got < n) {
    if (position_ < window_start_ || position_ >= window_start_ + valid_) {
      if (position_ >= known_end_) break;
      if (int code = MoveWindow(position_)) return code;
      if (valid_ == 0) break;
    }
    size_t at = size_t(position_ - window_start_);
    size_t take = std::min(n - *got, valid_ - at);
    std::memcpy(out + *got, window_.data() + at, take);
    *got += take;
    position_ += take;
  }
  return 0;
}

int BufferedFile::WriteBlock(const void* source, size_t n) {
  if (!open_) return dos::kFileNotOpen;
  const auto* in = static_cast<const uint8_t*>(source);
  size_t done = 0;
  while (done < n) {
    // The window must hold the position without a gap before it.
    if (position_ < window_start_ || position_ > window_start_ + valid_ ||
        position_ >= window_start_ + kWindowSize) {
      if (int code = MoveWindow(position_)) return code;
      if (position_ > window_start_ + valid_) return dos::kDiskReadError;
    }
    size_t at = size_t(position_ - window_start_);
    size_t take = std::min(n - done, kWindowSize - at);
    std::memcpy(window_.data() + at, in + done, take);
    valid_ = std::max(valid_, at + take);
    dirty_ = true;
    done += take;
    position_ += take;
    known_end_ = std::max(known_end_, position_);
  }
  return 0;
}
