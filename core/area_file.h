// TICAREAS.DAT for `ferro`: CurrentArea, ReadArea and WriteArea, over an
// in-memory copy of the file that follows the file on disk.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "config/data_file_names.h"
#include "config/list_records.h"
#include "platform/result.h"

struct RunIo;
struct RunState;

// Every area of TICAREAS.DAT as it is on disk now (one stat of the file per
// call; read again only when it changed), or the failure of a file that
// cannot be read. The areas are the run's copy: they hold until the next
// call, or a write of an area, changes it.
Result<std::span<const AreaRecord>> CurrentAreas(RunState& run);

// A step of the run (a TIC) begins: the next CurrentAreas sees every change
// made to the file before now, and the calls after it in the same step take
// the change events as they were last read. Without steps, every call reads
// the waiting events (or looks at the file when it is not watched).
void NewStepForAreas(RunState& run);

// CurrentAreas for a caller to whom a file that cannot be read holds no
// areas.
std::span<const AreaRecord> CurrentAreasOrNone(RunState& run);

// Record n (from 1) into *area. Failures write their DOS error text; a
// record beyond the end ("Disk Read Error") leaves *area unchanged.
// Fails only when the run ends.
[[nodiscard]] Status ReadArea(RunIo& io, RunState& state, uint16_t n, AreaRecord* area);

// `area` to record n (from 1; AreaCount + 1 appends). Failures write their
// DOS error text; a failing close ends the run (with its DOS error number
// as the exit code), and only that fails.
[[nodiscard]] Status WriteArea(RunIo& io, RunState& state, uint16_t n, const AreaRecord& area);

// The record number a new area takes: after every record there is, those
// of this run and any another program appended since it began (so that
// none is overwritten); 0 when the file holds all a record number can name.
uint16_t NextAreaNumber(const RunState& state);
