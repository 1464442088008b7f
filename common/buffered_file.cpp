#include "common/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/host_failure.h"

namespace {

// Tries `op` while it answers access denied, up to RetryCount times.
template <typename Op>
auto Retried(Op op) {
  auto result = op();
  for (int i = 1; i < BufferedFile::RetryCount && result.dos_error() == dos::kAccessDenied; ++i)
    result = op();
  return result;
}

}  // namespace

BufferedFile::~BufferedFile() { (void)Close(); }

Status BufferedFile::Open(std::string_view name, IfMissing if_missing) {
  (void)Close();
  Status opened = Retried([&] { return file_.Open(name, dos::OpenMode::kReadWrite); });
  if (opened.dos_error() == dos::kFileNotFound && if_missing == IfMissing::kCreate) {
    opened = Retried([&] { return file_.Open(name, dos::OpenMode::kCreate); });
  }
  TRY(opened);
  return Adopt(std::move(file_));
}

Status BufferedFile::Adopt(dos::DosFile file) {
  if (&file != &file_) {
    (void)Close();
    file_ = std::move(file);
  }
  Result<uint64_t> size = file_.Size();
  if (!size) {
    (void)file_.Close();
    return size.error();
  }
  open_ = true;
  window_start_ = 0;
  valid_ = 0;
  dirty_ = false;
  known_end_ = *size;
  position_ = 0;
  // The window starts empty at offset 0 and is filled on first use; an
  // empty file (a message being composed) has nothing to fill it with.
  if (*size == 0) return {};
  return Fill();
}

void BufferedFile::AdoptEmpty(dos::DosFile file) {
  (void)Close();
  file_ = std::move(file);
  open_ = true;
  window_start_ = 0;
  valid_ = 0;
  dirty_ = false;
  known_end_ = 0;
  position_ = 0;
}

Status BufferedFile::Close() {
  if (!open_) return {};
  Status flushed = Flush();
  Status closed = file_.Close();
  open_ = false;
  return flushed ? closed : flushed;
}

Status BufferedFile::Fill() {
  Result<size_t> got =
      Retried([&] { return file_.ReadAt(window_start_, window_.data(), kWindowSize); });
  valid_ = got ? *got : 0;
  if (!got) return got.error();
  return {};
}

Status BufferedFile::Flush() {
  if (!open_ || !dirty_) return {};
  TRY(Retried([&] { return file_.WriteAt(window_start_, window_.data(), valid_); }));
  dirty_ = false;
  return {};
}

Status BufferedFile::MoveWindow(uint64_t offset) {
  TRY(Flush());
  window_start_ = offset;
  valid_ = 0;
  return Fill();
}

Status BufferedFile::Seek(uint64_t offset) {
  if (!open_) return dos::DosFailure(dos::kFileNotOpen, file_.host_path());
  position_ = offset;
  return {};
}

Result<size_t> BufferedFile::ReadBlock(void* destination, size_t n) {
  size_t got = 0;
  if (!open_) return dos::DosFailure(dos::kFileNotOpen, file_.host_path());
  auto* out = static_cast<uint8_t*>(destination);
  while (got < n) {
    if (position_ < window_start_ || position_ >= window_start_ + valid_) {
      if (position_ >= known_end_) break;
      TRY(MoveWindow(position_));
      if (valid_ == 0) break;
    }
    size_t at = size_t(position_ - window_start_);
    size_t take = std::min(n - got, valid_ - at);
    std::memcpy(out + got, window_.data() + at, take);
    got += take;
    position_ += take;
  }
  return got;
}

Status BufferedFile::WriteBlock(const void* source, size_t n) {
  if (!open_) return dos::DosFailure(dos::kFileNotOpen, file_.host_path());
  const auto* in = static_cast<const uint8_t*>(source);
  size_t done = 0;
  while (done < n) {
    // The window must hold the position without a gap before it.
    if (position_ < window_start_ || position_ > window_start_ + valid_ ||
        position_ >= window_start_ + kWindowSize) {
      TRY(MoveWindow(position_));
      if (position_ > window_start_ + valid_)
        return dos::DosFailure(dos::kDiskReadError, file_.host_path());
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
  return {};
}
