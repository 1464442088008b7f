/*
 * Runs the robot's command handlers against real files in a temporary node directory and checks
 * what they leave behind: reply lines, bytes on disk, run state, and console or log text. A test
 * writes the area, password or uplink files it needs, calls a handler, then reads the files
 * afresh, so a change made only in memory is noticed. Reply lines pile up within a test, so loops
 * over cases clear them. The refusals and failed writes tested here still return success; only the
 * reply, console or log tells them from a change. The tag, mask and text tests need no files.
 */
#include "netmail/robot_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/fido_address.h"
#include "common/text.h"
#include "core/run_context.h"
#include "netmail/raid_area_list.h"
#include "platform/file_system.h"
#include "platform/syscalls.h"
#include "tests/support/run_test.h"
#include "tests/support/syscall_swap.h"
#include "tools/node_kit/temp_node.h"

namespace {

const FidoAddress kRequester = ParseAddress("1:100/5");
const FidoAddress kOther = ParseAddress("1:100/6");

// The name column that begins a result line, for names of up to 20 characters: "FOO" is followed
// by 17 dots.
std::string Dots(const std::string& name) { return PadRight(name, '.', 20); }

// Slots are counted from 1 here, as in the test names and tables, so slot 4 is Downlinks[3]. Slot
// 0 must not be passed: the index would wrap round to a huge number.
AreaRecord AreaWith(const std::string& name, std::vector<std::pair<int, FidoAddress>> slots,
                    bool allow_list = false) {
  AreaRecord a = MakeArea(name, 1);
  for (auto [slot, address] : slots) a.Downlinks[size_t(slot - 1)] = address;
  a.AllowList = allow_list;
  return a;
}

// Fills the slots with 2:200/1, 2:200/2 and so on, none of which equals a test node of zone 1. A
// free_slot of 0 leaves the area full; any other value empties that one slot, counted from 1, by
// storing the all-zero address.
AreaRecord FullArea(const std::string& name, int free_slot = 0) {
  AreaRecord a = MakeArea(name, 1);
  for (size_t i = 0; i < kDownlinkSlots; ++i)
    a.Downlinks[i] = FidoAddress{2, 200, uint16_t(i + 1), 0};
  if (free_slot) a.Downlinks[size_t(free_slot - 1)] = FidoAddress{};
  return a;
}

class RobotCommands : public RunTest {
 protected:
  void SetUp() override { request.reply.RequesterAddress = kRequester; }

  // The area count in the run state has to go with the file, so both are set here. A test that
  // wrote TICAREAS.DAT alone would leave the count of its previous contents.
  void WriteAreas(const std::vector<AreaRecord>& areas) {
    WriteAreaFile(tmp.Sub("TICAREAS.DAT"), areas);
    ctx.state.area_count = uint16_t(areas.size());
  }
  // Decodes what is stored now rather than what a handler holds in memory. The loop stops before a
  // partial record at the end, so a torn tail does not show in the result; tests that care compare
  // the raw bytes.
  std::vector<AreaRecord> AreasOnDisk() {
    std::string bytes = ReadFileBytes(tmp.Sub("TICAREAS.DAT"));
    std::vector<AreaRecord> areas;
    for (size_t off = 0; off + kAreaRecordSize <= bytes.size(); off += kAreaRecordSize)
      areas.push_back(
          DecodeAreaRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + off, kAreaRecordSize));
    return areas;
  }
  // Makes 1:1/1 the only uplink and gives it this list. The record names the list without a
  // directory, so it is found through the current directory that in_node sets. A second call in
  // one test replaces the list.
  void WriteUplinkList(const std::string& list_text) {
    WriteFileBytes(tmp.Sub("UPLINK.NA"), list_text);
    UplinkRecord up;
    up.Address = ParseAddress("1:1/1");
    up.AreaListFile = "UPLINK.NA";
    WriteFileBytes(tmp.Sub("TICLINK.DAT"), AsBytes(EncodeUplinkRecord(up)));
  }
  const std::vector<std::string>& Lines() const { return request.reply.Lines.lines; }

  // The data files go by bare names such as TICNODES.DAT, so the node directory must be the
  // current one while a test runs. As a member of the derived class this is undone before the base
  // class is torn down.
  ScopedCurrentDirectory in_node{tmp.path()};
  RobotRequest request;
};

// The 26-letter name loses everything after T, its 20th letter, so the result text begins in the
// same column for every name.
TEST(RobotText, ResultLinesFillTheNameWithDotsTo20) {
  EXPECT_EQ(ResultLine("FOO", "Area Added!"), "FOO.................Area Added!");
  EXPECT_EQ(ResultLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Area Added!"),
            "ABCDEFGHIJKLMNOPQRSTArea Added!");
  EXPECT_EQ(NormalAreaName("  SomeEcho  "), "SOMEECHO");
}

TEST_F(RobotCommands, ConnectAnswersByTheSlotsOfTheArea) {
  struct Case {
    const char* what;
    AreaRecord area;
    const char* request;
    std::vector<std::string> reply;
    int slot_of_requester;  // 0: not in the stored record
  };
  // The rows fix which slot is taken: the first free one, so with slot 1 in use the requester gets
  // 2, and in a full area with one gap it gets 30. A requester already present keeps its slots and
  // gets one line for each, even when free slots come before it.
  const Case cases[] = {
      {"free slot", AreaWith("FOO", {{1, kOther}}), "FOO", {Dots("FOO") + "Area Added!"}, 2},
      {"lower case, blanks", AreaWith("FOO", {}), "  foo ", {Dots("FOO") + "Area Added!"}, 1},
      {"already there",
       AreaWith("FOO", {{4, kRequester}}),
       "FOO",
       {Dots("FOO") + "Area Already Connected!"},
       4},
      {"there twice",
       AreaWith("FOO", {{2, kRequester}, {9, kRequester}}),
       "FOO",
       {Dots("FOO") + "Area Already Connected!", Dots("FOO") + "Area Already Connected!"},
       2},
      {"only the 30th free", FullArea("FOO", 30), "FOO", {Dots("FOO") + "Area Added!"}, 30},
      {"no room", FullArea("FOO"), "FOO", {Dots("FOO") + "No Room to Add Downlink!"}, 0},
      {"unknown", AreaWith("FOO", {}), "BAR", {Dots("BAR") + "Request Not Found!"}, 0},
      // A point is part of the node: 1:100/5.1 is not 1:100/5.
      {"point differs",
       AreaWith("FOO", {{1, ParseAddress("1:100/5.1")}}),
       "FOO",
       {Dots("FOO") + "Area Added!"},
       2},
  };
  for (const Case& c : cases) {
    // The area under test is the second record, so a handler that wrote its change to the wrong
    // place in the file would leave AreasOnDisk()[1] without it.
    WriteAreas({MakeArea("OTHER"), c.area});
    request.reply.Lines.lines.clear();
    EXPECT_TRUE(ConnectNode(ctx, request, c.request));
    EXPECT_EQ(Lines(), c.reply) << c.what;
    AreaRecord stored = AreasOnDisk()[1];
    // Looks for the first slot that holds the requester; 0 remains when there is none. In the
    // "there twice" row, slots 2 and 9 match and 2 is kept.
    int slot = 0;
    for (size_t i = 0; i < kDownlinkSlots; ++i)
      if (SameNode(stored.Downlinks[i], kRequester) && !slot) slot = int(i + 1);
    EXPECT_EQ(slot, c.slot_of_requester) << c.what;
  }
  // The console text is not cleared between the cases, so this only searches for the line, which
  // shows the name in its normal form.
  EXPECT_NE(out.find("Finding : FOO\n"), std::string::npos);
}

// The escape and bell bytes come out as dots, and the rest is upper-cased as an area name. The
// area file is empty, so the "Finding" line is the whole console output and can be compared
// exactly.
TEST_F(RobotCommands, ControlBytesOfANameNeverReachTheConsole) {
  WriteAreas({});
  EXPECT_TRUE(ConnectNode(ctx, request, "EVIL\x1b]0;owned\x07"));
  EXPECT_EQ(out, "Finding : EVIL.]0;OWNED.\n");
}

// The search must not stop at the first FOO: the third record is reached too and answers for
// itself, with BAR between them left out of the reply.
TEST_F(RobotCommands, EveryAreaOfTheNameIsConnected) {
  WriteAreas({AreaWith("FOO", {}), MakeArea("BAR"), AreaWith("FOO", {{1, kRequester}})});
  EXPECT_TRUE(ConnectNode(ctx, request, "FOO"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("FOO") + "Area Added!",
                                               Dots("FOO") + "Area Already Connected!"}));
  EXPECT_TRUE(SameNode(AreasOnDisk()[0].Downlinks[0], kRequester));
}

// The second call can only answer "Already Connected" if it sees the record the first one stored.
// A handler working from an older copy would add the requester again in slot 2.
TEST_F(RobotCommands, ConnectingTwiceInOneRequestFindsTheFirstChange) {
  WriteAreas({AreaWith("FOO", {})});
  EXPECT_TRUE(ConnectNode(ctx, request, "FOO"));
  EXPECT_TRUE(ConnectNode(ctx, request, "FOO"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("FOO") + "Area Added!",
                                               Dots("FOO") + "Area Already Connected!"}));
}

// A requester without a zone used to equal every free slot: "Area Already
// Connected!" and "Area Disconnected." once per free slot.
TEST_F(RobotCommands, ZoneZeroRequesterIsRefusedWithOneLineAndChangesNothing) {
  // An address written without a zone has zone 0, the same as a free slot.
  request.reply.RequesterAddress = ParseAddress("100/5");
  AreaRecord area = FullArea("FOO");
  // Slots 5 and 20 become free, so a comparison that let zone 0 through would find two matches
  // here instead of none.
  area.Downlinks[4] = FidoAddress{};
  area.Downlinks[19] = FidoAddress{};
  WriteAreas({area});
  EXPECT_TRUE(ConnectNode(ctx, request, "FOO"));
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "FOO"));
  EXPECT_TRUE(QueryAreas(ctx.io, ctx.state, request));
  // Connect and disconnect give one refusal line each, whatever the number of free slots. The
  // query still prints its four heading lines, with no area below them.
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("FOO") + "Not a Node Address!",
                                               Dots("FOO") + "Not a Node Address!", "",
                                               "Query Compliance", "---------------", ""}));
  std::vector<AreaRecord> stored = AreasOnDisk();
  EXPECT_EQ(AsBytes(EncodeAreaRecord(stored[0])), AsBytes(EncodeAreaRecord(area)));
}

TEST_F(RobotCommands, DisconnectClearsEverySlotOfTheRequester) {
  // FOO holds the requester in slots 3 and 7 with another node between them, so the loop has to go
  // on after its first hit and must leave slot 5 alone. The reply has one line per cleared slot.
  WriteAreas({AreaWith("FOO", {{3, kRequester}, {5, kOther}, {7, kRequester}}),
              AreaWith("BAR", {{1, kOther}})});
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "foo"));
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "BAR"));
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "NONE"));
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                Dots("FOO") + "Area Disconnected.", Dots("FOO") + "Area Disconnected.",
                Dots("BAR") + "Area Never Connected.", Dots("NONE") + "Request Not Found!"}));
  std::vector<AreaRecord> stored = AreasOnDisk();
  // Zone 0 marks a slot as free; indexes 2 and 6 are slots 3 and 7.
  EXPECT_EQ(stored[0].Downlinks[2].zone, 0);
  EXPECT_EQ(stored[0].Downlinks[6].zone, 0);
  EXPECT_TRUE(SameNode(stored[0].Downlinks[4], kOther));
}

TEST_F(RobotCommands, AnAreaOnlyAnUplinkCarriesIsCreatedThenConnected) {
  AreaRecord first = AreaWith("FOO", {{1, kOther}});
  WriteAreas({first});
  // The list holds a remark, a tag too long for its column and the wanted tag, so the first two
  // lines must be passed over without ending the search.
  WriteUplinkList("; uplink areas\r\nSOMEECHOLONG Too long a tag\r\nNEWECHO  New echo\r\n");
  // Connecting takes two requests: the first only creates the area record and says it was
  // forwarded, with no downlink in it. The second finds that record in the area file and puts the
  // requester in slot 1.
  EXPECT_TRUE(ConnectNode(ctx, request, "newecho"));
  EXPECT_TRUE(ConnectNode(ctx, request, "NEWECHO"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("NEWECHO") + "Area Forwarded to Uplink",
                                               Dots("NEWECHO") + "Area Added!"}));
  // The count in the run state must grow with the file, from 1 to 2, and the new record goes after
  // the existing one, whose bytes stay as they were.
  EXPECT_EQ(ctx.state.area_count, 2);
  std::vector<AreaRecord> stored = AreasOnDisk();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(AsBytes(EncodeAreaRecord(stored[0])), AsBytes(EncodeAreaRecord(first)));
  // The new record is all zero but its name and, after the second +, its
  // first downlink.
  AreaRecord expected;
  expected.AreaName = "NEWECHO";
  expected.Downlinks[0] = kRequester;
  EXPECT_EQ(AsBytes(EncodeAreaRecord(stored[1])), AsBytes(EncodeAreaRecord(expected)));
}

// With no uplink to carry the area nothing may be created, so the area file stays empty.
TEST_F(RobotCommands, NoUplinkFileMeansNotFound) {
  WriteAreas({});
  EXPECT_TRUE(ConnectNode(ctx, request, "NEWECHO"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("NEWECHO") + "Request Not Found!"}));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICAREAS.DAT")), "");
}

TEST(RaidList, TheTagIsTheFirstEightColumns) {
  const std::pair<const char*, bool> cases[] = {
      {"NEWECHO  New echo", true}, {"newecho", true},        {"NEWECHO ", true}, {" NEWECHO", true},
      {"NEWECHOS", false},         {"NEWECHOX desc", false}, {"", false},        {"NEWE", false},
  };
  // Only the first eight columns count, with blanks round the tag dropped and case ignored: "
  // NEWECHO" fills them and matches, while "NEWECHOS" is a different eight-character tag and
  // "NEWE" is only a part of the name.
  for (auto [line, match] : cases) EXPECT_EQ(RaidLineNamesArea(line, "NEWECHO"), match) << line;
  // A tag that runs past column 8 never matches, not even its first 8.
  EXPECT_TRUE(RaidLineNamesArea("ABCDEFGH desc", "ABCDEFGH"));
  EXPECT_FALSE(RaidLineNamesArea("ABCDEFGHI desc", "ABCDEFGH"));
  EXPECT_FALSE(RaidLineNamesArea("ABCDEFGHI desc", "ABCDEFGHI"));
}

TEST_F(RobotCommands, BinaryUplinkListsAreJustUnmatchedLines) {
  std::string junk;
  // Because 37 is odd, every 256 steps pass through each byte value once, so the junk holds zeros,
  // CR and LF as well as high bytes. At 20000 bytes it is longer than several 4096-byte blocks of
  // TextLineReader.
  for (int i = 0; i < 20000; ++i) {
    char c = char((i * 37) % 256);
    junk.push_back(c == '\x1a' ? '\0' : c);  // Ctrl-Z would end the text
  }
  WriteUplinkList(junk);
  EXPECT_FALSE(UplinkCarriesArea("NEWECHO"));
  // A name on a line of its own is still found after the junk, but not once a Ctrl-Z stands before
  // it, since that byte ends the text.
  WriteUplinkList(junk + "\nNEWECHO\n");
  EXPECT_TRUE(UplinkCarriesArea("NEWECHO"));
  WriteUplinkList(junk + "\x1a\nNEWECHO\n");
  EXPECT_FALSE(UplinkCarriesArea("NEWECHO"));
}

TEST_F(RobotCommands, PercentKeywordsAreSearchedInUpperCaseOnly) {
  WriteAreas({AreaWith("FOO", {{1, kRequester}}, true), AreaWith("HIDDEN", {}, false)});
  EXPECT_TRUE(HandleCommandLine(ctx, request, "%help %list"));
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(request.reply.HelpRequested);

  // One "%" is enough for the whole line: LIST is found although it has no "%" of its own. HIDDEN
  // is left out because its AllowList is false.
  EXPECT_TRUE(HandleCommandLine(ctx, request, "%HELP and LIST"));
  EXPECT_TRUE(request.reply.HelpRequested);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"", "List Compliance", "---------------", "", "   FOO"}));
  request.reply.Lines.lines.clear();
  EXPECT_TRUE(HandleCommandLine(ctx, request, "%QUERY"));
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"", "Query Compliance", "---------------", "", "   FOO"}));
  request.reply.Lines.lines.clear();
  // A tear line asks to remove the area "--"; other lines do nothing.
  EXPECT_TRUE(HandleCommandLine(ctx, request, "---"));
  EXPECT_TRUE(HandleCommandLine(ctx, request, ""));
  // A "+" counts only as the first character of the line, so FOO is not touched although it
  // exists.
  EXPECT_TRUE(HandleCommandLine(ctx, request, "Hello +FOO"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("--") + "Request Not Found!"}));
}

TEST_F(RobotCommands, QueryListsEachConnectedSlot) {
  WriteAreas({AreaWith("FOO", {{1, kRequester}, {2, kRequester}}), AreaWith("BAR", {{1, kOther}})});
  EXPECT_TRUE(QueryAreas(ctx.io, ctx.state, request));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Query Compliance", "---------------", "",
                                               "   FOO", "   FOO"}));
}

TEST_F(RobotCommands, PasswordsCompareWithoutCaseAndNeverEmpty) {
  // The requester is the second node, so the search has to match the address as well as the
  // password: "OTHER" is a valid password, but of 1:100/6, and fails for 1:100/5.
  ctx.state.nodes = {MakeNode("1:100/6", "OTHER"), MakeNode("1:100/5", "Secret"),
                     MakeNode("1:100/7", "")};
  EXPECT_TRUE(CheckPassword(ctx.state, request, "SECRET"));
  EXPECT_TRUE(CheckPassword(ctx.state, request, "secret"));
  EXPECT_FALSE(CheckPassword(ctx.state, request, "OTHER"));
  // Blanks are part of the comparison; the given password is not trimmed first.
  EXPECT_FALSE(CheckPassword(ctx.state, request, " secret"));
  request.reply.RequesterAddress = ParseAddress("1:100/7");
  // The stored and the given password are both empty and so equal, yet the check must refuse.
  EXPECT_FALSE(CheckPassword(ctx.state, request, ""));
  request.reply.RequesterAddress = ParseAddress("1:100/9");
  EXPECT_FALSE(CheckPassword(ctx.state, request, "SECRET"));
}

TEST_F(RobotCommands, PwdSetsTheNewPasswordInTicpassInMemoryAndInTicnodes) {
  WriteAreas({});
  ctx.state.nodes = {MakeNode("1:100/6", "OTHER"), MakeNode("1:100/5", "SecretAndLong")};
  std::string ticpass =
      AsBytes(EncodeNodeRecord(ctx.state.nodes[0])) + AsBytes(EncodeNodeRecord(ctx.state.nodes[1]));
  WriteFileBytes(tmp.Sub("TICPASS.DAT"), ticpass);
  // The old password has to match before a new one is accepted, and case does not matter in that
  // match.
  request.password = "secretandlong";
  request.asked_by = "netmail request";
  // The reply repeats the rest of the line with its blanks, while the stored password is trimmed
  // to "NewPass".
  EXPECT_TRUE(HandleCommandLine(ctx, request, "%PWD  NewPass "));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "Your new password is set to:   NewPass ", ""}));
  EXPECT_EQ(ctx.state.nodes[1].Password, "NewPass");
  // No tail of the old password stays in the field's unused bytes.
  NodeRecord expected = MakeNode("1:100/5", "NewPass");
  std::string changed =
      AsBytes(EncodeNodeRecord(ctx.state.nodes[0])) + AsBytes(EncodeNodeRecord(expected));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICNODES.DAT")), changed);
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICPASS.DAT")), changed);
  // TICPASS.DAT is replaced through a temporary file; the listing shows that none stays behind.
  EXPECT_EQ(ListDir(tmp.path()),
            (std::vector<std::string>{"TICAREAS.DAT", "TICNODES.DAT", "TICPASS.DAT"}));
  EXPECT_TRUE(CheckPassword(ctx.state, request, "NEWPASS"));
  EXPECT_FALSE(CheckPassword(ctx.state, request, "SECRETANDLONG"));
  EXPECT_EQ(out, "Password Changed: 1:100/5, by netmail request\n");  // never the password
}

TEST_F(RobotCommands, PwdThatCannotBeStoredInTicpassChangesNothing) {
  WriteAreas({});
  const NodeRecord node = MakeNode("1:100/5", "Secret");
  const std::string record = AsBytes(EncodeNodeRecord(node));
  struct Case {
    const char* what;
    std::string ticpass;  // "" : no file
    const char* line;
    // Rows that leave this out ask for a valid new password, so their refusal can only come from
    // the state of TICPASS.DAT. The first row gives blanks alone, which trim to nothing.
    std::string rest_of_line = " NewPass";
  } cases[] = {
      {"empty new password", record, "Password Kept   : 1:100/5 - the new password is empty",
       "   "},
      {"no TICPASS.DAT", "",
       "Password Kept   : 1:100/5 - TICPASS.DAT cannot be read: File not found"},
      {"torn last record", record + "xx",
       "Password Kept   : 1:100/5 - TICPASS.DAT ends in a partial record"},
      {"changed since the start", AsBytes(EncodeNodeRecord(MakeNode("1:100/5", "Edited"))),
       "Password Kept   : 1:100/5 - its record in TICPASS.DAT is no longer the one the run "
       "began with"},
  };
  for (const Case& c : cases) {
    ::unlink(tmp.Sub("TICPASS.DAT").c_str());
    // The file of the previous case was removed just before, so an empty ticpass really means that
    // there is no file.
    if (!c.ticpass.empty()) WriteFileBytes(tmp.Sub("TICPASS.DAT"), c.ticpass);
    ctx.state.nodes = {node};
    request.password = "SECRET";
    request.reply.Lines.lines.clear();
    out.clear();
    EXPECT_TRUE(ChangePassword(ctx.io, ctx.state, request, c.rest_of_line));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "", "Your password is not changed; the old one stays.", ""}))
        << c.what;
    EXPECT_EQ(out, std::string(c.line) + "\n") << c.what;
    EXPECT_EQ(ctx.state.nodes[0].Password, "Secret") << c.what;
    // TICNODES.DAT is written in each refused case too, with the old record, while TICPASS.DAT
    // keeps its bytes, including the torn tail and the edited password.
    EXPECT_EQ(ReadFileBytes(tmp.Sub("TICNODES.DAT")), record) << c.what;
    if (!c.ticpass.empty()) {
      EXPECT_EQ(ReadFileBytes(tmp.Sub("TICPASS.DAT")), c.ticpass) << c.what;
    }
  }
}

TEST_F(RobotCommands, AFailedRenameOfTicpassKeepsTheOldPassword) {
  WriteAreas({});
  ctx.state.nodes = {MakeNode("1:100/5", "Secret")};
  const std::string ticpass = AsBytes(EncodeNodeRecord(ctx.state.nodes[0]));
  WriteFileBytes(tmp.Sub("TICPASS.DAT"), ticpass);
  request.password = "SECRET";
  SysCallSwap swap;
  // Fails only the rename onto TICPASS.DAT and passes the others through, so TICNODES.DAT can
  // still be written by whatever way it takes.
  swap->rename = [](const char* from, const char* to) -> int {
    if (std::string(to).ends_with("TICPASS.DAT")) {
      errno = EIO;
      return -1;
    }
    return RealSysCalls().rename(from, to);
  };
  EXPECT_TRUE(ChangePassword(ctx.io, ctx.state, request, " NewPass"));
  // The real calls are put back before the checks read the files and list the directory.
  swap.Restore();
  EXPECT_EQ(out, "Password Kept   : 1:100/5 - TICPASS.DAT cannot be written: Disk Write Error\n");
  EXPECT_EQ(ctx.state.nodes[0].Password, "Secret");
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICPASS.DAT")), ticpass);
  // A failed rename must also clear away the temporary file, or it would show up here as a fourth
  // name.
  EXPECT_EQ(ListDir(tmp.path()),
            (std::vector<std::string>{"TICAREAS.DAT", "TICNODES.DAT", "TICPASS.DAT"}));
}

TEST_F(RobotCommands, PwdWithTheWrongPasswordChangesNothingButStillWritesTicnodes) {
  ctx.state.nodes = {MakeNode("1:100/5", "Secret")};
  request.password = "guess";
  EXPECT_TRUE(ChangePassword(ctx.io, ctx.state, request, " Mine"));
  // A wrong password gets no reply at all, unlike the refusals above, which say that the old one
  // stays.
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(ctx.state.nodes[0].Password, "Secret");
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICNODES.DAT")), AsBytes(EncodeNodeRecord(ctx.state.nodes[0])));
}

}  // namespace

namespace {

TEST_F(RobotCommands, EveryChangeToTheAreaFileIsLoggedWithWhoAsked) {
  // The log must be both open and enabled for its lines to reach the file.
  ASSERT_TRUE(ctx.io.log.Open(tmp.Sub("FERRO.LOG"), dos::OpenMode::kCreate).ok());
  ctx.io.log_enabled = true;
  WriteAreas({AreaWith("FOO", {}), AreaWith("BAR", {{1, kRequester}, {2, kRequester}}),
              AreaWith("BAZ", {{1, kRequester}})});
  WriteUplinkList("NEWECHO  New echo\r\n");
  request.asked_by = "ALLFIX ADD";
  EXPECT_TRUE(ConnectNode(ctx, request, "FOO"));
  EXPECT_TRUE(ConnectNode(ctx, request, "BAZ"));      // already connected: no change
  EXPECT_TRUE(ConnectNode(ctx, request, "NEWECHO"));  // created from the uplink's list
  request.asked_by = "netmail request";
  // The log has one line per stored record, while the reply has one per slot: BAR gives up two
  // slots and is logged once. NONE changes nothing and leaves no line.
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "BAR"));  // two slots, one record stored
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "NONE"));
  // Has to come after the successful changes, since no area record can be stored from here on. BAZ
  // still holds the requester, so the disconnect gets as far as the write and its failure is
  // logged.
  ASSERT_EQ(chmod(tmp.Sub("TICAREAS.DAT").c_str(), 0444), 0);
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "BAZ"));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("FERRO.LOG")),
            "Connected       : FOO - 1:100/5, by ALLFIX ADD\r\n"
            "Area Created    : NEWECHO - an uplink carries it; for 1:100/5, by ALLFIX ADD\r\n"
            "Disconnected    : BAR - 1:100/5, by netmail request\r\n"
            "Area Not Changed: BAZ - 1:100/5, by netmail request (TICAREAS.DAT could not be "
            "written)\r\n");
}

TEST_F(RobotCommands, ARecordThatCannotBeStoredIsNotReportedAsAdded) {
  WriteAreas({AreaWith("FOO", {}), AreaWith("BAR", {{1, kRequester}})});
  ASSERT_EQ(chmod(tmp.Sub("TICAREAS.DAT").c_str(), 0444), 0);
  std::string before = ReadFileBytes(tmp.Sub("TICAREAS.DAT"));
  // Both handlers find work to do, fail to store it and still return success, so the run goes on.
  // The reply must then name the disk error instead of claiming a change.
  EXPECT_TRUE(ConnectNode(ctx, request, "FOO"));
  EXPECT_TRUE(DisconnectNode(ctx.io, ctx.state, request, "BAR"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Dots("FOO") + "Area Not Changed (Disk Error)",
                                               Dots("BAR") + "Area Not Changed (Disk Error)"}));
  EXPECT_EQ(ReadFileBytes(tmp.Sub("TICAREAS.DAT")), before);
}

}  // namespace

// A tag from another node becomes an area record, so never a path.
TEST(RobotTags, OnlyPlainNamesAreSafe) {
  // The length limit is tested on both sides: 30 characters pass and 31, at the end of the test,
  // fail. A dot inside a name is allowed, but "." and ".." are refused.
  const std::vector<std::string> good = {"FDNTEST", "FDN-NEWS", "A.B", std::string(30, 'X')};
  for (const std::string& tag : good) EXPECT_TRUE(IsSafeAreaTag(tag)) << tag;
  for (const char* bad :
       {"", "..", ".", "../ETC", "A/B", "A\\B", "C:X", "NEW*", "NE?", "A B", "A\x01", "\"Q\""})
    EXPECT_FALSE(IsSafeAreaTag(bad)) << bad;
  EXPECT_FALSE(IsSafeAreaTag(std::string(31, 'X')));
}

TEST(RobotTags, MasksMatchWithoutCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  // A mask must cover the whole name: "FDN?" fails on FDNTEST because "?" takes one character and
  // four remain. A "*" may also stand for nothing or be followed by more text, so "*T*S*" has to
  // try where each run ends.
  for (const Case& c :
       {Case{"FDN*", "FDNTEST", true}, Case{"fdn*", "FDNTEST", true}, Case{"*", "ANY", true},
        Case{"F?N*", "FDNX", true}, Case{"*TEST", "FDNTEST", true}, Case{"*T*S*", "FDNTEST", true},
        Case{"FDN?", "FDNTEST", false}, Case{"X*", "FDNTEST", false}, Case{"*Z", "FDNTEST", false},
        Case{"FDNTEST", "FDNTEST", true}})
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}
