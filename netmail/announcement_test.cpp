#include "netmail/announcement.h"

#include <gtest/gtest.h>

#include "common/little_endian.h"
#include "netmail/echomail_packet.h"

namespace {

AnnouncedFile File(const std::string& name, uint64_t size, std::vector<std::string> ldesc = {}) {
  AnnouncedFile f;
  f.area = "FDNUTIL";
  f.name = name;
  f.size = size;
  f.desc = "About " + name;
  f.long_desc = std::move(ldesc);
  f.origin = "2:250/100";
  return f;
}

struct TemplateCase {
  const char* name;
  const char* text;
  std::vector<std::string> want;
};
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

const TemplateCase kTemplates[] = {
    {"HeaderAndFooter",
     "In {area} ({echo}):\n{count} files, {total} bytes\n",
     {"In FDNUTIL (FILES.ANNOUNCE):", "2 files, 30 bytes"}},
    {"RepeatedBlock",
     "{files}\r\n{name} {size}\r\n{end}\r\ndone\r\n",
     {"A.ZIP 10", "B.ZIP 20", "done"}},
    {"Widths", "{files}\n[{name:6}][{size:4}]\n{end}\n", {"[A.ZIP ][  10]", "[B.ZIP ][  20]"}},
    {"LongDescriptionOncePerLine",
     "{files}\n{name}\n  {ldesc}\n{end}\n",
     {"A.ZIP", "  one", "  two", "B.ZIP"}},
    {"UnknownAndBrokenStay", "{nothing} {name:x} {area\n", {"{nothing} {name:x} {area"}},
    {"BlockWithoutEnd", "{files}\n{name}\n", {"A.ZIP", "B.ZIP"}},
};

class AnnouncementTemplate : public testing::TestWithParam<TemplateCase> {};

TEST_P(AnnouncementTemplate, FillsItsPlaceholders) {
  std::vector<AnnouncedFile> files = {File("A.ZIP", 10, {"one", "two"}), File("B.ZIP", 20)};
  EXPECT_EQ(AnnouncementLines(GetParam().text, "FILES.ANNOUNCE", files), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnnouncementTemplate, testing::ValuesIn(kTemplates),
                         [](const testing::TestParamInfo<TemplateCase>& tested) {
                           return std::string(tested.param.name);
                         });

TEST(AnnouncementTemplate, ControlCharactersOfADescriptionCannotMakeKludges) {
  AnnouncedFile f = File("A.ZIP", 1);
  f.desc =
      "evil\r\x01"
      "AREA:OTHER";
  EXPECT_EQ(AnnouncementLines("{files}\n{desc}\n{end}\n", "X", {f}),
            std::vector<std::string>{"evil  AREA:OTHER"});
}

TEST(EchomailPacket, HeaderAndMessageAreType2Plus) {
  DosDateTime t;
  t.year = 2026, t.month = 3, t.day = 7, t.hour = 14, t.minute = 5, t.second = 9;
  PacketHeader h{{2, 250, 1, 0}, {2, 250, 2, 3}, "LONGPASSWORD", t};
  PacketMessage m{{2, 250, 1, 0}, {2, 250, 2, 3}, "Ferro", "All", "Subject", t, "ECHO", {"line"}};
  std::string bytes = EncodePacket(h, {m});
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(le::GetU16(b, 0), 1);  // from node
  EXPECT_EQ(le::GetU16(b, 2), 2);  // to node
  EXPECT_EQ(le::GetU16(b, 4), 2026);
  EXPECT_EQ(le::GetU16(b, 6), 2);   // March, counted from 0
  EXPECT_EQ(le::GetU16(b, 18), 2);  // type 2
  EXPECT_EQ(le::GetU16(b, 20), 250);
  EXPECT_EQ(bytes.substr(26, 8), "LONGPASS");
  EXPECT_EQ(le::GetU16(b, 40), 0x0100);
  EXPECT_EQ(le::GetU16(b, 44), 0x0001);
  EXPECT_EQ(le::GetU16(b, 46), 2);
  EXPECT_EQ(le::GetU16(b, 52), 3);  // to point
  EXPECT_EQ(le::GetU16(b, 58), 2);  // the message's type word
  EXPECT_EQ(bytes.substr(72, 20), std::string("07 Mar 26  14:05:09") + '\0');
  EXPECT_EQ(bytes.substr(92), std::string("All\0Ferro\0Subject\0AREA:ECHO\rline\r\0\0\0", 36));
}

}  // namespace
