#include "netmail/netmail_compose.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/node_list.h"
#include "core/run_context.h"
#include "netmail/attach_path.h"
#include "netmail/netmail_outbox.h"
#include "netmail/stored_message.h"
#include "platform/syscalls.h"
#include "tests/support/message_bytes.h"
#include "tests/support/run_test.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

NodeRecord Node(const char* address, uint16_t routing, bool local, bool kill, uint16_t kill_file) {
  NodeRecord n;
  n.Address = ParseAddress(address);
  n.RoutingType = routing;
  n.UseLocalFlag = local;
  n.UseKillFlag = kill;
  n.KillFileType = kill_file;
  return n;
}

class ComposeTest : public RunTest {
 protected:
  ComposeTest() : RunTest(DateTimeAt(2026, 3, 7, 14, 5, 9)) {}
  void SetUp() override {
    MakeDirs(tmp.Sub("netmail"));
    ctx.SetupToLoad().config.NetmailPath = tmp.Sub("netmail") + "\\";
    AddNode(ctx.state, Node("1:100/5.3", 2, true, true, 1));  // crash, local, kill/sent
    AddNode(ctx.state, Node("1:100/6", 1, false, false, 2));  // hold, truncate
    AddNode(ctx.state, Node("1:100/7", 4, true, false, 0));   // direct
  }
  // The messages written, in number order.
  std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (int n = 2; HostFileExists(tmp.Sub("netmail/" + std::to_string(n) + ".msg")); ++n)
      messages.push_back(ReadFileBytes(tmp.Sub("netmail/" + std::to_string(n) + ".msg")));
    return messages;
  }
  void OpenLog() {
    ASSERT_TRUE(ctx.io.log.Open(tmp.Sub("FERRO.LOG"), dos::OpenMode::kCreate).ok());
    ctx.io.log_enabled = true;
  }
  std::string Log() { return ReadFileBytes(tmp.Sub("FERRO.LOG")); }
  ReplyState Reply(const char* to) {
    ReplyState r;
    r.RequesterAddress = ParseAddress(to);
    r.OwnAddress = ParseAddress("2:250/1");
    return r;
  }
};

TEST_F(ComposeTest, ReplyWithoutHelpHasTheFixedLinesAroundTheReplyLines) {
  ReplyState r = Reply("1:100/9");
  AddReplyLine(r.Lines, "Area FOO added");
  EXPECT_TRUE(SendReply(ctx, r));
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].substr(0, 14), std::string("Ferro Request") + '\0');
  EXPECT_EQ(m[0].substr(36, 6), std::string("Sysop") + '\0');
  EXPECT_EQ(m[0].substr(72, 19), std::string("Request Compliance") + '\0');
  EXPECT_EQ(m[0].substr(144, 20), std::string("07 Mar 26  14:05:08") + '\0');  // even seconds
  EXPECT_EQ(Word(m[0], 186), msg::kAttrPrivate);  // not in NodeList: Private only
  EXPECT_EQ(m[0].substr(190),
            std::string("\x01INTL 1:100/9 2:250/1\r\rFerro  2.50 Beta 7\r------------------\r"
                        "Area FOO added\r\r---\rFerro NetMail Request\r") +
                '\0');
  EXPECT_TRUE(r.Lines.lines.empty());
  EXPECT_EQ(out, "");
}

TEST_F(ComposeTest, HelpBlockGoesIntoOneReplyOnly) {
  ReplyState r = Reply("1:100/5.3");
  r.HelpRequested = true;
  EXPECT_TRUE(SendReply(ctx, r));
  EXPECT_FALSE(r.HelpRequested);
  EXPECT_TRUE(SendReply(ctx, r));
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 2u);
  const std::string controls = "\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\r";
  EXPECT_EQ(m[0].substr(190),
            controls +
                "\rFerro  2.50 Beta 7\r------------------\r"
                "\r"
                "Request must be made to FERRO or ALLFIX. Please supply your password\r"
                "in the subject of the message. The following commands are availible through\r"
                "the current version of Ferro for TriBBS\r"
                "\r"
                "+<AREANAME>     Add an Echo\r"
                "-<AREANAME>     Delete an Echo\r"
                "%LIST           List all Availible File Echoes\r"
                "%QUERY          List all Connected File Echoes\r"
                "%HELP           This Screen\r"
                "%PWD <password> Change your password\r"
                "\r"
                "\r---\rFerro NetMail Request\r" +
                '\0');
  EXPECT_EQ(
      m[1].substr(190),
      controls + "\rFerro  2.50 Beta 7\r------------------\r\r---\rFerro NetMail Request\r" + '\0');
  EXPECT_EQ(Word(m[0], 186),
            msg::kAttrPrivate | msg::kAttrCrash | msg::kAttrLocal | msg::kAttrKillSent);
}

TEST_F(ComposeTest, MissingNetmailDirectoryWritesNothingAndKeepsTheLines) {
  ctx.SetupToLoad().config.NetmailPath = tmp.Sub("gone") + "\\";
  ReplyState r = Reply("1:100/9");
  r.HelpRequested = true;
  AddReplyLine(r.Lines, "kept");
  EXPECT_FALSE(SendReply(ctx, r));
  EXPECT_FALSE(
      SendFileAttach(ctx, ParseAddress("1:100/9"), ParseAddress("2:250/1"), "/x", WithFlag::kNo));
  EXPECT_EQ(r.Lines.lines, std::vector<std::string>{"kept"});
  EXPECT_TRUE(r.HelpRequested);
  EXPECT_EQ(out, "");
}

// Attaches through one kept directory fail as attaches that each opened
// it did: a directory gone since the last one cannot be opened (nothing
// said, nothing written), a failed save says so, and a directory back
// again is used.
TEST_F(ComposeTest, AKeptNetmailDirectoryFailsAsOneOpenedForEachAttach) {
  OpenLog();
  NetmailOutbox outbox(ctx.setup.config.NetmailPath);
  auto attach = [&] {
    return SendFileAttach(ctx, outbox, ParseAddress("1:100/9"), ParseAddress("2:250/1"),
                          {"/x", "/x"}, WithFlag::kNo);
  };
  ASSERT_TRUE(attach());
  ASSERT_GT(std::filesystem::remove_all(tmp.Sub("netmail")), 0u);
  Status gone = attach();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text,
            "the netmail directory " + ctx.setup.config.NetmailPath + " cannot be opened");
  EXPECT_EQ(out, "");

  MakeDirs(tmp.Sub("netmail"));
  WriteFileBytes(tmp.Sub("netmail/31999.MSG"), "full");
  EXPECT_FALSE(attach());
  const std::string line = "Error Saving    : " + tmp.Sub("netmail") +
                           "/ - the directory is full: every message number up to 31999 is taken";
  EXPECT_EQ(out, "Error Saving\n" + line + "\n");
  std::remove(tmp.Sub("netmail/31999.MSG").c_str());
  ASSERT_TRUE(attach());
  EXPECT_EQ(ListDir(tmp.Sub("netmail")), std::vector<std::string>{"2.msg"});
  EXPECT_EQ(Subject(ReadFileBytes(tmp.Sub("netmail/2.msg"))), "/x");
}

TEST_F(ComposeTest, FileAttachAttributesAndFlagLineComeFromTheNode) {
  struct Case {
    const char* to;
    WithFlag flag;
    uint16_t attributes;
    std::string body;  // after the control lines
  } cases[] = {
      {"1:100/5.3", WithFlag::kYes,
       msg::kAttrPrivate | msg::kAttrFileAttach | msg::kAttrCrash | msg::kAttrLocal |
           msg::kAttrKillSent,
       "FLAG KFS\r"},
      {"1:100/5.3", WithFlag::kNo,
       msg::kAttrPrivate | msg::kAttrFileAttach | msg::kAttrCrash | msg::kAttrLocal |
           msg::kAttrKillSent,
       ""},
      {"1:100/6", WithFlag::kYes, msg::kAttrPrivate | msg::kAttrFileAttach, "FLAG TFS\r"},
      {"1:100/7", WithFlag::kYes, msg::kAttrPrivate | msg::kAttrFileAttach | msg::kAttrLocal, ""},
      {"1:100/8", WithFlag::kYes, msg::kAttrPrivate | msg::kAttrFileAttach, ""},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(
        SendFileAttach(ctx, ParseAddress(c.to), ParseAddress("2:250/1"), "/srv/GAME.ZIP", c.flag));
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), std::size(cases));
  for (size_t i = 0; i < m.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(m[i].substr(0, 6), std::string("Ferro") + '\0');
    EXPECT_EQ(Word(m[i], 186), c.attributes) << c.to;
    std::string text = m[i].substr(190);
    size_t body = text.rfind('\x01');
    body = text.find('\r', body) + 1;
    EXPECT_EQ(text.substr(body), c.body + '\0') << c.to;
  }
}

// The text with every serial of a MSGID line (eight hex digits after the
// address) replaced by "SERIAL".
std::string WithoutSerials(std::string text) {
  for (size_t at = text.find("\x01MSGID: "); at != std::string::npos;
       at = text.find("\x01MSGID: ", at + 1)) {
    size_t serial = text.find(' ', at + 8) + 1;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef", serial), serial + 8) << text;
    text.replace(serial, 8, "SERIAL");
  }
  return text;
}

TEST_F(ComposeTest, WithKludgesAttachesCarryWhatTossersRead) {
  ctx.SetupToLoad().settings.netmail_kludges = true;
  const uint16_t attach = msg::kAttrPrivate | msg::kAttrFileAttach | msg::kAttrLocal;
  struct Case {
    const char* to;
    WithFlag flag;
    uint16_t attributes;
    std::string text;
  } cases[] = {
      {"1:100/5.3", WithFlag::kYes, attach | msg::kAttrCrash | msg::kAttrKillSent,
       "\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r\x01PID: Ferro 2.50 Beta "
       "7\r"
       "\x01"
       "FLAGS KFS\rFLAG KFS\r"},
      {"1:100/5.3", WithFlag::kNo, attach | msg::kAttrCrash | msg::kAttrKillSent,
       "\x01TOPT 3\r\x01INTL 1:100/5 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r\x01PID: Ferro 2.50 Beta "
       "7\r"},
      // Hold routing and Local off in the record: Hold and Local all the same.
      {"1:100/6", WithFlag::kYes, attach | msg::kAttrHold,
       "\x01INTL 1:100/6 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r\x01PID: Ferro 2.50 Beta 7\r"
       "\x01"
       "FLAGS TFS\rFLAG TFS\r"},
      {"1:100/7", WithFlag::kYes, attach,
       "\x01INTL 1:100/7 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r\x01PID: Ferro 2.50 Beta 7\r"
       "\x01"
       "FLAGS DIR\r"},
      {"1:100/8", WithFlag::kYes, attach,  // no record
       "\x01INTL 1:100/8 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r\x01PID: Ferro 2.50 Beta 7\r"},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(
        SendFileAttach(ctx, ParseAddress(c.to), ParseAddress("2:250/1"), "/srv/GAME.ZIP", c.flag));
  AddNode(ctx.state, Node("1:100/9", 4, false, false, 1));  // direct, delete
  ASSERT_TRUE(SendFileAttach(ctx, ParseAddress("1:100/9"), ParseAddress("2:250/1.2"),
                             "/srv/GAME.ZIP", WithFlag::kYes));
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Word(m[i], 186), cases[i].attributes) << c.to;
    EXPECT_EQ(WithoutSerials(m[i].substr(190)), c.text + '\0') << c.to;
  }
  EXPECT_EQ(WithoutSerials(m.back().substr(190)),
            std::string("\x01"
                        "FMPT 2\r\x01INTL 1:100/9 2:250/1\r\x01MSGID: 2:250/1.2 SERIAL\r"
                        "\x01PID: Ferro 2.50 Beta 7\r\x01"
                        "FLAGS DIR KFS\rFLAG KFS\r") +
                '\0');
}

TEST_F(ComposeTest, WithKludgesEveryMessageHasItsOwnSerial) {
  ctx.SetupToLoad().settings.netmail_kludges = true;
  std::set<std::string> serials;
  for (int i = 0; i < 50; ++i) {
    ReplyState r = Reply("1:100/9");
    EXPECT_TRUE(SendReply(ctx, r));  // all within one reading of the fixed clock
  }
  for (const std::string& message : Messages()) {
    size_t at = message.find("\x01MSGID: 2:250/1 ");
    ASSERT_NE(at, std::string::npos);
    serials.insert(message.substr(at + 18, 8));
  }
  EXPECT_EQ(serials.size(), 50u);
}

TEST_F(ComposeTest, WithKludgesAReplyGoesToTheRequesterByName) {
  ctx.SetupToLoad().settings.netmail_kludges = true;
  ReplyState r = Reply("1:100/9");
  r.RequesterName = "Joe Sysop";
  r.RequestMsgId = "1:100/9 12345678";
  AddReplyLine(r.Lines, "Area FOO added");
  EXPECT_TRUE(SendReply(ctx, r));
  ReplyState plain = Reply("1:100/7");  // no name, no MSGID: "Sysop", no REPLY line
  EXPECT_TRUE(SendReply(ctx, plain));
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].substr(36, 10), std::string("Joe Sysop") + '\0');
  EXPECT_EQ(Word(m[0], 186),
            msg::kAttrPrivate | msg::kAttrLocal);  // not in NodeList: Local all the same
  EXPECT_EQ(WithoutSerials(m[0].substr(190)),
            std::string("\x01INTL 1:100/9 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r"
                        "\x01REPLY: 1:100/9 12345678\r\x01PID: Ferro 2.50 Beta 7\r"
                        "\rFerro  2.50 Beta 7\r------------------\r"
                        "Area FOO added\r\r---\rFerro NetMail Request\r") +
                '\0');
  EXPECT_EQ(m[1].substr(36, 6), std::string("Sysop") + '\0');
  EXPECT_TRUE(WithoutSerials(m[1].substr(190))
                  .starts_with("\x01INTL 1:100/7 2:250/1\r\x01MSGID: 2:250/1 SERIAL\r"
                               "\x01PID: Ferro 2.50 Beta 7\r\x01"
                               "FLAGS DIR\r\rFerro  2.50 Beta 7\r"))
      << m[1].substr(190);
}

TEST_F(ComposeTest, AttachSubjectNamesTheFileAsTheMailerOpensIt) {
  MakeDirs(tmp.Sub("dos/Fido/Pass"));
  WriteFileBytes(tmp.Sub("dos/Fido/Pass/game.zip"), "zip");
  setenv("FERRO_DRIVE_C", tmp.Sub("dos").c_str(), 1);
  struct Case {
    AttachNames names;
    std::string file, subject;
  } cases[] = {
      {AttachNames::kHost, "C:\\FIDO\\PASS\\GAME.ZIP", tmp.Sub("dos/Fido/Pass/game.zip")},
      {AttachNames::kHost, tmp.Sub("dos/FIDO/PASS") + "\\GAME.ZIP",
       tmp.Sub("dos/Fido/Pass/game.zip")},
      {AttachNames::kDos, tmp.Sub("dos/Fido/Pass") + "\\game.zip", "C:\\FIDO\\PASS\\GAME.ZIP"},
      {AttachNames::kDos, "/elsewhere/NEW.ZIP", "/elsewhere/NEW.ZIP"},
  };
  for (const Case& c : cases) {
    ctx.SetupToLoad().settings.attach_names = c.names;
    EXPECT_TRUE(SendFileAttach(ctx, ParseAddress("1:100/9"), ParseAddress("2:250/1"), c.file,
                               WithFlag::kNo));
  }
  unsetenv("FERRO_DRIVE_C");
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), std::size(cases));
  for (size_t i = 0; i < m.size(); ++i) {
    std::string subject = m[i].substr(72, 72);
    EXPECT_EQ(subject.substr(0, subject.find('\0')), cases[i].subject) << cases[i].file;
  }
}

TEST_F(ComposeTest, FailedSaveSaysSoWithTheFileAndWhyInTheLogToo) {
  OpenLog();
  WriteFileBytes(tmp.Sub("netmail/31999.MSG"), "full");
  EXPECT_FALSE(
      SendFileAttach(ctx, ParseAddress("1:100/9"), ParseAddress("2:250/1"), "/x", WithFlag::kNo));
  ReplyState r = Reply("1:100/9");
  EXPECT_FALSE(SendReply(ctx, r));
  // Every number is taken: the line names the directory.
  const std::string line = "Error Saving    : " + tmp.Sub("netmail") +
                           "/ - the directory is full: every message number up to 31999 is taken";
  EXPECT_EQ(out, "Error Saving\n" + line + "\nError Saving\n" + line + "\n");
  EXPECT_EQ(Log(), line + "\r\n" + line + "\r\n");
  EXPECT_EQ(ListDir(tmp.Sub("netmail")), std::vector<std::string>{"31999.MSG"});
}

TEST_F(ComposeTest, AFailedRenameNamesTheMessageFile) {
  OpenLog();
  SysCallSwap swap;
  swap->rename_noreplace = [](const char*, const char*) -> int {
    errno = ENOSPC;
    return -1;
  };
  ReplyState r = Reply("1:100/9");
  EXPECT_FALSE(SendReply(ctx, r));
  swap.Restore();
  const std::string line = "Error Saving    : " + tmp.Sub("netmail") + "/2.msg - Disk Write Error";
  EXPECT_EQ(out, "Error Saving\n" + line + "\n");
  EXPECT_EQ(Log(), line + "\r\n");
  EXPECT_TRUE(ListDir(tmp.Sub("netmail")).empty());
}

// A subject holds 71 characters. The old attach cut a longer path there,
// so the mailer looked for a file that does not exist.
class LongAttachTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    OpenLog();
    MakeDirs(tmp.Sub("out"));
    MakeDirs(long_dir);
    ctx.SetupToLoad().config.OutboundPath = tmp.Sub("OUT") + "\\";
    WriteFileBytes(long_dir + "/Game.Zip", "the game");
  }
  void Attach(const std::string& file, WithFlag flag = WithFlag::kNo) {
    // Whether it was saved shows in the files and lines each test looks at.
    (void)SendFileAttach(ctx, ParseAddress("1:100/9"), ParseAddress("2:250/1"), file, flag);
  }
  uint64_t Inode(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0) << host;
    return uint64_t(st.st_ino);
  }
  const std::string long_dir = tmp.Sub(std::string(60, 'd'));
  const std::string game = long_dir + "/Game.Zip";
};

TEST_F(LongAttachTest, ALongPathIsLinkedIntoTheOutboundUnderItsOwnName) {
  ASSERT_GT(game.size(), 71u);
  Attach(long_dir + "\\GAME.ZIP");
  Attach(long_dir + "\\GAME.ZIP");  // the next downlink: the same second name
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 2u);
  for (const std::string& message : m) EXPECT_EQ(Subject(message), tmp.Sub("out/Game.Zip"));
  EXPECT_EQ(ListDir(tmp.Sub("out")), std::vector<std::string>{"Game.Zip"});
  EXPECT_EQ(Inode(tmp.Sub("out/Game.Zip")), Inode(game));
  const std::string via = "Attach Via      : " + tmp.Sub("out/Game.Zip") + " - " + game +
                          " is longer than 71 characters\r\n";
  EXPECT_EQ(Log(), via + via);
}

TEST_F(LongAttachTest, AnotherFileSystemGetsACopy) {
  SysCallSwap swap;
  swap->link = [](const char*, const char*) -> int {
    errno = EXDEV;
    return -1;
  };
  Attach(game);
  Attach(game);
  swap.Restore();
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 2u);
  for (const std::string& message : m) EXPECT_EQ(Subject(message), tmp.Sub("out/Game.Zip"));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/Game.Zip")), "the game");
  EXPECT_NE(Inode(tmp.Sub("out/Game.Zip")), Inode(game));
}

TEST_F(LongAttachTest, NoAttachWhenNoWholePathFits) {
  const std::string long_out = tmp.Sub("o" + std::string(70, 'o'));
  MakeDirs(long_out);
  WriteFileBytes(long_out + "/TI000001.TIC", "tic");
  WriteFileBytes(long_dir + "/00010001.FLO", "^/etc/passwd");
  const std::string why = " - the path is longer than 71 characters";
  struct Case {
    const char* what;
    std::string outbound, file, why;
  } cases[] = {
      {"a long outbound", long_out + "\\", game, why + ", also in the outbound"},
      {"a TIC in a long outbound", long_out + "\\", long_out + "/TI000001.TIC",
       why + ", also in the outbound"},
      {"no outbound", "", game, why + " and no outbound directory is set"},
      {"a name the mailer reads", tmp.Sub("out") + "\\", long_dir + "/00010001.FLO",
       why + " and a mailer would take 00010001.FLO in the outbound for one of its own files"},
  };
  for (const Case& c : cases) {
    ctx.SetupToLoad().config.OutboundPath = c.outbound;
    out.clear();
    Attach(c.file, WithFlag::kYes);
    std::string host = c.file;
    EXPECT_EQ(out, "Attach Not Sent : " + host + c.why + "\n") << c.what;
  }
  // A different file of that name waits in the outbound: it stays as it is.
  ctx.SetupToLoad().config.OutboundPath = tmp.Sub("out") + "\\";
  WriteFileBytes(tmp.Sub("out/GAME.ZIP"), "an older game");
  out.clear();
  Attach(game);
  EXPECT_EQ(out,
            "Attach Not Sent : " + game + " - another file of that name waits in the outbound\n");
  EXPECT_EQ(ReadFileBytes(tmp.Sub("out/GAME.ZIP")), "an older game");

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ListDir(tmp.Sub("netmail")), std::vector<std::string>{});
  EXPECT_EQ(ListDir(long_out), std::vector<std::string>{"TI000001.TIC"});
  EXPECT_NE(Log().find("Attach Not Sent : " + game + " - another file"), std::string::npos);
}

TEST(AttachNames, MailerControlNamesAreKnown) {
  for (const char* name : {"00010001.FLO", "00010001.hlo", "0001000A.CUT", "00010001.OUT",
                           "00010001.REQ", "00010001.BSY", "00010001.CSY", "TI000001.TIC"})
    EXPECT_TRUE(IsMailerControlName(name)) << name;
  for (const char* name : {"GAME.ZIP", "FLO", "README", "FILE.FLOW", "OUT.ZIP"})
    EXPECT_FALSE(IsMailerControlName(name)) << name;
}

}  // namespace

namespace {

// A reply too long for one message is split into messages of at most
// 32 KB, at most 1 MB in all, its lines in order; the last says how many
// lines were left out. Before, one message held every line, however many
// (1,000,000 %LIST lines made a reply of 52 MB).
struct LongReply {
  const char* name;
  size_t lines;
  size_t messages;
  bool cut;
};

class LongReplyTest : public ComposeTest, public testing::WithParamInterface<LongReply> {};

// The body lines of one reply message, between its opening and closing lines.
std::vector<std::string> BodyOf(const std::string& bytes) {
  StoredMessage m = DecodeStoredMessage(bytes);
  std::vector<std::string> lines;
  for (size_t at = 0; at < m.text.size();) {
    size_t cr = m.text.find('\r', at);
    lines.push_back(m.text.substr(at, cr - at));
    at = cr + 1;
  }
  const std::vector<std::string> closing = {"", "---", "Ferro NetMail Request"};
  auto dashes = std::find(lines.begin(), lines.end(), std::string(18, '-'));
  EXPECT_NE(dashes, lines.end());
  EXPECT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), closing);
  return std::vector<std::string>(dashes + 1, lines.end() - 3);
}

TEST_P(LongReplyTest, IsSplitIntoBoundedMessages) {
  const LongReply& c = GetParam();
  ReplyState r = Reply("1:100/9");
  ctx.SetupToLoad().settings.netmail_kludges = true;
  auto line = [](size_t n) {
    std::string text = "   AREA" + std::to_string(1000000 + n);
    return text + std::string(40 - text.size(), '.');
  };
  for (size_t n = 0; n < c.lines; ++n) AddReplyLine(r.Lines, line(n));
  EXPECT_LE(r.Lines.bytes, kReplyBytes);  // what is kept while the request is read
  ASSERT_TRUE(SendReply(ctx, r));
  EXPECT_TRUE(r.Lines.lines.empty());

  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), c.messages);
  size_t total = 0, next = 0;
  std::string left_out_line;
  for (size_t k = 0; k < m.size(); ++k) {
    SCOPED_TRACE("message " + std::to_string(k + 1));
    EXPECT_LE(m[k].size(), kReplyMessageBytes);
    total += m[k].size();
    const std::string subject = m.size() == 1 ? "Request Compliance"
                                              : "Request Compliance (" + std::to_string(k + 1) +
                                                    "/" + std::to_string(m.size()) + ")";
    EXPECT_EQ(DecodeStoredMessage(m[k]).subject, subject);
    EXPECT_NE(m[k].find("\x01MSGID: 2:250/1 "), std::string::npos) << "each its own message";
    std::vector<std::string> body = BodyOf(m[k]);
    if (k + 1 == m.size() && c.cut) {
      ASSERT_GE(body.size(), 2u);
      left_out_line = body.back();
      EXPECT_EQ(body[body.size() - 2], "");
      body.resize(body.size() - 2);
    }
    for (const std::string& b : body) ASSERT_EQ(b, line(next++));
  }
  EXPECT_LE(total, kReplyBytes);
  if (c.cut) {
    EXPECT_EQ(left_out_line,
              std::to_string(c.lines - next) + " more lines left out: a reply holds at most 1 MB.");
    EXPECT_NE(out.find("Reply Cut Short : 1:100/9 - " + std::to_string(c.lines - next) +
                       " lines left out"),
              std::string::npos)
        << out;
    EXPECT_GT(total, kReplyBytes - 2 * kReplyMessageBytes) << "filled, not cut early";
  } else {
    EXPECT_EQ(next, c.lines);
    EXPECT_EQ(out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongReplyTest,
                         testing::Values(LongReply{"OneMessage", 700, 1, false},
                                         LongReply{"JustOverOneMessage", 800, 2, false},
                                         LongReply{"ThreeMessages", 2000, 3, false},
                                         LongReply{"CutAtTheBound", 100000, 32, true}),
                         [](const testing::TestParamInfo<LongReply>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
