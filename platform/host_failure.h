// The one bridge from a failed host call to a Failure: the errno becomes
// its DOS error (through the errno table), the text names the path and the
// host's wording.
#pragma once

#include <string_view>

#include "platform/dos_error.h"
#include "platform/result.h"

namespace dos {

// A host call on `path` failed with `err`.
Failure HostFailure(IoOp op, std::string_view path, int err);

// A failure with a DOS error known without asking the host (a name missing
// from a cached listing, a refused kind of entry).
Failure DosFailure(DosError error, std::string_view path);

}  // namespace dos
