// Areas created by their first TIC: with [autocreate] nodes, a TIC for an
// area Ferro does not have, from a node the setting lists, makes the area.
#pragma once

struct AreaRecord;
struct RunContext;
struct RunSetup;
struct TicInfo;

// Whether the TIC's sender is a node [autocreate] nodes lists.
bool MayCreateArea(const RunSetup& setup, const TicInfo& tic);

// Appends the area of the TIC (its name checked first: never a path, no
// wildcard, at most 30 characters), fed by the sender, in the BBS area
// [autocreate] bbs_area names (0: pass-through), sent from [autocreate]
// use_aka or the main address, and logs "Area Created". Answers its number
// (from 1) with the record in *area, or -1 when nothing was made (the log
// says why). Fails only when the run ends.
[[nodiscard]] int CreateAreaOfTic(RunContext& ctx, const TicInfo& tic, AreaRecord* area);
