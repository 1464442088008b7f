// The Replaces line of a TIC: the sender asks for older files of the area
// to go before the new one arrives. It may name received files only: never
// the area's listing, its index or the magic-name listing (a "Replaces
// FILES.BBS" or "*.BBS" from anyone would delete them), and never a hidden
// or system file. What it would have matched there is logged.
#pragma once

#include <string>

struct RunIo;
struct RunSetup;

// Deletes the files of `directory` that `pattern` matches by the DOS rule,
// except the protected ones, and takes their entries out of the area's
// listing and index. `bbs_area_number` chooses the listing and index.
void HonorReplaces(RunIo& io, const RunSetup& setup, const std::string& directory,
                   const std::string& pattern, int32_t bbs_area_number);

// Why a Replaces line is not honoured although the node honours them:
// empty when it is. Only the area's hub (its From AKA, which the TIC has
// passed already) may replace files, so an area without one honours none;
// a pattern that begins with "*" would match nearly everything.
std::string WhyReplacesIgnored(const std::string& pattern, bool area_has_hub);
