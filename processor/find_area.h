// Finding the area of a TIC by its name.
#pragma once

#include <string_view>

struct RunContext;

// The number (from 1) of the first area of TICAREAS.DAT whose name equals
// the upper-cased TIC area name; an area name with a "*" matches every name
// that begins with the characters before it. -1 when none matches. The
// matched area (else the last one) is left in ctx.current_area and
// ctx.area_found tells which. The areas are those in memory, which follow
// the file on disk.
int FindArea(RunContext& ctx, std::string_view area_name);

// True when the area name (as stored, possibly with a "*") catches the TIC
// area name.
bool AreaNameMatches(std::string_view stored, std::string_view tic_area);
