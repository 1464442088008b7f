#include "platform/dos_error.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_error_text.h"

namespace dos {

namespace {
// The errno behind the last DOS number made here, for SystemWording.
thread_local int last_errno = 0;
thread_local DosError last_code = kOk;

DosError Translate(int err, IoOp op) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EINVAL:
      return kInvalidAccessCode;
    case EXDEV:
      return kNotSameDevice;
    case EEXIST:
      return kFileExists;
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskWriteError;
    default:
      return op == IoOp::kRead ? kDiskReadError : kDiskWriteError;
  }
}

// The errno a DOS number most often stands for, when the last one made
// here was another: a name looked up in a cached listing fails without one.
int TypicalErrno(DosError code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      return ENOENT;
    case kTooManyOpenFiles:
      return EMFILE;
    case kAccessDenied:
      return EACCES;
    case kInvalidHandle:
      return EBADF;
    case kNotEnoughMemory:
      return ENOMEM;
    case kNotSameDevice:
      return EXDEV;
    case kFileExists:
      return EEXIST;
    case kWriteProtected:
      return EROFS;
    case kDiskReadError:
    case kDiskWriteError:
      return EIO;
    default:
      return 0;
  }
}

}  // namespace

DosError FromErrno(int err, IoOp op) {
  DosError code = Translate(err, op);
  last_errno = err;
  last_code = code;
  return code;
}

std::string SystemWording(DosError code) {
  int err = (code == last_code && last_errno != 0) ? last_errno : TypicalErrno(code);
  if (err == 0) return IoFailureText(code);  // "Invalid drive specification"
  return std::strerror(err);
}

}  // namespace dos
