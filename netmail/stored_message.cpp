/*
 * Turns a stored message into its bytes and back: a fixed header, the text, and a closing zero
 * byte. One table of header fields drives both directions, so a field changed there changes in
 * reading and writing alike. The header has room for net and node only; zone and point travel as
 * control lines in the text, which AddressControlLines builds and decoding reads back. The date
 * helpers fill the text date and the packed DOS date from the same input.
 */
#include "netmail/stored_message.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "common/month_name.h"
#include "common/text.h"
#include "netmail/message_text.h"

namespace {

// One field of the header: where it lies and the member that holds it. A
// text field holds up to size - 1 characters and a zero byte; a number is
// a little-endian word or double word; an address field is one word of a
// member address. The same table writes and reads the header.
struct HeaderField {
  size_t offset = 0;
  size_t size = 0;
  // Exactly one of text, word, dword and address is set in an entry. Both loops test them in this
  // order and take the address when the others are null, so an address entry also needs part.
  std::string StoredMessage::*text = nullptr;
  uint16_t StoredMessage::*word = nullptr;
  uint32_t StoredMessage::*dword = nullptr;
  FidoAddress StoredMessage::*address = nullptr;
  uint16_t FidoAddress::*part = nullptr;
};

// The order of the two addresses changes: destination comes first for the nodes (166, 168), origin
// first for the nets (172, 174).
constexpr HeaderField kHeaderFields[] = {
    {.offset = 0, .size = 36, .text = &StoredMessage::from},
    {.offset = 36, .size = 36, .text = &StoredMessage::to},
    {.offset = 72, .size = 72, .text = &StoredMessage::subject},
    {.offset = 144, .size = 20, .text = &StoredMessage::date_time},
    {.offset = 164, .size = 2, .word = &StoredMessage::times_read},
    {.offset = 166, .size = 2, .address = &StoredMessage::destination, .part = &FidoAddress::node},
    {.offset = 168, .size = 2, .address = &StoredMessage::origin, .part = &FidoAddress::node},
    {.offset = 170, .size = 2, .word = &StoredMessage::cost},
    {.offset = 172, .size = 2, .address = &StoredMessage::origin, .part = &FidoAddress::net},
    {.offset = 174, .size = 2, .address = &StoredMessage::destination, .part = &FidoAddress::net},
    {.offset = 176, .size = 4, .dword = &StoredMessage::date_written},
    {.offset = 180, .size = 4, .dword = &StoredMessage::date_arrived},
    {.offset = msg::kReplyToOffset, .size = 2, .word = &StoredMessage::reply_to},
    {.offset = 186, .size = 2, .word = &StoredMessage::attributes},
    {.offset = 188, .size = 2, .word = &StoredMessage::next_reply},
};

// The zone a message has when its text names none.
constexpr uint16_t kDefaultZone = 1;

// A number of two characters of a text; 0 when they are not digits.
int TwoDigitValue(std::string_view text, size_t at) {
  // A blank counts as no digit, so " 5" gives 0 and not 5. Text that ends too early also gives 0,
  // so callers need not check the length.
  if (text.size() < at + 2) return 0;
  char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

// Zones and points are not written from the members; they survive only if m.text already holds
// their control lines. A zero byte inside m.text would end the text when it is decoded.
std::string EncodeStoredMessage(const StoredMessage& m) {
  uint8_t h[msg::kHeaderSize] = {};
  for (const HeaderField& f : kHeaderFields) {
    if (f.text) {
      const std::string& t = m.*f.text;
      // The header is zeroed: the field's last byte stays the text's end.
      std::copy_n(t.data(), std::min(t.size(), f.size - 1), h + f.offset);
    } else if (f.word) {
      le::PutU16(h, f.offset, m.*f.word);
    } else if (f.dword) {
      le::PutU32(h, f.offset, m.*f.dword);
    } else {
      le::PutU16(h, f.offset, (m.*f.address).*f.part);
    }
  }
  std::string bytes(reinterpret_cast<const char*>(h), sizeof h);
  bytes += m.text;
  bytes += '\0';
  return bytes;
}

StoredMessage DecodeStoredMessage(std::string_view bytes) {
  StoredMessage m;
  // Set before the length check, so that even input shorter than a header comes back with zone 1
  // in both addresses and the other members at their defaults.
  m.destination.zone = m.origin.zone = kDefaultZone;
  if (bytes.size() < msg::kHeaderSize) return m;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const HeaderField& f : kHeaderFields) {
    if (f.text) {
      const char* at = bytes.data() + f.offset;
      // The bound keeps a field without a zero byte from running into the next one: of the 20
      // bytes of the date, at most 19 are taken.
      m.*f.text = std::string(at, strnlen(at, f.size - 1));
    } else if (f.word) {
      m.*f.word = le::GetU16(h, f.offset);
    } else if (f.dword) {
      m.*f.dword = le::GetU32(h, f.offset);
    } else {
      (m.*f.address).*f.part = le::GetU16(h, f.offset);
    }
  }
  std::string_view text = bytes.substr(msg::kHeaderSize);
  // Without a zero byte find gives npos, and the rest of the input is the text.
  m.text = std::string(text.substr(0, text.find('\0')));

  ControlLineValues values = ControlLinesOf(m.text);
  // Zone 0 means that the text names none, so the default stays. The points need no such test,
  // since 0 is also the value of an address without a point.
  if (values.dest_zone != 0) m.destination.zone = values.dest_zone;
  if (values.orig_zone != 0) m.origin.zone = values.orig_zone;
  m.destination.point = values.dest_point;
  m.origin.point = values.orig_point;
  m.msgid = values.msgid;
  return m;
}

void DateMessage(StoredMessage* m, std::string_view mm_dd_yy, std::string_view hh_mm_ss) {
  // Padding to 8 characters keeps the substr calls below in range for a short or empty date.
  const std::string date = PadRight(CutTo(mm_dd_yy, 8), ' ', 8);
  const std::string time = CutTo(hh_mm_ss, 5);
  m->date_time = date.substr(3, 2) + " " + MonthName(TwoDigitValue(date, 0)) + " " +
                 date.substr(6, 2) + "  " + PadRight(std::string(hh_mm_ss) + ":00", ' ', 8);
  DosDateTime written;
  int yy = TwoDigitValue(date, 6);
  // Two-digit years from 80 on belong to the 1900s, the rest to the 2000s: 95 is 1995 and 79 is
  // 2079. No year falls before 1980, where the packed date begins.
  written.year = yy > 79 ? 1900 + yy : 2000 + yy;
  written.month = TwoDigitValue(date, 0);
  written.day = TwoDigitValue(date, 3);
  written.hour = TwoDigitValue(time, 0);
  written.minute = TwoDigitValue(time, 3);
  written.second = 0;
  m->date_written = PackedDateTime(written);
}

std::string AddressControlLines(const FidoAddress& destination, const FidoAddress& origin) {
  std::string lines;
  if (destination.point != 0) lines += "\x01TOPT " + std::to_string(destination.point) + "\r";
  // The literal is split because F is a hex digit: in one piece, the escape would take it in and
  // lose both the control byte and the letter.
  if (origin.point != 0)
    lines +=
        "\x01"
        "FMPT " +
        std::to_string(origin.point) + "\r";
  if (destination.zone != 0)
    lines += "\x01INTL " + FormatNodeAddress(destination) + " " + FormatNodeAddress(origin) + "\r";
  return lines;
}

uint32_t PackedDateTime(const DosDateTime& t) {
  // The time is hour, minute and half the seconds in 5, 6 and 5 bits, so an odd second is lost.
  // 14:25:30 gives 28672 + 800 + 15 = 29487.
  uint32_t time = uint32_t(t.hour) * 2048 + uint32_t(t.minute) * 32 + uint32_t(t.second) / 2;
  // Years count from 1980 in 7 bits: 9 March 1995 gives 7680 + 96 + 9 = 7785.
  uint32_t date = uint32_t(t.year - 1980) * 512 + uint32_t(t.month) * 32 + uint32_t(t.day);
  return ((date & 0xFFFF) << 16) | (time & 0xFFFF);
}

DosDateTime UnpackDateTime(uint32_t packed) {
  DosDateTime t;
  uint32_t time = packed & 0xFFFF, date = packed >> 16;
  t.hour = int(time >> 11);
  t.minute = int((time >> 5) & 63);
  t.second = int(time & 31) * 2;
  t.year = 1980 + int(date >> 9);
  t.month = int((date >> 5) & 15);
  t.day = int(date & 31);
  t.hundredths = 0;
  // The month's four bits can hold 0 or 13 to 15, for instance when the date was never set; the
  // weekday is then 0 instead of being worked out.
  t.day_of_week = t.month >= 1 && t.month <= 12 ? DayOfWeek(t.year, t.month, t.day) : 0;
  return t;
}

int32_t MessageNumberOfName(std::string_view name) {
  uint32_t n = 0;
  // Only the part before the first dot is read, so "12.MSG" gives 12. A result of 0 means that the
  // name holds no usable number.
  if (!ParseDecimal(name.substr(0, name.find('.')), uint32_t(msg::kHighestMessageNumber), &n))
    return 0;
  return int32_t(n);
}
