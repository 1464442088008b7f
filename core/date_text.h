// Date and time texts, each from one reading of the run's clock.
#pragma once

#include <string>

class Clock;
struct DosDateTime;

std::string TwoDigits(int value);          // 7 -> "07", 123 -> "123"
std::string DateText(Clock& clock);        // "03/07/96"
std::string DashedDateText(Clock& clock);  // "03-07-96"
std::string TimeText(Clock& clock);        // "14:05:09"
std::string ClockTimeText(Clock& clock);   // "02:05:09 PM"; 12:30 gives "12:30:00 AM"
std::string TicStem(Clock& clock);         // "TI" + minute, second, hundredths

// The same texts of a given reading.
std::string DateText(const DosDateTime& t);
std::string DashedDateText(const DosDateTime& t);
std::string TimeText(const DosDateTime& t);
std::string ClockTimeText(const DosDateTime& t);
std::string TicStem(const DosDateTime& t);
// As C's asctime writes it, without the line end: "Thu Mar  7 14:05:09 1996".
std::string AsctimeText(const DosDateTime& t);
