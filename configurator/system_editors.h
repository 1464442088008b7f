// The three forms that edit TICBBS.DAT: BBS Options, Tic & Mail Options and
// AKAs. Each loads its own copy of the record and writes all 849 bytes back
// when it is left with Esc; bytes it does not show pass through unchanged.
#pragma once

#include <string>
#include <string_view>

#include "configurator/session.h"
#include "platform/result.h"

[[nodiscard]] Status EditBbsOptions(Session& session);
[[nodiscard]] Status EditTicMailOptions(Session& session);
[[nodiscard]] Status EditAkas(Session& session);

// A host path (one that starts with "/"): as typed, then a "/" unless it
// ends with "/" or "\". Any other (a drive letter, a relative name): upper
// case, then a backslash unless the text is empty or ends with one.
std::string DirectoryForm(std::string_view text);
// A file name or command line: a host path as typed, any other upper case.
std::string FileNameForm(std::string_view text);
// Empty -> ZIP -> ARJ -> LHA -> PAK -> ZOO -> ARC -> RAR -> empty; any other
// text stays.
std::string NextConvertTo(std::string_view current);
