#include "platform/dos_error.h"

#include <cerrno>

namespace dos {

int FromErrno(int err, IoOp op) {
  switch (err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    case EINVAL: return kInvalidAccessCode;
    case EXDEV: return kNotSameDevice;
    case EEXIST: return kFileExists;
    case EROFS: return kWriteProtected;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kDiskWriteError;
    default: return op == IoOp::kRead ? kDiskReadError : kDiskWriteError;
  }
}

}  // namespace dos
