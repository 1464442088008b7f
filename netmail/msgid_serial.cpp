#include "netmail/msgid_serial.h"

namespace {

// Days from 1970-01-01 to the date, proleptic Gregorian calendar.
int64_t DaysSince1970(int year, int month, int day) {
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

uint32_t MsgIdSerial(const DosDateTime& now, std::optional<uint32_t> last) {
  int64_t seconds = DaysSince1970(now.year, now.month, now.day) * 86400 + int64_t(now.hour) * 3600 +
                    int64_t(now.minute) * 60 + now.second;
  uint32_t serial = uint32_t(uint64_t(seconds * 10 + now.hundredths / 10));
  // Compared as a distance, so the step past 0xffffffff is still "after".
  if (last && int32_t(serial - *last) <= 0) serial = *last + 1;
  return serial;
}

std::string SerialText(uint32_t serial) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, serial >>= 4) text[size_t(i)] = kDigits[serial & 15];
  return text;
}
