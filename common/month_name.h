// The English month abbreviations that message headers and TIC dates use.
#pragma once

// "Jan" .. "Dec" for 1..12; "???" for any other number.
inline const char* MonthName(int month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "???";
}
