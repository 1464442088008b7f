// Type-2+ packets of echomail, as tossers (hpt, CrashMail) read them from
// their inbound: the bytes made from values without touching a file, and
// the write that puts them where the tosser finds them only whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/fido_address.h"
#include "platform/clock.h"
#include "platform/result.h"

// One echomail message: `area` goes into the AREA line, `body` lines
// (kludges, text, tear line, Origin, SEEN-BY, PATH) are written as given,
// each ended by CR.
struct PacketMessage {
  FidoAddress from, to;
  std::string from_name, to_name, subject;
  DosDateTime written;
  std::string area;
  std::vector<std::string> body;
};

struct PacketHeader {
  FidoAddress from, to;
  std::string password;  // at most 8 characters kept; "" none
  DosDateTime made;
};

// The header's fixed size and the product code Ferro writes (0xFE: none
// assigned).
constexpr size_t kPacketHeaderSize = 58;

// "07 Mar 26  14:05:09", the packed message's date.
std::string PacketDateText(const DosDateTime& t);

// The whole packet: the 58-byte header (capability word 0x0001 and its
// byte-swapped copy, zones and points in both places), each message, and
// the closing zero word. Names are cut to 35 characters, the subject to 71.
std::string EncodePacket(const PacketHeader& header, const std::vector<PacketMessage>& messages);

// Writes the packet into the host directory under "<8 hex digits>.pkt",
// never over another file: it is written whole under a temporary name and
// renamed into place, so a tosser never reads half a packet. `serial`
// gives the first name tried; the name used is answered.
[[nodiscard]] Result<std::string> WritePacketFile(const std::string& directory,
                                                  const std::string& bytes, uint32_t serial);
