// Where an area's files go.
#pragma once

#include <string>

#include "config/list_records.h"

struct RunContext;

// PassThroughPath for a BbsAreaNumber of 0 or less, else the directory of
// that TriBBS file area followed by "\".
std::string AreaDirectory(RunContext& ctx, const AreaRecord& area);
