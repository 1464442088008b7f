/*
 * Drives the stored-message area mostly through the MessageArea interface, in a temporary
 * directory and with a fixed clock, and checks the bytes and names of the files it leaves.
 * Messages to read are built by hand with RawMessage, messages to write go through StartNew, the
 * setters and Save. Failures are produced by replacing entries of the shared table Sys(), which
 * each such test copies first and puts back before it ends. Two tests exercise BufferedFile alone,
 * and the last one counts directory searches.
 */
#include "netmail/stored_message_area.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "common/buffered_file.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/syscalls.h"
#include "tests/support/message_bytes.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Field(const std::string& b, size_t at, size_t size) { return b.substr(at, size); }

// A message file as another program would leave it.
std::string RawMessage(const std::string& to, const std::string& text, uint16_t attributes = 0) {
  // Starting from 190 zeros ends the short texts and leaves the other fields at 0. The text is
  // appended as given, so a caller that wants a closing zero byte adds it.
  std::string h(190, '\0');
  h.replace(0, 5, "Alice");
  h.replace(36, to.size(), to);
  h.replace(72, 8, "password");
  h[186] = char(attributes & 0xFF);
  h[187] = char(attributes >> 8);
  h[166] = 5;   // destination node
  h[168] = 7;   // origin node
  h[172] = 100;  // origin net
  h[174] = char(250);  // destination net
  return h + text;
}

class StoredMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDirs(dir()); }
  std::string dir() const { return tmp.Sub("netmail"); }
  std::string Identifier() const { return "F" + dir() + "\\"; }
  std::unique_ptr<MessageArea> Open() {
    std::unique_ptr<MessageArea> area;
    EXPECT_TRUE(OpenArea(Identifier(), clock, &area));
    return area;
  }
  // One netmail-kind message, saved; answers Save's result.
  uint16_t Compose(MessageArea& a, FidoAddress to, FidoAddress from, const std::string& body) {
    // The order matters: the address setters look at the mail kind, and the setters write only
    // once StartNew has opened a composition. Destination before origin gives the order TOPT,
    // FMPT, INTL, and the body comes last so that the control lines stand at the top.
    a.SetMailKind(kMailKindNetmail);
    a.StartNew();
    a.SetSender("Ferro");
    a.SetRecipient("Sysop");
    a.SetSubject("Subject");
    a.SetDateText("03-07-26");
    a.SetTimeText("14:05:08");
    a.SetDestination(to);
    a.MarkPrivate(true);
    a.SetOrigin(from);
    if (!body.empty()) a.AppendLine(body);
    return a.Save();
  }
  std::string Msg(const std::string& name) { return ReadFileBytes(dir() + "/" + name); }

  TempDir tmp;
  // The clock reads 14:05:09 while Compose sets the text 14:05:08, so the arrived date and the
  // written date cannot be mistaken for each other.
  FixedClock clock{DateTimeAt(2026, 3, 7, 14, 5, 9)};
};

TEST_F(StoredMessageTest, ComposedHeaderIsWrittenAsTheFormatSays) {
  auto area = Open();
  MessageArea& a = *area;
  a.SetMailKind(kMailKindNetmail);
  a.StartNew();
  a.SetSender("Ferro Request With A Name Longer Than 35");
  a.SetRecipient("Sysop");
  a.SetSubject(std::string(80, 'S'));
  a.SetDateText("03-07-26");
  a.SetTimeText("14:05:08");
  // The attributes are set one by one, with address writes in between, to show that each change
  // keeps the bits set before it.
  a.MarkCrash(true);
  a.MarkLocal(true);
  a.MarkKillSent(true);
  a.SetDestination(ParseAddress("2:250/1.0"));
  a.MarkPrivate(true);
  a.SetOrigin(ParseAddress("1:100/5.3"));
  a.MarkFileAttach(true);
  a.AppendLine("Hello");
  ASSERT_EQ(a.Save(), 0);
  // Even in an empty directory the first message gets number 2, since 1.msg is left to the tosser.
  EXPECT_EQ(a.SavedName(), dir() + "/2.msg");
  ReleaseArea(&area);

  ASSERT_EQ(ListDir(dir()), std::vector<std::string>{"2.msg"});
  std::string b = Msg("2.msg");
  EXPECT_EQ(Field(b, 0, 36), std::string("Ferro Request With A Name Longer Th") + '\0');
  EXPECT_EQ(Field(b, 36, 6), std::string("Sysop") + '\0');
  EXPECT_EQ(Field(b, 72, 72), std::string(71, 'S') + '\0');
  EXPECT_EQ(Field(b, 144, 20), std::string("07 Mar 26  14:05:08") + '\0');
  EXPECT_EQ(Word(b, 164), 0);
  EXPECT_EQ(Word(b, 166), 1);    // destination node
  EXPECT_EQ(Word(b, 168), 5);    // origin node
  EXPECT_EQ(Word(b, 172), 100);  // origin net
  EXPECT_EQ(Word(b, 174), 250);  // destination net
  // The written date has 0 seconds although the time text says 08, because only HH:MM is kept for
  // it. The arrived date below comes from the clock.
  EXPECT_EQ(DWord(b, 176), PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 0)));
  EXPECT_EQ(DWord(b, 180), PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 9)));
  EXPECT_EQ(Word(b, 186), 0x0001 | 0x0002 | 0x0010 | 0x0080 | 0x0100);
  // The destination's point is 0, so there is no TOPT line. The literal is split after \x01
  // because the F of FMPT is a hexadecimal digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(b.substr(190), std::string("\x01" "FMPT 3\r\x01INTL 2:250/1 1:100/5\rHello\r") + '\0');
}

TEST_F(StoredMessageTest, PackedDateTimeKeepsTimeInTheLowHalf) {
  // 14:05:09 -> 14*2048 + 5*32 + 4; 2026-03-07 -> 46*512 + 3*32 + 7
  EXPECT_EQ(PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 9)),
            (uint32_t(46 * 512 + 3 * 32 + 7) << 16) | uint32_t(14 * 2048 + 5 * 32 + 4));
  // Seconds are stored halved: 9 / 2 gives 4, which unpacks to 8.
  DosDateTime t = UnpackDateTime(PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 9)));
  EXPECT_EQ(t.second, 8);
  EXPECT_EQ(t.day, 7);
}

TEST_F(StoredMessageTest, DestinationPointGivesTheToptLineFirst) {
  auto area = Open();
  ASSERT_EQ(Compose(*area, ParseAddress("1:100/5.3"), ParseAddress("2:250/1.7"), ""), 0);
  ReleaseArea(&area);
  // SetDestination writes TOPT at once but no INTL, as the origin's zone is still 0; SetOrigin
  // then adds FMPT and INTL.
  EXPECT_EQ(Msg("2.msg").substr(190),
            std::string("\x01TOPT 3\r\x01" "FMPT 7\r\x01INTL 1:100/5 2:250/1\r") + '\0');
}

TEST_F(StoredMessageTest, AnotherMailKindWritesNoControlLines) {
  auto area = Open();
  area->SetMailKind(1);
  area->StartNew();
  area->SetDestination(ParseAddress("1:100/5.3"));
  area->SetOrigin(ParseAddress("2:250/1.7"));
  area->AppendLine("Body");
  ASSERT_EQ(area->Save(), 0);
  ReleaseArea(&area);
  std::string b = Msg("2.msg");
  EXPECT_EQ(b.substr(190), std::string("Body\r") + '\0');
  // The node and net still reach the header; the mail kind decides only about the control lines.
  EXPECT_EQ(Word(b, 166), 5);
  EXPECT_EQ(Word(b, 174), 100);
}

TEST_F(StoredMessageTest, DateAndTimeTexts) {
  struct Case {
    std::string date, time, header_text;
    DosDateTime written;
  } cases[] = {
      {"01-02-80", "07:05", "02 Jan 80  07:05:00", DateTimeAt(1980, 1, 2, 7, 5, 0)},
      {"01-02-79", "07:05:33", "02 Jan 79  07:05:33", DateTimeAt(2079, 1, 2, 7, 5, 0)},
      {"13-02-99", "23:59:58", "02 ??? 99  23:59:58", DateTimeAt(1999, 13, 2, 23, 59, 0)},
  };
  for (const Case& c : cases) {
    auto area = Open();
    area->StartNew();
    area->SetDateText(c.date);
    area->SetTimeText(c.time);
    ASSERT_EQ(area->Save(), 0);
    // The cases share one directory, so the numbers climb from case to case; the highest number is
    // the one just saved.
    int32_t n = area->HighestNumber();
    ReleaseArea(&area);
    std::string b = Msg(std::to_string(n) + ".msg");
    EXPECT_EQ(Field(b, 144, 20), c.header_text + '\0') << c.date;
    EXPECT_EQ(DWord(b, 176), PackedDateTime(c.written)) << c.date;
  }
}

TEST_F(StoredMessageTest, NewNumberFollowsTheHighestPresent) {
  // In the third case only 5.msg counts: 32500 and 99999 are above the limit, 0 is below it, ABC
  // is no number and 6.TXT has another extension, so the next number is 6. The last case shows
  // that mixed spellings count.
  struct Case {
    std::vector<std::string> present;
    std::string next;
  } cases[] = {
      {{}, "2.msg"},
      {{"5.MSG", "7.MSG"}, "8.msg"},
      {{"5.msg", "32500.MSG", "ABC.MSG", "99999.MSG", "0.MSG", "6.TXT"}, "6.msg"},
      {{"12.Msg", "3.mSg"}, "13.msg"},
  };
  for (const Case& c : cases) {
    TempDir t;
    for (const std::string& name : c.present) WriteFileBytes(t.path() + "/" + name, "x");
    std::unique_ptr<MessageArea> area;
    ASSERT_TRUE(OpenArea("F" + t.path(), clock, &area));
    area->StartNew();
    ASSERT_EQ(area->Save(), 0);
    ReleaseArea(&area);
    EXPECT_TRUE(HostFileExists(t.path() + "/" + c.next)) << c.next;
    for (const std::string& name : c.present)
      EXPECT_EQ(ReadFileBytes(t.path() + "/" + name), "x") << name;
  }
}

// Tossers keep their high-water mark in 1.msg (reply-to word, offset 184)
// and never export a message at or below it, nor 1.msg itself.
TEST_F(StoredMessageTest, NewNumberGoesAboveATossersHighWaterMark) {
  // The mark is stored low byte first: 300 becomes the bytes 44 and 1. That case expects 301
  // although the highest other message is 5, because the mark counts like a message present.
  auto mark_file = [](int mark) {
    std::string header(190, '\0');
    header[184] = char(mark & 0xFF);
    header[185] = char(mark >> 8);
    return header;
  };
  struct Case {
    std::string one_msg;  // the bytes of 1.msg
    std::vector<std::string> others;
    std::string next;
  } cases[] = {
      {mark_file(6), {}, "7.msg"},               // messages 2 to 6 exported and gone
      {mark_file(6), {"9.msg"}, "10.msg"},        // a message above the mark
      {mark_file(0), {}, "2.msg"},
      {mark_file(300), {"5.msg"}, "301.msg"},
      {"x", {}, "2.msg"},                          // too short to hold a mark
  };
  for (const Case& c : cases) {
    TempDir t;
    WriteFileBytes(t.path() + "/1.msg", c.one_msg);
    for (const std::string& name : c.others) WriteFileBytes(t.path() + "/" + name, "x");
    std::unique_ptr<MessageArea> area;
    ASSERT_TRUE(OpenArea("F" + t.path(), clock, &area));
    area->StartNew();
    ASSERT_EQ(area->Save(), 0);
    ReleaseArea(&area);
    EXPECT_TRUE(HostFileExists(t.path() + "/" + c.next)) << c.next;
    EXPECT_EQ(ReadFileBytes(t.path() + "/1.msg"), c.one_msg);
  }
}

TEST_F(StoredMessageTest, SaveRechecksItsNumberAgainstTheDirectory) {
  auto area = Open();
  area->StartNew();
  area->AppendLine("ours");
  // Another program writes messages 1 and 2 meanwhile.
  WriteFileBytes(dir() + "/1.MSG", "theirs 1");
  WriteFileBytes(dir() + "/2.msg", "theirs 2");
  // The area opened on an empty directory and expects number 2. Save finds that name taken, scans
  // again and moves on to 3.
  ASSERT_EQ(area->Save(), 0);
  ReleaseArea(&area);
  EXPECT_EQ(Msg("1.MSG"), "theirs 1");
  EXPECT_EQ(Msg("2.msg"), "theirs 2");
  EXPECT_EQ(Msg("3.msg").substr(190), std::string("ours\r") + '\0');
}

TEST_F(StoredMessageTest, ComposedMessageAppearsOnlyWhenSaved) {
  auto area = Open();
  area->StartNew();
  area->AppendLine(std::string(10000, 'x'));  // more than one window
  std::vector<std::string> during = ListDir(dir());
  // The text is longer than the buffer, so part of it is already on disk here, yet the directory
  // shows one file whose name no mailer takes for a message.
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].find(".msg"), std::string::npos);
  EXPECT_EQ(dos::UpperAscii(during[0]).find(".MSG"), std::string::npos);
  ASSERT_EQ(area->Save(), 0);
  EXPECT_EQ(ListDir(dir()), std::vector<std::string>{"2.msg"});
  // Header, text, the CR of the line and the closing zero byte.
  EXPECT_EQ(Msg("2.msg").size(), 190u + 10000 + 2);
  // An unsaved message leaves nothing behind.
  area->StartNew();
  area->AppendLine("never saved");
  ReleaseArea(&area);
  EXPECT_EQ(ListDir(dir()), std::vector<std::string>{"2.msg"});
}

TEST_F(StoredMessageTest, FullDirectoryIsAnErrorAndOverwritesNothing) {
  WriteFileBytes(dir() + "/31999.MSG", "last");
  auto area = Open();
  area->StartNew();
  area->AppendLine("no room");
  // After 31999 no number is left, and a new scan does not change that. Save gives up before the
  // rename, so the saved name is still the directory, and releasing the area deletes the temporary
  // file.
  EXPECT_NE(area->Save(), 0);
  EXPECT_EQ(area->SavedName(), dir() + "/");  // no number was free
  ReleaseArea(&area);
  EXPECT_EQ(ListDir(dir()), std::vector<std::string>{"31999.MSG"});
  EXPECT_EQ(Msg("31999.MSG"), "last");
}

TEST_F(StoredMessageTest, UnwritableDirectoryIsAnError) {
  auto area = Open();
  SysCalls saved = Sys();
  // The call is replaced after the area is open, so it is creating the temporary file that fails.
  // The setters then do nothing, and Save returns the error StartNew kept.
  Sys().open = [](const char* path, int flags, mode_t mode) -> int {
    if (flags & O_CREAT) {
      errno = EROFS;
      return -1;
    }
    return RealSysCalls().open(path, flags, mode);
  };
  area->StartNew();
  area->SetSender("Ferro");
  area->AppendLine("lost");
  uint16_t code = area->Save();
  Sys() = saved;
  EXPECT_NE(code, 0);
  EXPECT_EQ(area->SavedName(), dir() + "/");
  ReleaseArea(&area);
  EXPECT_TRUE(ListDir(dir()).empty());
}

TEST_F(StoredMessageTest, AFailedRenameNamesTheMessageFile) {
  auto area = Open();
  SysCalls saved = Sys();
  // By the time the rename fails the number has been chosen, so the saved name is that of 2.msg.
  // The temporary file is still there until the area is released.
  Sys().rename_noreplace = [](const char*, const char*) -> int {
    errno = ENOSPC;
    return -1;
  };
  uint16_t code = Compose(*area, ParseAddress("1:100/5"), ParseAddress("2:250/1"), "lost");
  Sys() = saved;
  EXPECT_EQ(code, dos::kDiskWriteError);
  EXPECT_EQ(area->SavedName(), dir() + "/2.msg");
  ReleaseArea(&area);
  EXPECT_TRUE(ListDir(dir()).empty());
}

TEST_F(StoredMessageTest, MissingDirectoryCannotBeOpened) {
  std::unique_ptr<MessageArea> area;
  EXPECT_FALSE(OpenArea("F" + tmp.Sub("nowhere") + "\\", clock, &area));
  EXPECT_EQ(area, nullptr);
}

TEST_F(StoredMessageTest, FactoryKnowsOnlyStoredMessages) {
  std::unique_ptr<MessageArea> area;
  EXPECT_TRUE(OpenArea("f" + dir(), clock, &area));
  EXPECT_TRUE(ReleaseArea(&area));
  // The first release emptied the pointer, so there is nothing left to release.
  EXPECT_FALSE(ReleaseArea(&area));
  for (const char* letter : {"E", "H", "J", "S", "X", ""})
    EXPECT_FALSE(OpenArea(letter + dir(), clock, &area)) << letter;
}

TEST_F(StoredMessageTest, LocationIsCutAndEndsInOneBackslash) {
  StoredMessageArea a(clock);
  a.SetLocation("C:\\FIDO\\MAIL\\");
  EXPECT_EQ(a.directory(), "C:\\FIDO\\MAIL\\");
  // The 110 characters are counted before the backslash is added, which makes 111 in all.
  a.SetLocation(std::string(120, 'A'));
  EXPECT_EQ(a.directory(), std::string(110, 'A') + "\\");
  a.SetLocation("");
  EXPECT_EQ(a.directory(), "");
}

TEST_F(StoredMessageTest, ReadsLinesCutAtTheLastBlankWithinTheWidth) {
  std::string words;
  while (words.size() < 100) words += "word ";
  words.resize(100);  // a line of 100 characters
  WriteFileBytes(dir() + "/1.MSG",
                 RawMessage("FERRO", std::string("\x01INTL 2:250/5 1:100/7\r") + words +
                                         "\r" + std::string(100, 'z') + "\rlast\r" + '\0' +
                                         "after the end\r"));
  auto area = Open();
  area->MoveFirst(1);
  area->ReadHeader();
  EXPECT_EQ(area->GetDestination().zone, 2);
  EXPECT_EQ(area->GetOrigin().zone, 1);
  // The text is "word " twenty times, with blanks at 4, 9 and so on. The last one within 78
  // characters is at 74, so the first line has 75 characters with its blank and the second the
  // other 25.
  size_t cut = words.substr(0, 78).rfind(' ');
  EXPECT_EQ(area->ReadLine(78), words.substr(0, cut + 1));
  EXPECT_EQ(area->ReadLine(78), words.substr(cut + 1));
  // Without a blank to cut at, the 100 letters split at the width into 78 and 22.
  EXPECT_EQ(area->ReadLine(78), std::string(78, 'z'));
  EXPECT_EQ(area->ReadLine(78), std::string(22, 'z'));
  EXPECT_EQ(area->ReadLine(78), "last");
  // The last line has been read, but the end shows only after a further read finds the zero byte's
  // position reached.
  EXPECT_FALSE(area->AtEndOfText());
  EXPECT_EQ(area->ReadLine(78), "");
  EXPECT_TRUE(area->AtEndOfText());
  // Read again from the top.
  area->ReadHeader();
  // ReadHeader goes back to the top, and the raw read returns the control line that ReadLine
  // passed over.
  EXPECT_EQ(area->ReadRawLine(78), "\x01INTL 2:250/5 1:100/7");
}

TEST_F(StoredMessageTest, AddressesComeFromHeaderAndControlLines) {
  // Without control lines the header's 250/5 and 100/7 get zone 1 and point 0. INTL also counts in
  // lower case, without its byte 1 and with a semicolon between the addresses; values that are not
  // valid numbers leave the defaults alone. The line feed before FMPT is skipped, so the keyword
  // still starts its line.
  struct Case {
    std::string text;
    FidoAddress dest, orig;
  } cases[] = {
      {"no control lines\r", {1, 250, 5, 0}, {1, 100, 7, 0}},
      {"\x01INTL 2:250/5 3:100/7\r\x01TOPT 4\r\x01" "FMPT 9\r", {2, 250, 5, 4}, {3, 100, 7, 9}},
      {"intl 2:250/5;3:100/7\rTOPT x\r", {2, 250, 5, 0}, {3, 100, 7, 0}},
      {"\x01INTL garbage :::\r\x01INTL\r\x01INTL 99999:1/1 x:2/2\r", {1, 250, 5, 0}, {1, 100, 7, 0}},
      {"\n\x01" "FMPT 65535\r", {1, 250, 5, 0}, {1, 100, 7, 65535}},
  };
  int n = 0;
  for (const Case& c : cases) {
    WriteFileBytes(dir() + "/" + std::to_string(++n) + ".MSG", RawMessage("FERRO", c.text + '\0'));
  }
  auto area = Open();
  n = 0;
  for (const Case& c : cases) {
    area->MoveFirst(++n);
    area->ReadHeader();
    FidoAddress d = area->GetDestination(), o = area->GetOrigin();
    EXPECT_TRUE(SameAddress(d, c.dest)) << n << ": " << FormatAddress(d);
    EXPECT_TRUE(SameAddress(o, c.orig)) << n << ": " << FormatAddress(o);
  }
}

TEST_F(StoredMessageTest, SenderAndMsgIdOfTheCurrentMessage) {
  // The first MSGID wins and the blanks around its value are removed. In the fourth case the line
  // without a colon and the lower-case one are passed over, and the one without byte 1 is taken.
  struct Case {
    std::string text, msgid;
  } cases[] = {
      {"no control lines\r", ""},
      {"\x01INTL 2:250/5 3:100/7\r\x01MSGID: 3:100/7 0a1b2c3d\r", "3:100/7 0a1b2c3d"},
      {"\x01MSGID:  1:1/1@fidonet 12345678 \r\x01MSGID: 2:2/2 1\r", "1:1/1@fidonet 12345678"},
      {"\x01MSGID 2:2/2 1\r\x01msgid: 2:2/2 1\rMSGID: 4:4/4 2\r", "4:4/4 2"},
      {"\x01MSGID:\r", ""},
  };
  int n = 0;
  for (const Case& c : cases)
    WriteFileBytes(dir() + "/" + std::to_string(++n) + ".MSG", RawMessage("FERRO", c.text + '\0'));
  auto area = Open();
  n = 0;
  for (const Case& c : cases) {
    area->MoveFirst(++n);
    area->ReadHeader();
    EXPECT_EQ(area->GetSender(), "Alice");
    EXPECT_EQ(area->GetMsgId(), c.msgid) << n;
  }
}

TEST_F(StoredMessageTest, ReadLineSkipsControlLines) {
  // No zero byte: the text runs to the end of the file.
  WriteFileBytes(dir() + "/1.MSG", RawMessage("FERRO", "\x01PID x\r\x01MSGID y\rbody\r\x01Via z"));
  auto area = Open();
  area->MoveFirst(1);
  area->ReadHeader();
  // The control lines on both sides of the body are skipped, including the last one, which has no
  // CR.
  EXPECT_EQ(area->ReadLine(78), "body");
  EXPECT_EQ(area->ReadLine(78), "");
  EXPECT_TRUE(area->AtEndOfText());
}

TEST_F(StoredMessageTest, DamagedMessagesReadAsEmptyOrAsFarAsTheyGo) {
  // These 50 bytes reach into the recipient field at 36, but a partial header is discarded as a
  // whole, so the recipient reads as "".
  WriteFileBytes(dir() + "/1.MSG", std::string(50, 'A'));  // shorter than a header
  std::string long_line(65536, 'q');
  // 512 lines of 78 letters end at 39936, so the blank at 40000 falls inside the next line, which
  // is cut after 65 characters. The blank stays on that line, so the lengths still add up to
  // 65536.
  long_line[40000] = ' ';
  WriteFileBytes(dir() + "/2.MSG", RawMessage("FERRO", long_line));
  auto area = Open();
  area->MoveFirst(1);
  area->ReadHeader();
  EXPECT_EQ(area->GetRecipient(), "");
  EXPECT_EQ(area->GetDestination().net, 0);
  EXPECT_EQ(area->ReadLine(78), "");
  EXPECT_TRUE(area->AtEndOfText());

  area->MoveFirst(2);
  area->ReadHeader();
  size_t total = 0;
  int lines = 0;
  while (!area->AtEndOfText()) {
    std::string line = area->ReadLine(78);
    EXPECT_LE(line.size(), 78u);
    total += line.size();
    // The limit stops the test if reading ever fails to move forward; about 841 lines are
    // expected.
    ASSERT_LT(++lines, 2000);
  }
  EXPECT_EQ(total, long_line.size());
}

TEST_F(StoredMessageTest, FindsUnreceivedMessagesToEitherNameOfAnySpelling) {
  WriteFileBytes(dir() + "/2.MSG", RawMessage("FERRO", "a"));
  WriteFileBytes(dir() + "/3.msg", RawMessage("Sysop", "b"));
  WriteFileBytes(dir() + "/4.Msg", RawMessage("allfix", "c"));
  WriteFileBytes(dir() + "/5.MSG", RawMessage("Ferro", "d", 0x0004));  // received
  WriteFileBytes(dir() + "/7.MSG", RawMessage("b", "e"));
  auto area = Open();
  std::vector<std::string> found;
  // Upper and lower case do not matter in either name. Message 5 is to Ferro but already received,
  // so it is passed over. Deleting inside the loop works because DeleteCurrent keeps the current
  // number for the next search to go on from.
  area->FindAddressedFirst("ferro", "ALLFIX");
  while (area->HasCurrent()) {
    found.push_back(area->GetRecipient());
    EXPECT_EQ(area->DeleteCurrent(), 0);
    area->FindAddressedNext();
  }
  EXPECT_EQ(found, (std::vector<std::string>{"FERRO", "allfix"}));
  EXPECT_EQ(ListDir(dir()), (std::vector<std::string>{"3.msg", "5.MSG", "7.MSG"}));
  area->FindAddressedFirst("A", "B");
  ASSERT_TRUE(area->HasCurrent());
  EXPECT_EQ(area->GetRecipient(), "b");
}

TEST_F(StoredMessageTest, DeletingAMessageThatIsGoneForgetsItsNumber) {
  WriteFileBytes(dir() + "/4.MSG", RawMessage("FERRO", "a"));
  auto area = Open();
  area->FindAddressedFirst("FERRO", "ALLFIX");
  ASSERT_TRUE(area->HasCurrent());
  std::remove((dir() + "/4.MSG").c_str());
  // The file was removed behind the area's back, so the delete reports an error, but the number
  // must go all the same.
  EXPECT_NE(area->DeleteCurrent(), 0);
  EXPECT_EQ(area->HighestNumber(), 0);
}

TEST(BufferedFileTest, RetriesWhileAccessIsDenied) {
  TempDir t;
  WriteFileBytes(t.Sub("A.MSG"), "abc");
  // The counters are static because a lambda that captures variables cannot become the plain
  // function pointer the table holds.
  static int calls, failures;
  SysCalls saved = Sys();
  Sys().open = [](const char* path, int flags, mode_t mode) -> int {
    ++calls;
    if (failures-- > 0) {
      errno = EACCES;
      return -1;
    }
    return RealSysCalls().open(path, flags, mode);
  };
  struct Case {
    int failures;
    int want_code, want_calls;
  } cases[] = {{0, 0, 1}, {149, 0, 150}, {150, 5, 150}};
  // Opening is tried at most 150 times: 149 refusals still end in success on the last try, while
  // 150 use up the tries and return the error.
  for (const Case& c : cases) {
    calls = 0;
    failures = c.failures;
    BufferedFile f;
    EXPECT_EQ(f.Open(t.Sub("A.MSG"), BufferedFile::IfMissing::kFail), c.want_code) << c.failures;
    EXPECT_EQ(calls, c.want_calls) << c.failures;
  }
  Sys() = saved;
}

TEST(BufferedFileTest, WritesOnlyWhenTheWindowMoves) {
  TempDir t;
  static int writes;
  SysCalls saved = Sys();
  Sys().pwrite = [](int fd, const void* b, size_t n, off_t off) -> ssize_t {
    ++writes;
    return RealSysCalls().pwrite(fd, b, n, off);
  };
  writes = 0;
  {
    BufferedFile f;
    ASSERT_EQ(f.Open(t.Sub("B.BIN")), 0);
    // Writing single bytes shows the buffering: the first two windows go out when the position
    // leaves them, the last 2000 bytes when the file is closed.
    for (int i = 0; i < 10000; ++i) {
      uint8_t byte = uint8_t(i);
      ASSERT_EQ(f.WriteBlock(&byte, 1), 0);
    }
    ASSERT_EQ(f.Close(), 0);
  }
  Sys() = saved;
  EXPECT_EQ(writes, 3);  // 4000 + 4000 + 2000
  std::string b = ReadFileBytes(t.Sub("B.BIN"));
  ASSERT_EQ(b.size(), 10000u);
  // The byte written is i modulo 256, so the last one is 9999 - 39 * 256 = 15.
  EXPECT_EQ(uint8_t(b[9999]), uint8_t(9999));
}

}  // namespace

namespace {

int opendir_calls = 0;

TEST_F(StoredMessageTest, OpeningAgainDoesNotSearchTheDirectory) {
  // The first open may search the directory; what it learns has to serve the next ten opens and
  // saves. The area's own changes must not make that knowledge stale, or each open would search
  // again. The saves take the numbers 51 to 60.
  for (int n = 1; n <= 50; ++n) WriteFileBytes(dir() + "/" + std::to_string(n) + ".MSG", "x");
  auto first = Open();
  ReleaseArea(&first);
  SysCalls saved = Sys();
  opendir_calls = 0;
  Sys().opendir = [](const char* path) -> DIR* {
    ++opendir_calls;
    return RealSysCalls().opendir(path);
  };
  for (int i = 0; i < 10; ++i) {
    auto area = Open();
    ASSERT_EQ(Compose(*area, ParseAddress("1:100/5"), ParseAddress("2:250/1"), "x"), 0);
    ReleaseArea(&area);
  }
  // The count is taken before FindAddressedFirst, which does search the directory and would raise
  // it.
  int during_saves = opendir_calls;
  // A search for messages to read looks at the directory as it is now.
  WriteFileBytes(dir() + "/70.MSG", RawMessage("FERRO", "new"));
  auto area = Open();
  area->FindAddressedFirst("FERRO", "ALLFIX");
  // The table is put back before the checks, since a failing ASSERT leaves the function at once.
  Sys() = saved;
  EXPECT_EQ(during_saves, 0);
  ASSERT_TRUE(area->HasCurrent());
  // This is the subject RawMessage writes, so the message found is 70.MSG, which was added after
  // the area's numbers were first learned.
  EXPECT_EQ(area->GetSubject(), "password");
  EXPECT_TRUE(HostFileExists(dir() + "/60.msg"));
}

}  // namespace
