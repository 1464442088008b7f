// The numbers present in a netmail directory, kept across the areas opened
// on it during one run, so that opening an area for each new message does
// not search a directory of thousands of messages every time.
//
// The directory stays the truth: a kept set is used only while the
// directory's modification time is the one it was taken at, and our own
// saves and deletes move that time along with the set. A change by another
// program changes the time, and the next open scans again. A change within
// the same tick of the directory's clock can leave the time as it was, so
// the kept set only ever chooses numbers for new messages, which Save
// re-checks against the directory and never stores over a file; a search
// for messages to read scans the directory afresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/result.h"

// The numbers of the messages present: bit n % 8 of byte n / 8 (numbers
// 0..32007; only 1..31999 are ever set by a directory scan).
class NumberSet {
 public:
  static constexpr size_t kBytes = 4001;

  void Clear() {
    bits_.fill(0);
    high_water_ = 0;
    highest_ = 0;
  }
  bool Contains(int32_t n) const {
    return n >= 0 && size_t(n) / 8 < kBytes && (bits_[size_t(n) / 8] >> (n % 8)) & 1;
  }
  void Add(int32_t n) {
    if (n < 0 || size_t(n) / 8 >= kBytes) return;
    bits_[size_t(n) / 8] |= uint8_t(1u << (n % 8));
    if (n > highest_) highest_ = n;
  }
  void Remove(int32_t n) {
    if (n < 0 || size_t(n) / 8 >= kBytes) return;
    bits_[size_t(n) / 8] &= uint8_t(~(1u << (n % 8)));
    if (n == highest_) highest_ = HighestFrom(n);
  }
  // The highest number present, 0 when none is.
  int32_t Highest() const { return highest_; }

  // The high-water mark that tossers (CrashMail, hpt) keep in the reply-to
  // word of 1.msg: they never export a message at or below it.
  void SetHighWater(int32_t mark) { high_water_ = mark; }
  int32_t HighWater() const { return high_water_; }

  // The number a new message takes: one above the highest present and
  // above the mark. Never 1, which tossers keep for their mark, so the first
  // message of an empty directory is 2.
  int32_t NextNew() const;

 private:
  // The highest number set at or below n, 0 when none is.
  int32_t HighestFrom(int32_t n) const;

  std::array<uint8_t, kBytes> bits_{};
  int32_t high_water_ = 0;
  // Kept as numbers come and go: every new message asks for it.
  int32_t highest_ = 0;
};

// The numbers of the *.MSG files (ordinary and read-only) in the directory
// of that host path, from the kept set when it is still current, else by a
// scan. Error 3 when the directory cannot be searched.
// A caller that has just looked at the directory passes its time
// (`stamp_now`), which spares a second look.
Status PresentNumbers(const std::string& host_dir, NumberSet* numbers, int64_t stamp_now = 0);

// Always scans the directory (and keeps what it found).
Status ScanNumbers(const std::string& host_dir, NumberSet* numbers);

// After a change of our own to the directory (a composition file made or
// removed, message `added` saved, message `removed` deleted; 0 for none):
// when the kept set was current at `stamp_before`, it follows the change
// and takes the directory's new time; otherwise it is dropped.
void NoteOwnChange(const std::string& host_dir, int64_t stamp_before, int32_t added,
                   int32_t removed);
