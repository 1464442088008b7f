// A random-access file seen through one 4000-byte window, so that a message
// written or read byte by byte costs one host write or read per window.
//
// Every open, block read and block write is tried up to RetryCount times
// while the answer is access denied (another program holding the file),
// with no pause between tries; any other answer ends the tries. A failure
// carries the DOS error of the last try.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "platform/result.h"

class BufferedFile {
 public:
  static constexpr size_t kWindowSize = 4000;
  static constexpr int RetryCount = 150;

  BufferedFile() = default;
  ~BufferedFile();  // Destroy: closes when open (writing the window)
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  enum class IfMissing { kCreate, kFail };

  // Opens the file for reading and writing, shared with other programs; a
  // missing file is first created empty unless told otherwise.
  Status Open(std::string_view name, IfMissing if_missing = IfMissing::kCreate);
  // Takes over a file that is already open (a freshly made unique file).
  Status Adopt(dos::DosFile file);
  // Takes over a file this run has just made empty (a unique file fresh
  // from its exclusive create): there is nothing to size or read.
  void AdoptEmpty(dos::DosFile file);
  // Writes a changed window and closes.
  Status Close();

  // Up to n bytes from the current offset; answers the count (less at the
  // end of the file).
  Result<size_t> ReadBlock(void* destination, size_t n);
  Status WriteBlock(const void* source, size_t n);
  Status Seek(uint64_t offset);
  // Writes the valid part of a changed window.
  Status Flush();

  uint64_t Size() const { return known_end_; }
  uint64_t Position() const { return position_; }
  bool IsOpen() const { return open_; }

 private:
  // Writes a changed window, then starts a new one at `offset` filled from
  // the file.
  Status MoveWindow(uint64_t offset);
  Status Fill();

  dos::DosFile file_;
  std::array<uint8_t, kWindowSize> window_{};
  uint64_t window_start_ = 0;
  size_t valid_ = 0;        // bytes of the window that hold file contents
  uint64_t known_end_ = 0;  // highest offset known to exist
  bool dirty_ = false;
  bool open_ = false;
  uint64_t position_ = 0;
};
