// The stored-message file: one netmail per file, named by its number with
// the extension MSG, a 190-byte header and then the text. Integers are
// little-endian.
//
//     0  36  From name          up to 35 characters, zero byte, rest zero
//    36  36  To name            up to 35 characters, zero byte
//    72  72  Subject            up to 71 characters, zero byte
//   144  20  Date and time      "dd Mon yy  HH:MM:SS" and a zero byte
//   164   2  Times read         0
//   166   2  Destination node
//   168   2  Origin node
//   170   2  Cost               0
//   172   2  Origin net
//   174   2  Destination net
//   176   4  Date written       PackedDateTime of the date and time texts
//   180   4  Date arrived       PackedDateTime of the moment of saving
//   184   2  Reply-to number    0
//   186   2  Attribute word     kAttr* bits
//   188   2  Next-reply number  0
//   190      Text               lines end with CR; the text ends with a zero
//
// Zones and points travel in control lines at the top of the text, each a
// byte 1, keyword, blank, value and CR: "INTL 2:250/1 1:100/5" (destination
// first), "TOPT 7" (destination point), "FMPT 3" (origin point). A message's
// identity is "MSGID: 2:250/1 0a1b2c3d", a reply names the one it answers
// in "REPLY: ...", the program that wrote it is "PID: ...", and "FLAGS
// DIR KFS" asks the tosser for what the attribute word has no bit for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace msg {

constexpr size_t kHeaderSize = 190;
constexpr size_t kFromOffset = 0;
constexpr size_t kToOffset = 36;
constexpr size_t kSubjectOffset = 72;
constexpr size_t kDateTextOffset = 144;
constexpr size_t kTimeTextOffset = 155;
constexpr size_t kDestNodeOffset = 166;
constexpr size_t kOrigNodeOffset = 168;
constexpr size_t kOrigNetOffset = 172;
constexpr size_t kDestNetOffset = 174;
constexpr size_t kDateWrittenOffset = 176;
constexpr size_t kDateArrivedOffset = 180;
constexpr size_t kReplyToOffset = 184;
constexpr size_t kAttributeOffset = 186;

constexpr size_t kNameLength = 35;
constexpr size_t kSubjectLength = 71;

constexpr uint16_t kAttrPrivate = 0x0001;
constexpr uint16_t kAttrCrash = 0x0002;
constexpr uint16_t kAttrReceived = 0x0004;
constexpr uint16_t kAttrSent = 0x0008;
constexpr uint16_t kAttrFileAttach = 0x0010;
constexpr uint16_t kAttrKillSent = 0x0080;
constexpr uint16_t kAttrLocal = 0x0100;
constexpr uint16_t kAttrHold = 0x0200;
constexpr uint16_t kAttrFileRequest = 0x0800;
constexpr uint16_t kAttrReturnReceiptRequest = 0x1000;
constexpr uint16_t kAttrIsReturnReceipt = 0x2000;
constexpr uint16_t kAttrAuditRequest = 0x4000;

// Message numbers run from 1 to this.
constexpr int32_t kHighestMessageNumber = 31999;

}  // namespace msg

// The DOS date and time in 32 bits: the time (hour * 2048 + minute * 32 +
// seconds / 2) in the low half, the date ((year - 1980) * 512 + month * 32 +
// day) in the high half.
uint32_t PackedDateTime(const DosDateTime& t);
// The reading a packed value stands for (seconds even; no day of week).
DosDateTime UnpackDateTime(uint32_t packed);

// "Jan" .. "Dec"; "???" outside 1..12.
const char* MonthName(int month);

// The numbers of the messages present: bit n % 8 of byte n / 8 (numbers
// 0..32007; only 1..31999 are ever set by a directory scan).
class NumberSet {
 public:
  static constexpr size_t kBytes = 4001;

  void Clear() {
    bits_.fill(0);
    high_water_ = 0;
  }
  bool Contains(int32_t n) const {
    return n >= 0 && size_t(n) / 8 < kBytes && (bits_[size_t(n) / 8] >> (n % 8)) & 1;
  }
  void Add(int32_t n) {
    if (n >= 0 && size_t(n) / 8 < kBytes) bits_[size_t(n) / 8] |= uint8_t(1u << (n % 8));
  }
  void Remove(int32_t n) {
    if (n >= 0 && size_t(n) / 8 < kBytes) bits_[size_t(n) / 8] &= uint8_t(~(1u << (n % 8)));
  }
  // The highest number present, 0 when none is.
  int32_t Highest() const;

  // The high-water mark that tossers (CrashMail, hpt) keep in the reply-to
  // word of 1.msg: they never export a message at or below it.
  void SetHighWater(int32_t mark) { high_water_ = mark; }
  int32_t HighWater() const { return high_water_; }

  // The number a new message takes: one above the highest present and
  // above the mark. Never 1, which tossers keep for their mark, so the first
  // message of an empty directory is 2.
  int32_t NextNew() const;

 private:
  std::array<uint8_t, kBytes> bits_{};
  int32_t high_water_ = 0;
};

// The message number a file name stands for: the characters before its
// first "." as a decimal number of 1..31999; 0 for every other name
// ("ABC.MSG", "99999.MSG").
int32_t MessageNumberOfName(std::string_view name);

// The zones and points that the control lines of a text name.
struct ControlLineValues {
  uint16_t dest_zone = 0, orig_zone = 0;  // 0 = not named
  uint16_t dest_point = 0, orig_point = 0;
  std::string msgid;  // the value of the first MSGID line, blanks around it dropped
};

// Takes what one line of the text says: INTL, TOPT, FMPT and MSGID (with or
// without the byte 1 in front, after one optional LF). Values that are not
// decimal numbers of 16 bits leave what was known.
void ParseControlLine(std::string_view line, ControlLineValues* values);
