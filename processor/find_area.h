// Finding the area of a TIC by its name.
#pragma once

#include <string_view>

struct AreaRecord;
struct RunState;

// The number (from 1) of the first area of TICAREAS.DAT whose name equals
// the upper-cased TIC area name; an area name with a "*" matches every name
// that begins with the characters before it. Its record goes to *area. -1
// when none matches, and *area is left as it was. The areas are those in
// memory, which follow the file on disk.
int FindArea(RunState& run, std::string_view area_name, AreaRecord* area);

// True when the area name (as stored, possibly with a "*") catches the TIC
// area name.
bool AreaNameMatches(std::string_view stored, std::string_view tic_area);
