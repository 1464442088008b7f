#include "processor/receipt_check.h"

#include <string>

#include "common/crc32.h"
#include "core/io_report.h"
#include "core/run_context.h"
#include "core/tic_file.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kBadLabel = "Bad Receipt     : ";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string WhyNot(dos::DosError error) {
  std::string why = IoErrorText(error);
  return why.empty() ? "DOS error " + std::to_string(dos::Number(error)) : why;
}

// "left for the next run" lines of a file that is not taken now.
void Waits(RunIo& io, const char* label, const std::string& file, const std::string& why) {
  ConsoleAndLog(io, label + file + " - " + why + "; left for the next run");
}

}  // namespace

Result<uint32_t> ParseTicCrc(std::string_view text) {
  if (text.empty()) return Fail("empty");
  uint64_t value = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return Fail("not hexadecimal");
    value = value * 16 + uint64_t(d);
    if (value > 0xFFFFFFFFu) return Fail("more than 32 bits");
  }
  return uint32_t(value);
}

Result<uint64_t> ParseTicSize(std::string_view text) {
  if (text.empty()) return Fail("empty");
  constexpr uint64_t kLimit = uint64_t(1) << 63;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return Fail("not a number");
    uint64_t d = uint64_t(c - '0');
    if (value > (kLimit - 1 - d) / 10) return Fail("not below 2^63");
    value = value * 10 + d;
  }
  return value;
}

ReceiptVerdict CheckReceipt(RunIo& io, const RunSetup& setup, const TicInfo& tic) {
  ReceiptVerdict verdict;
  const std::string name = setup.config.InboundPath + tic.File;
  Result<uint64_t> sized = dos::GetFileSize(name);
  if (!sized) {
    Waits(io, "Not Checked     : ", tic.File, WhyNot(sized.dos_error()));
    verdict.receipt = Receipt::kUnreadable;
    return verdict;
  }
  const uint64_t size = *sized;
  const std::string has_size = "the file has " + std::to_string(size) + " bytes";
  if (tic.HasSize) {
    Result<uint64_t> said = ParseTicSize(tic.Size);
    if (!said) {
      ConsoleAndLog(io, kBadLabel + tic.File + " - the TIC says Size " + Quoted(tic.Size) +
                            ", which is " + said.error().text + "; " + has_size);
      verdict.receipt = Receipt::kMismatch;
      return verdict;
    }
    if (*said > size) {
      // A mailer may still be writing it: a recent change waits.
      const int64_t window = setup.settings.still_arriving_minutes * 60;
      if (Result<DosDateTime> changed = dos::GetModificationTime(name)) {
        int64_t age = CalendarSeconds(io.clock.Now()) - CalendarSeconds(*changed);
        if (age < window) {
          Waits(io, "Still Arriving  : ", tic.File,
                std::to_string(size) + " of " + std::to_string(*said) + " bytes, changed " +
                    std::to_string(age < 0 ? 0 : age / 60) + " minutes ago");
          verdict.receipt = Receipt::kStillArriving;
          return verdict;
        }
      }
    }
    if (*said != size) {
      ConsoleAndLog(io,
                    kBadLabel + tic.File + " - the TIC says Size " + tic.Size + ", " + has_size);
      verdict.receipt = Receipt::kMismatch;
      return verdict;
    }
  }
  if (tic.Crc.empty()) return verdict;
  Result<uint32_t> crc = FileCrc32(name);
  if (!crc) {
    Waits(io, "Not Checked     : ", tic.File, WhyNot(crc.dos_error()));
    verdict.receipt = Receipt::kUnreadable;
    return verdict;
  }
  verdict.crc = *crc;
  const std::string has_crc = "the file has CRC " + Crc32Text(*crc);
  Result<uint32_t> said = ParseTicCrc(tic.Crc);
  if (!said) {
    ConsoleAndLog(io, kBadLabel + tic.File + " - the TIC says CRC " + Quoted(tic.Crc) +
                          ", which is " + said.error().text + "; " + has_crc);
    verdict.receipt = Receipt::kMismatch;
  } else if (*said != *crc) {
    ConsoleAndLog(io, kBadLabel + tic.File + " - the TIC says CRC " + tic.Crc + ", " + has_crc);
    verdict.receipt = Receipt::kMismatch;
  }
  return verdict;
}
