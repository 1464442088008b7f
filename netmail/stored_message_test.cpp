#include "netmail/stored_message.h"

#include <gtest/gtest.h>

#include <functional>

#include "netmail/message_text.h"
#include "tests/support/message_bytes.h"
#include "tools/node_kit/temp_node.h"

namespace {

// An address with its point, for the lines of a failed check.
std::string Shown(const FidoAddress& a) {
  return FormatNodeAddress(a) + "." + std::to_string(a.point);
}

// Each header field lands at its offset, cut to its width, and every other
// byte of the header stays zero.
TEST(StoredMessageCodecTest, HeaderFieldsLandWhereTheFormatSays) {
  struct Case {
    const char* field;
    std::function<void(StoredMessage&)> set;
    size_t offset;
    std::string bytes;
  } cases[] = {
      {"from", [](StoredMessage& m) { m.from = "Ferro"; }, 0, std::string("Ferro") + '\0'},
      {"from cut", [](StoredMessage& m) { m.from = std::string(40, 'f'); }, 0,
       std::string(35, 'f') + '\0'},
      {"to", [](StoredMessage& m) { m.to = std::string(35, 't'); }, 36,
       std::string(35, 't') + '\0'},
      {"subject cut", [](StoredMessage& m) { m.subject = std::string(80, 'S'); }, 72,
       std::string(71, 'S') + '\0'},
      {"date", [](StoredMessage& m) { m.date_time = "07 Mar 26  14:05:08"; }, 144,
       std::string("07 Mar 26  14:05:08") + '\0'},
      {"times read", [](StoredMessage& m) { m.times_read = 0x0102; }, 164, "\x02\x01"},
      {"destination node", [](StoredMessage& m) { m.destination.node = 0x0304; }, 166, "\x04\x03"},
      {"origin node", [](StoredMessage& m) { m.origin.node = 0x0506; }, 168, "\x06\x05"},
      {"cost", [](StoredMessage& m) { m.cost = 0x0708; }, 170, "\x08\x07"},
      {"origin net", [](StoredMessage& m) { m.origin.net = 0x090A; }, 172, "\x0A\x09"},
      {"destination net", [](StoredMessage& m) { m.destination.net = 0x0B0C; }, 174, "\x0C\x0B"},
      {"written", [](StoredMessage& m) { m.date_written = 0x11223344; }, 176, "\x44\x33\x22\x11"},
      {"arrived", [](StoredMessage& m) { m.date_arrived = 0x55667788; }, 180, "\x88\x77\x66\x55"},
      {"reply to", [](StoredMessage& m) { m.reply_to = 0x0D0E; }, 184, "\x0E\x0D"},
      {"attributes", [](StoredMessage& m) { m.Mark(msg::kAttrHold | msg::kAttrPrivate, true); },
       186, "\x01\x02"},
      {"next reply", [](StoredMessage& m) { m.next_reply = 0x0F10; }, 188, "\x10\x0F"},
      {"zone and point stay out",
       [](StoredMessage& m) {
         m.destination = {2, 0, 0, 7};
       },
       166, std::string(2, '\0')},
  };
  for (const Case& c : cases) {
    StoredMessage m;
    c.set(m);
    std::string want(190, '\0');
    want.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_EQ(EncodeStoredMessage(m), want + '\0') << c.field;
  }
}

TEST(StoredMessageCodecTest, RoundTrip) {
  StoredMessage m;
  m.from = "Ferro Request";
  m.to = "Sysop";
  m.subject = "Request Compliance";
  DateMessage(&m, "03-07-26", "14:05:08");
  m.times_read = 3;
  m.destination = {2, 250, 5, 4};
  m.origin = {3, 100, 7, 9};
  m.cost = 11;
  m.date_arrived = 0x5A5A1234;
  m.reply_to = 12;
  m.attributes = msg::kAttrPrivate | msg::kAttrCrash | msg::kAttrLocal;
  m.next_reply = 13;
  m.text = AddressControlLines(m.destination, m.origin);
  m.AddLine("\x01MSGID: 3:100/7 0a1b2c3d");
  m.AddLine("Hello");

  const std::string bytes = EncodeStoredMessage(m);
  StoredMessage back = DecodeStoredMessage(bytes);
  EXPECT_EQ(back.from, m.from);
  EXPECT_EQ(back.to, m.to);
  EXPECT_EQ(back.subject, m.subject);
  EXPECT_EQ(back.date_time, m.date_time);
  EXPECT_EQ(back.times_read, m.times_read);
  EXPECT_TRUE(SameAddress(back.destination, m.destination)) << Shown(back.destination);
  EXPECT_TRUE(SameAddress(back.origin, m.origin)) << Shown(back.origin);
  EXPECT_EQ(back.cost, m.cost);
  EXPECT_EQ(back.date_written, m.date_written);
  EXPECT_EQ(back.date_arrived, m.date_arrived);
  EXPECT_EQ(back.reply_to, m.reply_to);
  EXPECT_EQ(back.attributes, m.attributes);
  EXPECT_EQ(back.next_reply, m.next_reply);
  EXPECT_EQ(back.text, m.text);
  EXPECT_EQ(back.msgid, "3:100/7 0a1b2c3d");
  EXPECT_EQ(EncodeStoredMessage(back), bytes);
}

TEST(StoredMessageCodecTest, TextEndsAtItsZeroByteOrAtTheEnd) {
  const std::string header(190, '\0');
  EXPECT_EQ(DecodeStoredMessage(header + "body\r" + '\0' + "after").text, "body\r");
  EXPECT_EQ(DecodeStoredMessage(header + "no zero").text, "no zero");
  StoredMessage short_file = DecodeStoredMessage(std::string(50, 'A'));
  EXPECT_EQ(short_file.from, "");
  EXPECT_EQ(short_file.text, "");
  EXPECT_TRUE(SameAddress(short_file.destination, FidoAddress{1, 0, 0, 0}));
}

TEST(StoredMessageCodecTest, PackedDateTimeKeepsTimeInTheLowHalf) {
  // 14:05:09 -> 14*2048 + 5*32 + 4; 2026-03-07 -> 46*512 + 3*32 + 7
  EXPECT_EQ(PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 9)),
            (uint32_t(46 * 512 + 3 * 32 + 7) << 16) | uint32_t(14 * 2048 + 5 * 32 + 4));
  DosDateTime t = UnpackDateTime(PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 9)));
  EXPECT_EQ(t.second, 8);
  EXPECT_EQ(t.day, 7);
}

TEST(StoredMessageCodecTest, DateAndTimeTexts) {
  struct Case {
    std::string date, time, header_text;
    DosDateTime written;
  } cases[] = {
      {"01-02-80", "07:05", "02 Jan 80  07:05:00", DateTimeAt(1980, 1, 2, 7, 5, 0)},
      {"01-02-79", "07:05:33", "02 Jan 79  07:05:33", DateTimeAt(2079, 1, 2, 7, 5, 0)},
      {"13-02-99", "23:59:58", "02 ??? 99  23:59:58", DateTimeAt(1999, 13, 2, 23, 59, 0)},
  };
  for (const Case& c : cases) {
    StoredMessage m;
    DateMessage(&m, c.date, c.time);
    std::string b = EncodeStoredMessage(m);
    EXPECT_EQ(b.substr(144, 20), c.header_text + '\0') << c.date;
    EXPECT_EQ(DWord(b, 176), PackedDateTime(c.written)) << c.date;
  }
}

TEST(StoredMessageCodecTest, AddressControlLines) {
  struct Case {
    const char *destination, *origin, *lines;
  } cases[] = {
      {"1:100/5.3", "2:250/1.7",
       "\x01TOPT 3\r\x01"
       "FMPT 7\r\x01INTL 1:100/5 2:250/1\r"},
      {"2:250/1", "1:100/5.3",
       "\x01"
       "FMPT 3\r\x01INTL 2:250/1 1:100/5\r"},
      {"1:100/9", "2:250/1", "\x01INTL 1:100/9 2:250/1\r"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressControlLines(ParseAddress(c.destination), ParseAddress(c.origin)), c.lines)
        << c.destination;
  // Without a destination zone there is no INTL line.
  EXPECT_EQ(AddressControlLines(FidoAddress{0, 100, 5, 3}, FidoAddress{0, 250, 1, 0}),
            "\x01TOPT 3\r");
}

TEST(StoredMessageCodecTest, AddressesComeFromHeaderAndControlLines) {
  struct Case {
    std::string text;
    FidoAddress dest, orig;
  } cases[] = {
      {"no control lines\r", {1, 250, 5, 0}, {1, 100, 7, 0}},
      {"\x01INTL 2:250/5 3:100/7\r\x01TOPT 4\r\x01"
       "FMPT 9\r",
       {2, 250, 5, 4},
       {3, 100, 7, 9}},
      {"intl 2:250/5;3:100/7\rTOPT x\r", {2, 250, 5, 0}, {3, 100, 7, 0}},
      {"\x01INTL garbage :::\r\x01INTL\r\x01INTL 99999:1/1 x:2/2\r",
       {1, 250, 5, 0},
       {1, 100, 7, 0}},
      {"\n\x01"
       "FMPT 65535\r",
       {1, 250, 5, 0},
       {1, 100, 7, 65535}},
  };
  for (const Case& c : cases) {
    StoredMessage m = DecodeStoredMessage(ForeignMessage("FERRO", c.text + '\0'));
    EXPECT_TRUE(SameAddress(m.destination, c.dest)) << c.text << ": " << Shown(m.destination);
    EXPECT_TRUE(SameAddress(m.origin, c.orig)) << c.text << ": " << Shown(m.origin);
  }
}

TEST(StoredMessageCodecTest, SenderAndMsgId) {
  struct Case {
    std::string text, msgid;
  } cases[] = {
      {"no control lines\r", ""},
      {"\x01INTL 2:250/5 3:100/7\r\x01MSGID: 3:100/7 0a1b2c3d\r", "3:100/7 0a1b2c3d"},
      {"\x01MSGID:  1:1/1@fidonet 12345678 \r\x01MSGID: 2:2/2 1\r", "1:1/1@fidonet 12345678"},
      {"\x01MSGID 2:2/2 1\r\x01msgid: 2:2/2 1\rMSGID: 4:4/4 2\r", "4:4/4 2"},
      {"\x01MSGID:\r", ""},
  };
  for (const Case& c : cases) {
    StoredMessage m = DecodeStoredMessage(ForeignMessage("FERRO", c.text + '\0'));
    EXPECT_EQ(m.from, "Alice");
    EXPECT_EQ(m.msgid, c.msgid) << c.text;
  }
}

TEST(MessageTextReaderTest, LineSkipsControlLines) {
  // No zero byte: the text runs to the end.
  MessageTextReader text("\x01PID x\r\x01MSGID y\rbody\r\x01Via z");
  EXPECT_EQ(text.Line(78), "body");
  EXPECT_EQ(text.Line(78), "");
  EXPECT_TRUE(text.AtEnd());
}

}  // namespace
