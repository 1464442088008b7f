// DOS / Turbo Pascal I/O result numbers. Every platform call reports its
// failure as one of these; callers never see errno.
#pragma once

#include <string>

namespace dos {

constexpr int kOk = 0;
constexpr int kInvalidFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kInvalidAccessCode = 12;
constexpr int kInvalidDrive = 15;
constexpr int kCannotRemoveCurrentDir = 16;
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;
constexpr int kFileExists = 80;
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
constexpr int kFileNotAssigned = 102;
constexpr int kFileNotOpen = 103;
constexpr int kFileNotOpenForInput = 104;
constexpr int kFileNotOpenForOutput = 105;
constexpr int kWriteProtected = 150;

// Which kind of operation failed: the same errno (EIO, say) is a read error
// on a read and a write error on a write.
enum class IoOp { kOpen, kRead, kWrite, kOther };

// The one table from errno to DOS result numbers.
int FromErrno(int err, IoOp op = IoOp::kOther);

// The host's own wording of a failure ("Permission denied"), for lines that
// name a file and why it failed: the errno behind the last such DOS number,
// else the errno it usually stands for, else our text of the number.
std::string SystemWording(int code);

}  // namespace dos
