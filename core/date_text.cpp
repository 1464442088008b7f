#include "core/date_text.h"

#include "common/month_name.h"
#include "common/text.h"
#include "platform/clock.h"

std::string TwoDigits(int value) {
  std::string s = std::to_string(value);
  return s.size() == 1 ? "0" + s : s;
}

namespace {

// The year's decimal text without its first two characters: 1996 -> "96".
std::string ShortYear(int year) {
  std::string s = std::to_string(year);
  return s.size() > 2 ? s.substr(2) : s;
}

}  // namespace

std::string DateText(const DosDateTime& t) {
  return TwoDigits(t.month) + "/" + TwoDigits(t.day) + "/" + ShortYear(t.year);
}

std::string DashedDateText(const DosDateTime& t) {
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + ShortYear(t.year);
}

std::string TimeText(const DosDateTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string ClockTimeText(const DosDateTime& t) {
  int hour = t.hour;
  const char* suffix = " AM";
  if (hour > 12) {
    hour -= 12;
    suffix = " PM";
  }
  return TwoDigits(hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) + suffix;
}

std::string TicStem(const DosDateTime& t) {
  return "TI" + TwoDigits(t.minute) + TwoDigits(t.second) + TwoDigits(t.hundredths);
}

std::string AsctimeText(const DosDateTime& t) {
  static const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return std::string(kDayNames[t.day_of_week % 7]) + " " + MonthName(t.month) + " " +
         PadLeft(std::to_string(t.day), ' ', 2) + " " + TimeText(t) + " " + std::to_string(t.year);
}

std::string DateText(Clock& clock) { return DateText(clock.Now()); }
std::string DashedDateText(Clock& clock) { return DashedDateText(clock.Now()); }
std::string TimeText(Clock& clock) { return TimeText(clock.Now()); }
std::string ClockTimeText(Clock& clock) { return ClockTimeText(clock.Now()); }
std::string TicStem(Clock& clock) { return TicStem(clock.Now()); }
