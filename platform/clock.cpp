#include "platform/clock.h"

#include <ctime>

DosDateTime SystemClock::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (int64_t(ts.tv_sec) != last_second_) {
    last_local_ = LocalDateTime(int64_t(ts.tv_sec));
    last_second_ = int64_t(ts.tv_sec);
  }
  DosDateTime t = last_local_;
  t.hundredths = int(ts.tv_nsec / 10000000);
  return t;
}

namespace {

DosDateTime FromTm(const struct tm& tm) {
  DosDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.day_of_week = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.utc_offset = int(tm.tm_gmtoff);
  return t;
}

}  // namespace

DosDateTime LocalDateTime(int64_t unix_seconds) {
  time_t seconds = time_t(unix_seconds);
  struct tm tm;
  localtime_r(&seconds, &tm);
  return FromTm(tm);
}

DosDateTime UniversalDateTime(int64_t unix_seconds) {
  time_t seconds = time_t(unix_seconds);
  struct tm tm;
  gmtime_r(&seconds, &tm);
  return FromTm(tm);
}

int64_t UnixSeconds(const DosDateTime& t) { return CalendarSeconds(t) - t.utc_offset; }

int64_t CalendarSeconds(const DosDateTime& t) {
  // Days from 1970-01-01 of the proleptic Gregorian calendar.
  int64_t y = t.year - (t.month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (t.month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + t.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
}

int DayOfWeek(int year, int month, int day) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12 || year < 1) return 0;  // no such date: a Sunday
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}
