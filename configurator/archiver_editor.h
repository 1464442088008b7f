// The form of TICCOMP.DAT: the pack and unpack command line of each of the
// seven archive types. When the file is missing the form offers the
// default command lines, and leaving it creates the file with them.
#pragma once

#include "configurator/session.h"
#include "platform/result.h"

[[nodiscard]] Status EditArchivers(Session& session);
