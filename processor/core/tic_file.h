// TIC files: reading one that arrived, writing one for a downlink.
#pragma once

#include <string>
#include <string_view>

struct RunContext;

// The values of one TIC file (all empty before each read).
struct TicInfo {
  std::string Area;
  std::string File;
  std::string Origin;
  std::string Desc;
  std::string Crc;
  std::string From;
  std::string Replaces;
  std::string Magic;
  std::string Pw;
};

// Reads the TIC of that full name into *tic and appends its SEENBY and PATH
// lines to ctx.seen_by and ctx.path (which the caller has emptied). A TIC
// that cannot be opened ends the run with the DOS error number.
void ReadTic(RunContext& ctx, std::string_view full_name, TicInfo* tic);

// The texts WriteTic puts into a new TIC.
struct TicOut {
  std::string File, Desc, Area, Origin, From, To, Magic, Replaces, Crc;
};

// Writes a new TIC into OutboundPath, never over an existing file, and
// answers its name (stem + ".TIC", no directory).
std::string WriteTic(RunContext& ctx, const TicOut& tic);
