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
//   184   2  Reply-to number    0 (1.msg: a tosser's high-water mark)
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

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "platform/clock.h"

namespace msg {

constexpr size_t kHeaderSize = 190;
constexpr size_t kReplyToOffset = 184;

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

// One stored message. The header fields are as the file holds them;
// writing cuts the texts to their fields. The addresses take their net and
// node from the header; reading a message adds the zones (1 when the text
// names none) and points its control lines give.
struct StoredMessage {
  std::string from, to, subject;
  std::string date_time;  // "dd Mon yy  HH:MM:SS"
  uint16_t times_read = 0;
  FidoAddress destination, origin;
  uint16_t cost = 0;
  uint32_t date_written = 0, date_arrived = 0;
  uint16_t reply_to = 0;
  uint16_t attributes = 0;
  uint16_t next_reply = 0;
  std::string text;   // up to, not with, the zero byte that ends it
  std::string msgid;  // read only: the first MSGID value, "" when none

  bool Has(uint16_t attribute) const { return (attributes & attribute) != 0; }
  void Mark(uint16_t attribute, bool on) {
    attributes = on ? uint16_t(attributes | attribute) : uint16_t(attributes & ~attribute);
  }
  // A line of text and its CR; a control line is given with its byte 1.
  void AddLine(std::string_view line) {
    text.append(line);
    text.push_back('\r');
  }
};

// The bytes of the message file: header, text, zero byte.
std::string EncodeStoredMessage(const StoredMessage& message);
// The message those bytes hold. A file shorter than a header holds no
// message: it reads as an empty one. The text ends at its first zero byte
// or at the end of the bytes.
StoredMessage DecodeStoredMessage(std::string_view bytes);

// Dates a new message: the header text "dd Mon yy  HH:MM:SS" and the
// written date from "MM-DD-YY" and "HH:MM:SS" (or "HH:MM", seconds 00).
// A two-digit year above 79 is 19yy, else 20yy; the written date keeps
// hours and minutes only.
void DateMessage(StoredMessage* message, std::string_view mm_dd_yy, std::string_view hh_mm_ss);

// The control lines a netmail's addresses need, each ending with CR: TOPT
// for a destination point, FMPT for an origin point, INTL when the
// destination has a zone.
std::string AddressControlLines(const FidoAddress& destination, const FidoAddress& origin);

// The DOS date and time in 32 bits: the time (hour * 2048 + minute * 32 +
// seconds / 2) in the low half, the date ((year - 1980) * 512 + month * 32 +
// day) in the high half.
uint32_t PackedDateTime(const DosDateTime& t);
// The reading a packed value stands for (seconds even; no day of week).
DosDateTime UnpackDateTime(uint32_t packed);

// The message number a file name stands for: the characters before its
// first "." as a decimal number of 1..31999; 0 for every other name
// ("ABC.MSG", "99999.MSG").
int32_t MessageNumberOfName(std::string_view name);
