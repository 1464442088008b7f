// The files an area keeps for itself beside the ones it holds: its
// listing, its index and the node's magic-name listing. No received file
// may take one of their names.
#pragma once

#include <cstdint>
#include <string>

struct RunIo;
struct RunSetup;

// What the file's name (without regard to case) is of the area with that
// BBS file area number: "the area's listing", "the area's index", "the
// magic-name listing"; empty when it is none of them.
std::string OwnFileNamed(RunIo& io, const RunSetup& setup, int32_t bbs_area_number,
                         const std::string& file);
