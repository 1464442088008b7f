// HOLD: where the files the run cannot place wait for the sysop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

struct RunContext;
struct RunIo;
struct RunState;

constexpr const char* kHoldLine = "Moving to Temp Directory for Sysop Review";

// Moves the inbound file of that name to HOLD under its own name
// (replacing an older one there); answers the CopyFile result. A file
// moved is recorded in the run history with the reason just logged.
[[nodiscard]] Status MoveToHold(RunContext& ctx, const std::string& name);

// Records in the run history that `name` was set aside (in HOLD or the
// bad-files directory), for the line logged last before the hold line.
void NoteHeld(RunIo& io, RunState& state, const std::string& name);
