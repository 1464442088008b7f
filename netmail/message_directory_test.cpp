#include "netmail/message_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "netmail/message_text.h"
#include "netmail/robot.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "tests/support/message_bytes.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

std::string Field(const std::string& b, size_t at, size_t size) { return b.substr(at, size); }

// A netmail with its address lines and one line of body.
StoredMessage Netmail(FidoAddress to, FidoAddress from, const std::string& body) {
  StoredMessage m;
  m.from = "Ferro";
  m.to = "Sysop";
  m.subject = "Subject";
  DateMessage(&m, "03-07-26", "14:05:08");
  m.destination = to;
  m.origin = from;
  m.Mark(msg::kAttrPrivate, true);
  m.text = AddressControlLines(to, from);
  if (!body.empty()) m.AddLine(body);
  return m;
}

// opendir calls counted by a swapped table.
int opendir_calls = 0;

class MessageDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDirs(dir()); }
  std::string dir() const { return tmp.Sub("netmail"); }
  MessageDirectory Open(const std::string& host_dir = "") {
    Result<MessageDirectory> d =
        MessageDirectory::Open((host_dir.empty() ? dir() : host_dir) + "\\");
    EXPECT_TRUE(d.ok());
    return std::move(d).value();
  }
  Status Write(MessageDirectory& d, const StoredMessage& m) {
    return d.Write(m, clock.Now(), &file);
  }
  std::string Msg(const std::string& name) { return ReadFileBytes(dir() + "/" + name); }

  TempDir tmp;
  // One second after the time Netmail gives its messages, so a written date and an arrival date
  // cannot be mistaken for each other.
  FixedClock clock{DateTimeAt(2026, 3, 7, 14, 5, 9)};
  std::string file;  // of the last Write
};

TEST_F(MessageDirectoryTest, WrittenHeaderIsAsTheFormatSays) {
  MessageDirectory d = Open();
  StoredMessage m = Netmail(ParseAddress("2:250/1.0"), ParseAddress("1:100/5.3"), "Hello");
  m.from = "Ferro Request With A Name Longer Than 35";
  m.subject = std::string(80, 'S');
  for (uint16_t bit : {msg::kAttrCrash, msg::kAttrLocal, msg::kAttrKillSent, msg::kAttrFileAttach})
    m.Mark(bit, true);
  ASSERT_TRUE(Write(d, m).ok());
  EXPECT_EQ(file, dir() + "/2.msg");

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
  EXPECT_EQ(DWord(b, 176), PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 0)));
  EXPECT_EQ(DWord(b, 180), PackedDateTime(DateTimeAt(2026, 3, 7, 14, 5, 9)));
  EXPECT_EQ(Word(b, 186), 0x0001 | 0x0002 | 0x0010 | 0x0080 | 0x0100);
  EXPECT_EQ(b.substr(190), std::string("\x01"
                                       "FMPT 3\r\x01INTL 2:250/1 1:100/5\rHello\r") +
                               '\0');
}

// A new number is one above the highest that counts, and at least 2. In the third case 32500 and
// 99999 are too high, 0 and ABC are no message numbers and 6.TXT is no message, so 5 is the
// highest and 6.msg is free.
TEST_F(MessageDirectoryTest, NewNumberFollowsTheHighestPresent) {
  struct Case {
    std::vector<std::string> present;
    std::string next;
  } cases[] = {
      {{}, "2.msg"},
      {{"5.MSG", "7.MSG"}, "8.msg"},
      {{"5.msg", "32500.MSG", "ABC.MSG", "99999.MSG", "0.MSG", "6.TXT"}, "6.msg"},
      {{"12.Msg", "3.mSg"}, "13.msg"},
  };
  // The numbers kept for the run are filed by host path, and the files of one case would count in
  // the next, so a case gets its own directory.
  for (const Case& c : cases) {
    TempDir t;
    for (const std::string& name : c.present) WriteFileBytes(t.path() + "/" + name, "x");
    MessageDirectory d = Open(t.path());
    ASSERT_TRUE(Write(d, StoredMessage{}).ok());
    EXPECT_TRUE(HostFileExists(t.path() + "/" + c.next)) << c.next;
    for (const std::string& name : c.present)
      EXPECT_EQ(ReadFileBytes(t.path() + "/" + name), "x") << name;
  }
}

// Tossers keep their high-water mark in 1.msg (reply-to word, offset 184)
// and never export a message at or below it, nor 1.msg itself.
TEST_F(MessageDirectoryTest, NewNumberGoesAboveATossersHighWaterMark) {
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
      {mark_file(6), {}, "7.msg"},          // messages 2 to 6 exported and gone
      {mark_file(6), {"9.msg"}, "10.msg"},  // a message above the mark
      {mark_file(0), {}, "2.msg"},
      {mark_file(300), {"5.msg"}, "301.msg"},
      {"x", {}, "2.msg"},  // too short to hold a mark
  };
  for (const Case& c : cases) {
    TempDir t;
    WriteFileBytes(t.path() + "/1.msg", c.one_msg);
    for (const std::string& name : c.others) WriteFileBytes(t.path() + "/" + name, "x");
    MessageDirectory d = Open(t.path());
    ASSERT_TRUE(Write(d, StoredMessage{}).ok());
    EXPECT_TRUE(HostFileExists(t.path() + "/" + c.next)) << c.next;
    EXPECT_EQ(ReadFileBytes(t.path() + "/1.msg"), c.one_msg);
  }
}

TEST_F(MessageDirectoryTest, WriteRechecksItsNumberAgainstTheDirectory) {
  MessageDirectory d = Open();
  // Another program writes messages 1 and 2 after the numbers were read.
  WriteFileBytes(dir() + "/1.MSG", "theirs 1");
  WriteFileBytes(dir() + "/2.msg", "theirs 2");
  StoredMessage m;
  m.AddLine("ours");
  // The empty reading suggests 2. Write finds that the directory has changed, reads 1 and 2, and
  // goes on to 3. The 8 bytes in 1.MSG are too few to hold a mark.
  ASSERT_TRUE(Write(d, m).ok());
  EXPECT_EQ(Msg("1.MSG"), "theirs 1");
  EXPECT_EQ(Msg("2.msg"), "theirs 2");
  EXPECT_EQ(Msg("3.msg").substr(190), std::string("ours\r") + '\0');
}

// A tosser stores and removes messages between two of ours, while the
// same directory stays open: ours still go above the highest present.
TEST_F(MessageDirectoryTest, AnOpenDirectorySeesAnotherProgramsMessagesBetweenWrites) {
  WriteFileBytes(dir() + "/5.msg", "theirs 5");
  MessageDirectory d = Open();
  ASSERT_TRUE(Write(d, StoredMessage{}).ok());
  EXPECT_EQ(file, dir() + "/6.msg");
  WriteFileBytes(dir() + "/40.MSG", "theirs 40");
  // With 5 gone and 40 added, the next number comes from 40 and not from our own 6.
  std::remove((dir() + "/5.msg").c_str());
  ASSERT_TRUE(Write(d, StoredMessage{}).ok());
  EXPECT_EQ(file, dir() + "/41.msg");
  EXPECT_EQ(Msg("40.MSG"), "theirs 40");
  // And a directory opened again afterwards knows of both.
  MessageDirectory again = Open();
  // Both objects draw on the numbers kept for the run, which were brought up to date when 41.msg
  // was put in place.
  ASSERT_TRUE(Write(again, StoredMessage{}).ok());
  EXPECT_EQ(file, dir() + "/42.msg");
}

// Another program stores 2.msg between our check and our rename.
TEST_F(MessageDirectoryTest, ANumberTakenAtTheRenameIsChosenAgain) {
  // Static, so that the lambda below can use it without a capture and still be assigned as a plain
  // function.
  static std::string taken;
  taken = dir() + "/2.msg";
  SysCallSwap swap;
  swap->rename_noreplace = [](const char* from, const char* to) -> int {
    // Writes the rival file just before the real rename, and for this one name alone, so the retry
    // under 3.msg meets no rival.
    if (taken == to) WriteFileBytes(taken, "theirs");
    return RealSysCalls().rename_noreplace(from, to);
  };
  MessageDirectory d = Open();
  StoredMessage m;
  m.AddLine("ours");
  ASSERT_TRUE(Write(d, m).ok());
  swap.Restore();
  EXPECT_EQ(file, dir() + "/3.msg");
  EXPECT_EQ(Msg("2.msg"), "theirs");
  EXPECT_EQ(Msg("3.msg").substr(190), std::string("ours\r") + '\0');
  // The temporary file was renamed by the retry, so nothing but the two messages remains.
  EXPECT_EQ(ListDir(dir()), (std::vector<std::string>{"2.msg", "3.msg"}));
}

// A tosser storing message after message takes every number we choose for
// a while (far more often than a few retries would survive), one of them in
// another spelling: ours goes to the first number it leaves free. Near the
// top, where it takes every number left, nothing is stored and nothing is
// left behind.
TEST_F(MessageDirectoryTest, ANumberTakenAgainAndAgainIsChosenUntilOneIsFree) {
  struct Case {
    int32_t highest;     // present before the write
    int taken;           // renames the tosser wins
    std::string expect;  // where ours goes, "" for nowhere
  };
  for (const Case& c : {Case{1, 20, "23.msg"}, Case{31990, 100, ""}}) {
    for (const std::string& name : ListDir(dir())) std::remove((dir() + "/" + name).c_str());
    if (c.highest > 1) WriteFileBytes(dir() + "/" + std::to_string(c.highest) + ".msg", "old");
    static int left;
    static std::string base;
    left = c.taken;
    base = dir() + "/";
    SysCallSwap swap;
    swap->rename_noreplace = [](const char* from, const char* to) -> int {
      if (left-- > 0) {
        WriteFileBytes(to, "theirs");
        // With the third number it takes the next one too, spelt "N.MSG"
        // as DOS tossers spell it, before we try it.
        if (left == 17)
          WriteFileBytes(
              base + std::to_string(std::stoi(std::string(to).substr(base.size())) + 1) + ".MSG",
              "theirs");
      }
      return RealSysCalls().rename_noreplace(from, to);
    };
    MessageDirectory d = Open();
    StoredMessage m;
    m.AddLine("ours");
    Status s = Write(d, m);
    swap.Restore();
    if (c.expect.empty()) {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().dos_error, dos::kFileExists);
      EXPECT_EQ(file, dir() + "/");
      for (const std::string& name : ListDir(dir()))
        EXPECT_TRUE(name.ends_with(".msg") || name.ends_with(".MSG")) << name;
      continue;
    }
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(file, dir() + "/" + c.expect);
    EXPECT_EQ(Msg(c.expect).substr(190), std::string("ours\r") + '\0');
  }
}

// A directory kept open across messages, as a run's attaches keep it, and
// another program storing and deleting messages between two of ours: in a
// later tick of the directory's clock (its time moves on), or within the
// tick of our last message (its time stays as it was). Alike in a watched
// directory and in one that cannot be watched.
TEST_F(MessageDirectoryTest, AKeptDirectorySeesWhatAnotherProgramStoredAndDeleted) {
  enum class Tick { kLater, kSame };
  struct Step {
    // The steps build on one another in one open directory: ours is 2, then 41 above their 40,
    // then 3 once 40 and 41 are deleted, then 5 above their 4.
    std::vector<std::string> stored, deleted;  // by the other program
    Tick tick;
    std::string ours;
  } steps[] = {
      {{}, {}, Tick::kLater, "2.msg"},
      {{"40.MSG"}, {}, Tick::kLater, "41.msg"},
      {{}, {"40.MSG", "41.msg"}, Tick::kLater, "3.msg"},
      // Unwatched, the listing cannot show it: the rename, which never
      // replaces, finds the number taken.
      {{"4.msg"}, {}, Tick::kSame, "5.msg"},
  };
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "not watched");
    TempDir t;
    const std::string at = t.path();
    SysCallSwap swap;
    // Refusing the watch before the directory is opened leaves the directory's time as the sole
    // sign of a change.
    if (!watched) swap->inotify_add_watch = [](int, const char*, uint32_t) -> int { return -1; };
    MessageDirectory d = Open(at);
    for (const Step& step : steps) {
      // Taken before the other program's changes, since these move the directory's time
      // themselves.
      struct stat before {};
      ASSERT_EQ(::stat(at.c_str(), &before), 0);
      for (const std::string& name : step.stored) WriteFileBytes(at + "/" + name, "theirs");
      for (const std::string& name : step.deleted) std::remove((at + "/" + name).c_str());
      struct timespec times[2] = {before.st_mtim, before.st_mtim};
      // Setting the time by hand decides the tick whatever the file system's clock does: one
      // second on for a later tick, the old time put back for the same one.
      if (step.tick == Tick::kLater) times[0].tv_sec = times[1].tv_sec = before.st_mtim.tv_sec + 1;
      ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), times, 0), 0);

      StoredMessage m;
      m.AddLine("ours");
      ASSERT_TRUE(Write(d, m).ok());
      EXPECT_EQ(file, at + "/" + step.ours);
      EXPECT_EQ(ReadFileBytes(at + "/" + step.ours).substr(190), std::string("ours\r") + '\0');
    }
    EXPECT_EQ(ReadFileBytes(at + "/4.msg"), "theirs");
  }
}

// Filled by the swapped rename with the names present just before the message is put in place.
std::vector<std::string> seen_at_rename;

TEST_F(MessageDirectoryTest, MessageAppearsOnlyWhole) {
  static std::string watched;
  watched = dir();
  SysCallSwap swap;
  swap->rename_noreplace = [](const char* from, const char* to) -> int {
    seen_at_rename = ListDir(watched);
    return RealSysCalls().rename_noreplace(from, to);
  };
  MessageDirectory d = Open();
  StoredMessage m;
  m.AddLine(std::string(10000, 'x'));  // more than one window
  ASSERT_TRUE(Write(d, m).ok());
  swap.Restore();
  // Until its rename the message is a file no mailer takes for one.
  ASSERT_EQ(seen_at_rename.size(), 1u);
  // Upper-cased first, so that no spelling of the extension slips through.
  EXPECT_EQ(dos::UpperAscii(seen_at_rename[0]).find(".MSG"), std::string::npos);
  EXPECT_EQ(ListDir(dir()), std::vector<std::string>{"2.msg"});
  // The header's 190 bytes, the 10000 characters, and the carriage return and zero that end the
  // text.
  EXPECT_EQ(Msg("2.msg").size(), 190u + 10000 + 2);
}

TEST_F(MessageDirectoryTest, FullDirectoryIsAnErrorAndOverwritesNothing) {
  WriteFileBytes(dir() + "/31999.MSG", "last");
  MessageDirectory d = Open();
  StoredMessage m;
  m.AddLine("no room");
  Status s = Write(d, m);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().dos_error, dos::kFileExists);
  EXPECT_EQ(file, dir() + "/");  // no number was free
  EXPECT_EQ(ListDir(dir()), std::vector<std::string>{"31999.MSG"});
  EXPECT_EQ(Msg("31999.MSG"), "last");
}

TEST_F(MessageDirectoryTest, AFullDirectoryRefusesAtOnceAndSaysItIsFull) {
  WriteFileBytes(dir() + "/31999.MSG", "last");
  MessageDirectory d = Open();
  StoredMessage m;
  m.AddLine("no room");
  SysCallSwap swap;
  opendir_calls = 0;
  swap->opendir = [](const char* path) -> DIR* {
    ++opendir_calls;
    return RealSysCalls().opendir(path);
  };
  // The attaches of a run that filled it: none searches it again.
  for (int i = 0; i < 20; ++i) {
    Status s = Write(d, m);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().dos_error, dos::kFileExists);
    EXPECT_EQ(s.error().text, "the directory is full: every message number up to 31999 is taken");
  }
  EXPECT_LE(opendir_calls, 1);
  // Room made by another program is seen, and used.
  ASSERT_EQ(::rename((dir() + "/31999.MSG").c_str(), (dir() + "/5.MSG").c_str()), 0);
  EXPECT_TRUE(Write(d, m).ok());
  swap.Restore();
  EXPECT_EQ(file, dir() + "/6.msg");
}

TEST_F(MessageDirectoryTest, UnwritableDirectoryIsAnError) {
  MessageDirectory d = Open();
  Status s;
  {
    SysCallSwap swap;
    swap->open = [](const char* path, int flags, mode_t mode) -> int {
      // Fails just the opens that would create a file, so the directory can still be searched and
      // the error comes from making the temporary file.
      if (flags & O_CREAT) {
        errno = EROFS;
        return -1;
      }
      return RealSysCalls().open(path, flags, mode);
    };
    StoredMessage m;
    m.from = "Ferro";
    m.AddLine("lost");
    s = Write(d, m);
  }
  EXPECT_FALSE(s.ok());
  // The error comes before the number is settled, so the directory is named and not a message
  // file.
  EXPECT_EQ(file, dir() + "/");
  EXPECT_TRUE(ListDir(dir()).empty());
}

TEST_F(MessageDirectoryTest, AFailedRenameNamesTheMessageFile) {
  MessageDirectory d = Open();
  Status s;
  {
    SysCallSwap swap;
    swap->rename_noreplace = [](const char*, const char*) -> int {
      errno = ENOSPC;
      return -1;
    };
    s = Write(d, Netmail(ParseAddress("1:100/5"), ParseAddress("2:250/1"), "lost"));
  }
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().dos_error, dos::kDiskWriteError);
  EXPECT_EQ(file, dir() + "/2.msg");
  EXPECT_TRUE(ListDir(dir()).empty());
}

TEST_F(MessageDirectoryTest, MissingDirectoryCannotBeOpened) {
  Result<MessageDirectory> d = MessageDirectory::Open(tmp.Sub("nowhere") + "\\");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().dos_error, dos::kPathNotFound);
  WriteFileBytes(tmp.Sub("plain"), "a file, not a directory");
  EXPECT_FALSE(MessageDirectory::Open(tmp.Sub("plain")).ok());
}

// The cut comes before the backslash is added, so 120 characters become 110 and a backslash, 111
// in all.
TEST(MessageDirectoryNameTest, IsCutAndEndsInOneBackslash) {
  struct Case {
    std::string location, name;
  } cases[] = {
      {"C:\\FIDO\\MAIL\\", "C:\\FIDO\\MAIL\\"},
      {"C:\\FIDO\\MAIL", "C:\\FIDO\\MAIL\\"},
      {std::string(120, 'A'), std::string(110, 'A') + "\\"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageDirectoryName(c.location), c.name) << c.location;
}

TEST_F(MessageDirectoryTest, ReadsLinesCutAtTheLastBlankWithinTheWidth) {
  std::string words;
  while (words.size() < 100) words += "word ";
  words.resize(100);  // a line of 100 characters
  WriteFileBytes(
      dir() + "/1.MSG",
      ForeignMessage("FERRO", std::string("\x01INTL 2:250/5 1:100/7\r") + words + "\r" +
                                  std::string(100, 'z') + "\rlast\r" + '\0' + "after the end\r"));
  MessageDirectory d = Open();
  Result<StoredMessage> m = d.Read(1);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->destination.zone, 2);
  EXPECT_EQ(m->origin.zone, 1);
  MessageTextReader text(m->text);
  size_t cut = words.substr(0, 78).rfind(' ');
  EXPECT_EQ(text.Line(78), words.substr(0, cut + 1));
  EXPECT_EQ(text.Line(78), words.substr(cut + 1));
  EXPECT_EQ(text.Line(78), std::string(78, 'z'));
  EXPECT_EQ(text.Line(78), std::string(22, 'z'));
  EXPECT_EQ(text.Line(78), "last");
  EXPECT_FALSE(text.AtEnd());
  EXPECT_EQ(text.Line(78), "");
  EXPECT_TRUE(text.AtEnd());
  // Read again from the top.
  EXPECT_EQ(MessageTextReader(m->text).RawLine(78), "\x01INTL 2:250/5 1:100/7");
}

TEST_F(MessageDirectoryTest, DamagedMessagesReadAsEmptyOrAsFarAsTheyGo) {
  WriteFileBytes(dir() + "/1.MSG", std::string(50, 'A'));  // shorter than a header
  // One character more than 16 bits can count, with a single blank far inside, so nearly all cuts
  // fall at the full width.
  std::string long_line(65536, 'q');
  long_line[40000] = ' ';
  WriteFileBytes(dir() + "/2.MSG", ForeignMessage("FERRO", long_line));
  MessageDirectory d = Open();
  Result<StoredMessage> m = d.Read(1);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->to, "");
  EXPECT_EQ(m->destination.net, 0);
  MessageTextReader empty(m->text);
  EXPECT_EQ(empty.Line(78), "");
  EXPECT_TRUE(empty.AtEnd());

  m = d.Read(2);
  ASSERT_TRUE(m.ok());
  MessageTextReader text(m->text);
  size_t total = 0;
  int lines = 0;
  while (!text.AtEnd()) {
    std::string line = text.Line(78);
    EXPECT_LE(line.size(), 78u);
    total += line.size();
    // Stops a reader that never gets to the end; 65536 characters at 78 a line need about 841
    // lines.
    ASSERT_LT(++lines, 2000);
  }
  // Nothing is dropped at a cut, not even the blank.
  EXPECT_EQ(total, long_line.size());
}

TEST_F(MessageDirectoryTest, FindsUnreceivedRequestsOfAnySpelling) {
  WriteFileBytes(dir() + "/2.MSG", ForeignMessage("FERRO", "a"));
  WriteFileBytes(dir() + "/3.msg", ForeignMessage("Sysop", "b"));
  WriteFileBytes(dir() + "/4.Msg", ForeignMessage("allfix", "c"));
  WriteFileBytes(dir() + "/5.MSG", ForeignMessage("Ferro", "d", 0x0004));  // received
  WriteFileBytes(dir() + "/7.MSG", ForeignMessage("b", "e"));
  MessageDirectory d = Open();
  ASSERT_TRUE(d.Rescan().ok());
  std::vector<std::string> found;
  // Deleting while walking is fine because NextAfter looks upwards from n and does not need n
  // itself to be present.
  for (int32_t n = d.NextAfter(0); n != 0; n = d.NextAfter(n)) {
    Result<StoredMessage> m = d.Read(n);
    ASSERT_TRUE(m.ok()) << n;
    if (!IsRequest(*m)) continue;
    found.push_back(m->to);
    EXPECT_TRUE(d.Delete(n).ok());
  }
  // The name is matched in any case; 3 and 7 are for others, and 5 is left because it is marked
  // received.
  EXPECT_EQ(found, (std::vector<std::string>{"FERRO", "allfix"}));
  EXPECT_EQ(ListDir(dir()), (std::vector<std::string>{"3.msg", "5.MSG", "7.MSG"}));
  EXPECT_EQ(d.NextAfter(0), 3);
  EXPECT_EQ(d.NextAfter(5), 7);
}

TEST_F(MessageDirectoryTest, DeletingAMessageThatIsGoneForgetsItsNumber) {
  WriteFileBytes(dir() + "/4.MSG", ForeignMessage("FERRO", "a"));
  MessageDirectory d = Open();
  ASSERT_TRUE(d.Rescan().ok());
  ASSERT_EQ(d.NextAfter(0), 4);
  std::remove((dir() + "/4.MSG").c_str());
  // Delete reports that the file is not found, yet removes the number all the same, so a walk does
  // not meet it again.
  EXPECT_FALSE(d.Delete(4).ok());
  EXPECT_EQ(d.Highest(), 0);
}

TEST_F(MessageDirectoryTest, OpeningAgainDoesNotSearchTheDirectory) {
  for (int n = 1; n <= 50; ++n) WriteFileBytes(dir() + "/" + std::to_string(n) + ".MSG", "x");
  (void)Open();
  // Swapped in after the first Open, whose own search is not to be counted.
  SysCallSwap swap;
  opendir_calls = 0;
  swap->opendir = [](const char* path) -> DIR* {
    ++opendir_calls;
    return RealSysCalls().opendir(path);
  };
  for (int i = 0; i < 10; ++i) {
    MessageDirectory d = Open();
    // The ten writes take 51 to 60; noting our own changes keeps the remembered numbers current,
    // so neither Open nor Write has to search.
    ASSERT_TRUE(Write(d, Netmail(ParseAddress("1:100/5"), ParseAddress("2:250/1"), "x")).ok());
  }
  // Saved here because the Rescan below does search and would raise the count.
  int during_saves = opendir_calls;
  // A search for messages to read looks at the directory as it is now.
  WriteFileBytes(dir() + "/70.MSG", ForeignMessage("FERRO", "new"));
  MessageDirectory d = Open();
  ASSERT_TRUE(d.Rescan().ok());
  swap.Restore();
  EXPECT_EQ(during_saves, 0);
  EXPECT_EQ(d.Highest(), 70);
  Result<StoredMessage> m = d.Read(70);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->subject, "password");
  EXPECT_TRUE(HostFileExists(dir() + "/60.msg"));
}

}  // namespace
