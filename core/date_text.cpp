#include "core/date_text.h"

#include "common/month_name.h"
#include "common/text.h"
#include "platform/clock.h"

namespace {

// TwoDigits appended in place: the texts below are made for every TIC.
void AppendTwoDigits(std::string* text, int value) {
  if (value >= 0 && value < 100) {
    *text += char('0' + value / 10);
    *text += char('0' + value % 10);
  } else {
    *text += std::to_string(value);
  }
}

}  // namespace

std::string TwoDigits(int value) {
  std::string s;
  AppendTwoDigits(&s, value);
  return s;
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
  std::string text;
  text.reserve(8);
  AppendTwoDigits(&text, t.hour);
  text += ':';
  AppendTwoDigits(&text, t.minute);
  text += ':';
  AppendTwoDigits(&text, t.second);
  return text;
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
  std::string stem = "TI";
  AppendTwoDigits(&stem, t.minute);
  AppendTwoDigits(&stem, t.second);
  AppendTwoDigits(&stem, t.hundredths);
  return stem;
}

std::string AsctimeText(const DosDateTime& t) {
  static const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string text;
  text.reserve(32);
  text += kDayNames[t.day_of_week % 7];
  text += ' ';
  text += MonthName(t.month);
  text += ' ';
  if (t.day >= 0 && t.day < 100) {
    text += t.day < 10 ? ' ' : char('0' + t.day / 10);
    text += char('0' + t.day % 10);
  } else {
    text += PadLeft(std::to_string(t.day), ' ', 2);
  }
  text += ' ';
  text += TimeText(t);
  text += ' ';
  text += std::to_string(t.year);
  return text;
}

std::string DateText(Clock& clock) { return DateText(clock.Now()); }
std::string DashedDateText(Clock& clock) { return DashedDateText(clock.Now()); }
std::string TimeText(Clock& clock) { return TimeText(clock.Now()); }
std::string ClockTimeText(Clock& clock) { return ClockTimeText(clock.Now()); }
std::string TicStem(Clock& clock) { return TicStem(clock.Now()); }
