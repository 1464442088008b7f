// The receipt check: the file that arrived against what its TIC says of it
// (Size and Crc), before any stage touches it. Downlinks that check (htick
// and the like) refuse a file that does not match; so do we.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/result.h"

struct RunIo;
struct RunSetup;
struct TicInfo;

// A TIC's Crc value: hexadecimal without regard to case, leading zeros
// optional, at most 32 bits.
[[nodiscard]] Result<uint32_t> ParseTicCrc(std::string_view text);
// A TIC's Size value: decimal digits, below 2^63.
[[nodiscard]] Result<uint64_t> ParseTicSize(std::string_view text);

enum class Receipt {
  kMatches,        // or the TIC says nothing to compare
  kMismatch,       // to HOLD with its TIC
  kStillArriving,  // smaller than its Size and changed recently: next run
  kUnreadable,     // the file could not be looked at: next run
};

struct ReceiptVerdict {
  Receipt receipt = Receipt::kMatches;
  std::optional<uint32_t> crc;  // the file's CRC-32, when it was read
};

// Compares InboundPath + tic.File with the TIC's Size and Crc (what the
// TIC has of them) and says why on the console and in the log when the
// file is not taken now. Moves nothing.
ReceiptVerdict CheckReceipt(RunIo& io, const RunSetup& setup, const TicInfo& tic);
