// The clock: local date, day of the week and time with hundredths.
#pragma once

#include <cstdint>

struct DosDateTime {
  int year = 1980;      // four digits
  int month = 1;        // 1..12
  int day = 1;          // 1..31
  int day_of_week = 2;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  // How far the reading is ahead of universal time, in seconds (New York
  // in winter: -18000). A reading made by hand is universal time.
  int utc_offset = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosDateTime Now() = 0;
};

// Reads the host's local time (so `faketime` moves it).
class SystemClock : public Clock {
 public:
  DosDateTime Now() override;

 private:
  // The local reading of the last second asked about: a run asks many
  // times a second, and a zone's offset changes only between seconds.
  int64_t last_second_ = INT64_MIN;
  DosDateTime last_local_;
};

// Always answers the time it was given; tests advance it by hand.
class FixedClock : public Clock {
 public:
  explicit FixedClock(DosDateTime t) : time_(t) {}
  DosDateTime Now() override { return time_; }
  void Set(DosDateTime t) { time_ = t; }

 private:
  DosDateTime time_;
};

// Day of the week (0 = Sunday) of a date of the Gregorian calendar; 0 for a
// month outside 1..12 (dates unpacked from damaged files).
int DayOfWeek(int year, int month, int day);

// The local date and time of a moment (seconds since 1970, UTC).
DosDateTime LocalDateTime(int64_t unix_seconds);

// The universal date and time of a moment, with its day of the week.
DosDateTime UniversalDateTime(int64_t unix_seconds);

// The moment of a reading: seconds since 1970-01-01 00:00 UTC.
int64_t UnixSeconds(const DosDateTime& t);

// Seconds from 1970-01-01 00:00 to that reading, counted on its own
// calendar: the difference of two readings is the time between them
// (outside a daylight-saving change).
int64_t CalendarSeconds(const DosDateTime& t);
