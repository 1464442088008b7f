// The imports bulletin: a framed table of the files imported in this run.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

struct RunContext;

// Rewrites BulletinFile: the frame with the run's start and end and one row
// per ImportTally entry; then clears the tally. A failing write ends the run
// with the DOS error number: the answer is then RunEnds(that number).
[[nodiscard]] Status WriteImportsBulletin(RunContext& ctx);

// One row of the table (without line end): the area name cut or filled to
// 30, the count right-aligned in 8, inside the frame.
std::string BulletinRow(std::string_view area_name, unsigned count);
