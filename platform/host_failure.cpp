/*
 * Builds Failures whose text is the path, a colon and a wording looked up from the DOS error.
 */
#include "platform/host_failure.h"

#include <string>

#include "platform/dos_error_text.h"

namespace dos {

// The wording comes from the mapped error, not from `err` directly, so map first.
Failure HostFailure(IoOp op, std::string_view path, int err) {
  const DosError error = FromErrno(err, op);
  return Fail(error, std::string(path) + ": " + SystemWording(error));
}

Failure DosFailure(DosError error, std::string_view path) {
  return Fail(error, std::string(path) + ": " + IoFailureText(error));
}

}  // namespace dos
