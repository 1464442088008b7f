// What a Replaces line takes away besides the files: their entries in the
// area's listing and index, so the BBS offers no file that is gone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

struct RunIo;
struct RunSetup;

// The listing text without the entries of `names`: an entry is the line
// that begins with the name as the listing shows it (filled to 12, without
// regard to case) and every line after it that begins with a blank (its
// description's further lines, the "Uploaded By" line). Other lines stay
// as they are, line ends included.
std::string ListingWithout(std::string_view text, const std::vector<std::string>& names);

// The index bytes without the records of `names` (15-byte records; a
// short tail is kept).
std::string IndexWithout(std::string_view bytes, const std::vector<std::string>& names);

// Takes the entries of `names` out of the listing and index of the area
// with that BBS file area number, each file rewritten beside itself and
// renamed over it, and only when it held one. A file that cannot be
// rewritten is a failure with its DOS error text; the old one stays whole.
[[nodiscard]] Status RemoveReplacedEntries(RunIo& io, const RunSetup& setup,
                                           int32_t bbs_area_number,
                                           const std::vector<std::string>& names);
