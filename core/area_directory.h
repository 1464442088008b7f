// Where an area's files go.
#pragma once

#include <string>

#include "config/list_records.h"

struct RunIo;
struct RunSetup;

// PassThroughPath (at most 80 characters) for a BbsAreaNumber of 0 or less,
// else the directory of that TriBBS file area, loaded afresh from FAREA.DAT,
// followed by "\". Empty when the BBS file area names no directory (it
// cannot be loaded, or lies beyond the end of FAREA.DAT, or the node has no
// board): callers place no file there rather than in the root or the
// current directory.
std::string AreaDirectory(RunIo& io, const RunSetup& setup, const AreaRecord& area);
