// DOS / Turbo Pascal I/O result numbers. Every platform call reports its
// failure as one of these; callers never see errno.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// A DOS result number. The named ones are those the platform makes; a
// number from elsewhere (a stored record, a peer) keeps its value.
enum class DosError : uint8_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidAccessCode = 12,
  kInvalidDrive = 15,
  kCannotRemoveCurrentDir = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kFileExists = 80,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotAssigned = 102,
  kFileNotOpen = 103,
  kFileNotOpenForInput = 104,
  kFileNotOpenForOutput = 105,
  kWriteProtected = 150,
};
using enum DosError;

// The number as the console and log lines show it.
inline int Number(DosError e) { return int(e); }

// Which kind of operation failed: the same errno (EIO, say) is a read error
// on a read and a write error on a write.
enum class IoOp { kOpen, kRead, kWrite, kOther };

// The one table from errno to DOS result numbers.
DosError FromErrno(int err, IoOp op = IoOp::kOther);

// The host's own wording of a failure ("Permission denied"), for lines that
// name a file and why it failed: the errno behind the last such DOS number,
// else the errno it usually stands for, else our text of the number.
std::string SystemWording(DosError code);

}  // namespace dos
