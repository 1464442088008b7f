#include "netmail/echomail_packet.h"

#include <cstdio>

#include "common/little_endian.h"
#include "common/month_name.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"

namespace {

constexpr uint8_t kProductCode = 0xFE;

void PutWord(std::string* out, uint16_t v) {
  out->push_back(char(v & 0xFF));
  out->push_back(char(v >> 8));
}

// A text ended by its zero byte, at most `most` characters before it.
void PutText(std::string* out, const std::string& text, size_t most) {
  out->append(text.substr(0, most));
  out->push_back('\0');
}

std::string HexName(uint32_t serial) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x", serial);
  return name;
}

}  // namespace

std::string PacketDateText(const DosDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", t.day % 100, MonthName(t.month),
                t.year % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

std::string EncodePacket(const PacketHeader& header, const std::vector<PacketMessage>& messages) {
  uint8_t h[kPacketHeaderSize] = {};
  const FidoAddress& from = header.from;
  const FidoAddress& to = header.to;
  le::PutU16(h, 0, from.node);
  le::PutU16(h, 2, to.node);
  le::PutU16(h, 4, uint16_t(header.made.year));
  le::PutU16(h, 6, uint16_t(header.made.month - 1));  // 0 is January here
  le::PutU16(h, 8, uint16_t(header.made.day));
  le::PutU16(h, 10, uint16_t(header.made.hour));
  le::PutU16(h, 12, uint16_t(header.made.minute));
  le::PutU16(h, 14, uint16_t(header.made.second));
  le::PutU16(h, 18, 2);  // packet type 2
  le::PutU16(h, 20, from.net);
  le::PutU16(h, 22, to.net);
  h[24] = kProductCode;
  for (size_t i = 0; i < header.password.size() && i < 8; ++i)
    h[26 + i] = uint8_t(header.password[i]);
  le::PutU16(h, 34, from.zone);  // the zones where older readers look
  le::PutU16(h, 36, to.zone);
  le::PutU16(h, 40, 0x0100);  // the capability word, byte-swapped: its check
  le::PutU16(h, 44, 0x0001);  // type 2+ and nothing more
  le::PutU16(h, 46, from.zone);
  le::PutU16(h, 48, to.zone);
  le::PutU16(h, 50, from.point);
  le::PutU16(h, 52, to.point);
  std::string out(reinterpret_cast<const char*>(h), sizeof h);
  for (const PacketMessage& m : messages) {
    PutWord(&out, 2);
    PutWord(&out, m.from.node);
    PutWord(&out, m.to.node);
    PutWord(&out, m.from.net);
    PutWord(&out, m.to.net);
    PutWord(&out, 0);  // attributes: none travel in echomail
    PutWord(&out, 0);  // cost
    PutText(&out, PacketDateText(m.written), 19);
    PutText(&out, m.to_name, 35);
    PutText(&out, m.from_name, 35);
    PutText(&out, m.subject, 71);
    std::string text = "AREA:" + m.area + "\r";
    for (const std::string& line : m.body) {
      // A zero byte would end the text early.
      for (char c : line) text.push_back(c == '\0' ? ' ' : c);
      text.push_back('\r');
    }
    PutText(&out, text, text.size());
  }
  PutWord(&out, 0);
  return out;
}

Result<std::string> WritePacketFile(const std::string& directory, const std::string& bytes,
                                    uint32_t serial) {
  const std::string dir =
      directory.empty() || directory.back() == '/' ? directory : directory + "/";
  const std::string temp = dir + ".ferro-" + HexName(serial) + ".tmp";
  dos::DosFile file;
  if (Status e = file.OpenExact(temp, dos::OpenMode::kCreate); !e)
    return Fail(e.dos_error(), IoErrorText(e.dos_error()));
  Status e = file.Write(bytes);
  const Status closed = file.Close();
  if (e) e = closed;
  for (int attempt = 0; e && attempt < 100000; ++attempt, ++serial) {
    const std::string name = HexName(serial) + ".pkt";
    e = dos::ExactRenameNoReplace(temp, dir + name);
    if (e) return name;
    if (e.dos_error() != dos::kFileExists) break;
    e = {};
  }
  (void)dos::ExactDelete(temp);
  const dos::DosError why = e ? dos::kFileExists : e.dos_error();
  return Fail(why, IoErrorText(why));
}
