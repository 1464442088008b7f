// Key codes of the kit. Typed characters are their CP437 byte (32..255);
// control and function keys have codes of their own above 255.
#pragma once

namespace key {

constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kUp = 256;
constexpr int kDown = 257;
constexpr int kLeft = 258;
constexpr int kRight = 259;
constexpr int kHome = 260;
constexpr int kEnd = 261;
constexpr int kPgUp = 262;
constexpr int kPgDn = 263;
constexpr int kDelete = 264;
constexpr int kInsert = 265;
constexpr int kShiftTab = 266;
constexpr int kF1 = 270;  // kF1 + n - 1 is Fn, up to F12
constexpr int kF10 = kF1 + 9;
constexpr int kAltD = 300;
constexpr int kNone = 400;  // nothing read (no key arrived)

inline bool IsTyped(int k) { return k >= 32 && k <= 255; }

}  // namespace key
