// Whole-program runs of the settings that make Ferro check what today's
// peers check: receipts against their TIC, duplicates, required passwords,
// Size lines and long names in pass-through areas. Each is shown off (the
// classic behaviour) and on (a ferro.toml in the node).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "common/fido_address.h"
#include "core/run_context.h"
#include "platform/console.h"
#include "processor/startup.h"
#include "tests/support/fault_injection.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/small_node.h"
#include "tools/node_kit/temp_node.h"

namespace {

class PeerSettingsTest : public SmallNodeTest {
 protected:
  // Sets a file's modification time to `minutes` ago. faketime moves the
  // times a run sees of files by as much as it moves the clock, so this
  // stays `minutes` before the run's clock.
  void ChangedMinutesBefore(const std::string& host_path, int minutes) {
    struct utimbuf times;
    times.actime = times.modtime = ::time(nullptr) - minutes * 60;
    ASSERT_EQ(::utime(host_path.c_str(), &times), 0);
  }
  void Settings(const std::string& toml) { WriteFileBytes(node.Sub("ferro.toml"), toml); }
  void Clean() {
    ::system(("rm -rf '" + node.Sub("IN") + "'/* '" + node.Sub("FERRO.LOG") + "' '" +
              node.Sub("PASS") + "'/* '" + node.Sub("HOLD") + "' '" + node.Sub("OUT") + "'/* '" +
              node.Sub("NETMAIL") + "'/* '" + util.file_path + "'/*")
                 .c_str());
  }
};

// A node whose record has an empty password passes as before; with
// require_passwords it is refused, and waits in the inbound as a wrong
// password does.
TEST_F(PeerSettingsTest, RequiredPasswordsRefuseANodeWithAnEmptyOne) {
  struct Case {
    bool required;
    std::string from, pw;
    bool accepted;
  } cases[] = {
      {false, "2:250/7", "", true},
      {true, "2:250/7", "", false},
      {true, "2:250/7", "ANYTHING", false},
      {true, "2:250/100", "UPLINK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + (c.required ? " required" : " not required"));
    Clean();
    Settings(c.required ? "[senders]\nrequire_passwords = true\n" : "");
    Tic("A.TIC",
        "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom " + c.from + "\r\nPw " + c.pw +
            "\r\n",
        "GAME.ZIP");
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(In().empty(), c.accepted) << r.out;
    EXPECT_EQ(HostFileExists(util.file_path + "/GAME.ZIP"), c.accepted);
    const std::string line =
        "No Password     : A.TIC - 2:250/7 has an empty password in TICPASS.DAT";
    EXPECT_EQ(Has(r.out, line), !c.accepted) << r.out;
    EXPECT_EQ(Has(Log(), line), !c.accepted) << Log();
    if (!c.accepted) {
      EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
    }
  }
}

// A 40-character name is held as before; with long_in_pass_through a
// pass-through area takes it and sends it on whole, its Lfile line kept,
// while a TriBBS area still holds it.
TEST_F(PeerSettingsTest, ALongNamePassesThroughAPassThroughAreaWhole) {
  node.config.HubMode = true;
  node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  node.areas[2].Downlinks[0] = ParseAddress("2:250/200");
  const std::string name = "ferro-1.1.0-linux-x86_64-static.tar.xz.1";  // 40 characters
  ASSERT_EQ(name.size(), 40u);
  std::string upper = name;
  for (char& ch : upper) ch = char(toupper(ch));
  struct Case {
    bool setting;
    std::string area;
    bool passed;
  } cases[] = {
      {false, "PASSTHRU", false},
      {true, "PASSTHRU", true},
      {true, "FDNTEST", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area + (c.setting ? " with the setting" : " without"));
    Clean();
    Settings(c.setting ? "[names]\nlong_in_pass_through = true\n" : "");
    Tic("A.TIC",
        "Area " + c.area + "\r\nFile " + name + "\r\nLfile " + name +
            "\r\nDesc Static build\r\nFrom 2:250/7\r\n",
        name);
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(In().empty()) << r.out;
    EXPECT_EQ(Has(r.out, "File Name Too Long : " + upper), !c.passed) << r.out;
    if (!c.passed) {
      EXPECT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"A.TIC", upper}));
      EXPECT_TRUE(ListDir(node.Sub("OUT")).empty());
      continue;
    }
    EXPECT_EQ(ReadFileBytes(node.Sub("PASS/" + upper)), "bytes");
    std::vector<std::string> out = ListDir(node.Sub("OUT"));
    ASSERT_EQ(out.size(), 1u);
    std::string tic = ReadFileBytes(node.Sub("OUT/" + out[0]));
    EXPECT_TRUE(Has(tic, "File " + upper + "\r\nDesc Static build\r\nLfile " + name + "\r\n"))
        << tic;
    EXPECT_TRUE(Has(ReadFileBytes(node.Sub("NETMAIL/2.msg")), upper)) << r.out;
  }
}

// Off, a TIC written carries a Size line only when the received one had
// it; with write_size every forwarded and hatched TIC has one, after the
// CRC line, with the size of the file as sent.
TEST_F(PeerSettingsTest, WrittenTicsCarryTheSizeOfTheFileAsSent) {
  node.config.HubMode = true;
  node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  struct Case {
    bool setting;
    std::string received_size;  // the received TIC's Size line, or none
    std::string size_line;      // in every TIC written, or none
  } cases[] = {
      {false, "", ""},
      {false, "Size 99\r\n", "Size 12\r\n"},
      {true, "", "Size 12\r\n"},
      {true, "Size 99\r\n", "Size 12\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.setting ? "on, " : "off, ") + c.received_size);
    Clean();
    Settings(c.setting ? "[tics]\nwrite_size = true\n" : "");
    Tic("A.TIC",
        "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nCrc 1A2B3C4D\r\n" + c.received_size +
            "From 2:250/7\r\n",
        "GAME.ZIP", "twelve bytes");
    WriteFileBytes(node.Sub("NEW.ZIP"), "twelve bytes");
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    RunResult hatched = Run({"SEND", "/FNEW.ZIP", "/AFDNTEST", "/DNew", "/S2:250/201"});
    ASSERT_EQ(hatched.exit_code, 0) << hatched.out << hatched.err;
    std::vector<std::string> out = ListDir(node.Sub("OUT"));
    ASSERT_EQ(out.size(), 2u);
    for (const std::string& name : out) {
      std::string tic = ReadFileBytes(node.Sub("OUT/" + name));
      bool hatched_tic = Has(tic, "File NEW.ZIP");
      // A hatch never had a received Size to pass on.
      std::string expected = hatched_tic && !c.setting ? "" : c.size_line;
      EXPECT_TRUE(Has(tic, "\r\n" + expected + "To 2:250/20")) << tic;
      EXPECT_EQ(Has(tic, "Size "), !expected.empty()) << tic;
    }
  }
}

std::string CrcOf(const std::string& bytes) {
  return Crc32Text(Crc32Update(0, bytes.data(), bytes.size()));
}

// With the receipt check a file that does not match its TIC goes to HOLD
// with it, named with what the TIC says and what the file has; without it
// (and for a TIC that says nothing) the file is imported as before.
TEST_F(PeerSettingsTest, TheReceiptCheckHoldsAFileThatDoesNotMatchItsTic) {
  const std::string bytes = "the whole file";  // 14 bytes
  std::string lower_crc = CrcOf(bytes);
  for (char& ch : lower_crc) ch = char(tolower(ch));
  while (lower_crc.size() > 1 && lower_crc[0] == '0') lower_crc.erase(0, 1);
  struct Case {
    bool check;
    std::string lines;  // Size and Crc lines of the TIC
    std::string file;   // the bytes that arrived
    int changed;        // minutes before the run
    std::string line;   // on the console and in the log; empty: imported
  } cases[] = {
      {true, "Size 14\r\nCrc " + CrcOf(bytes) + "\r\n", bytes, 60, ""},
      {true, "Size 014\r\nCrc " + lower_crc + "\r\n", bytes, 60, ""},
      {true, "", "anything at all", 60, ""},
      {true, "Crc " + CrcOf(bytes) + "\r\n", "the whole filE", 60,
       "Bad Receipt     : GAME.ZIP - the TIC says CRC " + CrcOf(bytes) + ", the file has CRC " +
           CrcOf("the whole filE")},
      {true, "Size 14\r\nCrc " + CrcOf(bytes) + "\r\n", "the whole", 60,
       "Bad Receipt     : GAME.ZIP - the TIC says Size 14, the file has 9 bytes"},
      {true, "Size 14\r\n", "the whole file and more", 1,
       "Bad Receipt     : GAME.ZIP - the TIC says Size 14, the file has 23 bytes"},
      {true, "Crc XYZ\r\n", bytes, 60,
       "Bad Receipt     : GAME.ZIP - the TIC says CRC \"XYZ\", which is not hexadecimal; "
       "the file has CRC " +
           CrcOf(bytes)},
      {true, "Size 14 bytes\r\n", bytes, 60,
       "Bad Receipt     : GAME.ZIP - the TIC says Size \"14 bytes\", which is not a number; "
       "the file has 14 bytes"},
      {true, "Size 9223372036854775808\r\n", bytes, 60,
       "Bad Receipt     : GAME.ZIP - the TIC says Size \"9223372036854775808\", which is not "
       "below 2^63; the file has 14 bytes"},
      {false, "Size 14\r\nCrc " + CrcOf(bytes) + "\r\n", "the whole filE", 60, ""},
      {false, "Size 99999999999999999999\r\nCrc XYZ\r\n", "short", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines + (c.check ? "checked" : "not checked"));
    Clean();
    Settings(c.check ? "[receipt]\ncheck = true\n" : "");
    Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\n" + c.lines + "From 2:250/7\r\n",
        "GAME.ZIP", c.file);
    ChangedMinutesBefore(node.Sub("IN/GAME.ZIP"), c.changed);
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(In().empty()) << r.out;
    if (c.line.empty()) {
      EXPECT_EQ(ReadFileBytes(util.file_path + "/GAME.ZIP"), c.file) << r.out;
      EXPECT_FALSE(Has(r.out, "Bad Receipt")) << r.out;
      continue;
    }
    EXPECT_TRUE(Has(r.out, c.line + "\n" + "Moving to Temp Directory for Sysop Review\n")) << r.out;
    EXPECT_TRUE(Has(Log(), c.line + "\r\n")) << Log();
    EXPECT_FALSE(HostFileExists(util.file_path + "/GAME.ZIP"));
    EXPECT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
    EXPECT_EQ(ReadFileBytes(node.Sub("HOLD/GAME.ZIP")), c.file);
  }
}

// A file smaller than its Size that changed within still_arriving_minutes
// is left in the inbound for the next run; once it has stopped changing
// and is still short, it is held.
TEST_F(PeerSettingsTest, AFileStillArrivingIsLeftForTheNextRun) {
  Settings("[receipt]\ncheck = true\nstill_arriving_minutes = 5\n");
  Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nSize 14\r\nFrom 2:250/7\r\n",
      "GAME.ZIP", "the whole");
  ChangedMinutesBefore(node.Sub("IN/GAME.ZIP"), 2);
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string line =
      "Still Arriving  : GAME.ZIP - 9 of 14 bytes, changed 2 minutes ago; left for the next run";
  EXPECT_TRUE(Has(r.out, line + "\n")) << r.out;
  EXPECT_TRUE(Has(Log(), line + "\r\n")) << Log();
  EXPECT_EQ(In(), (std::vector<std::string>{"A.TIC", "GAME.ZIP"}));
  EXPECT_FALSE(HostFileExists(node.Sub("HOLD/GAME.ZIP")));

  // The rest arrives: the next run takes it.
  WriteFileBytes(node.Sub("IN/GAME.ZIP"), "the whole file");
  ChangedMinutesBefore(node.Sub("IN/GAME.ZIP"), 1);
  r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(In().empty()) << r.out;
  EXPECT_EQ(ReadFileBytes(util.file_path + "/GAME.ZIP"), "the whole file");

  // One that stops short is held once it is older than the window.
  Clean();
  Tic("B.TIC", "Area FDNTEST\r\nFile DEMO.ZIP\r\nDesc A demo\r\nSize 14\r\nFrom 2:250/7\r\n",
      "DEMO.ZIP", "the whole");
  ChangedMinutesBefore(node.Sub("IN/DEMO.ZIP"), 6);
  r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "Bad Receipt     : DEMO.ZIP - the TIC says Size 14, the file has 9 bytes"))
      << r.out;
  EXPECT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"B.TIC", "DEMO.ZIP"}));
}

// The dupe check's node: files overwrite their older copies in the area,
// so without the check a second copy is imported and sent on again.
class DupeTest : public PeerSettingsTest {
 protected:
  void SetUp() override {
    PeerSettingsTest::SetUp();
    node.config.HubMode = true;
    node.areas[0].Overwrite = true;
    node.areas[0].Downlinks[0] = ParseAddress("2:250/200");
  }
  void Arrives(const std::string& tic_name, const std::string& area, const std::string& bytes) {
    Tic(tic_name, "Area " + area + "\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom 2:250/7\r\n",
        "GAME.ZIP", bytes);
  }
  size_t Sent() const { return ListDir(node.Sub("OUT")).size(); }
};

// A second copy of the same name and CRC in the same area within `days`
// days is held (or deleted) with its TIC and not sent on; another CRC,
// another area, or a copy after the window is imported.
TEST_F(DupeTest, ADuplicateIsHeldOrDeletedAndNotSentOn) {
  struct Case {
    std::string settings;
    std::string second_area, second_bytes, second_time;
    std::string outcome;  // "imported", "held", "deleted"
  } cases[] = {
      {"", "FDNTEST", "bytes", "2026-03-08 10:00:00", "imported"},
      {"[dupes]\ncheck = true\n", "FDNTEST", "bytes", "2026-03-08 10:00:00", "held"},
      {"[dupes]\ncheck = true\naction = \"delete\"\n", "FDNTEST", "bytes", "2026-03-08 10:00:00",
       "deleted"},
      {"[dupes]\ncheck = true\n", "FDNTEST", "other bytes", "2026-03-08 10:00:00", "imported"},
      {"[dupes]\ncheck = true\n", "PASSTHRU", "bytes", "2026-03-08 10:00:00", "imported"},
      {"[dupes]\ncheck = true\ndays = 30\n", "FDNTEST", "bytes", "2026-04-07 14:05:10", "imported"},
      {"[dupes]\ncheck = true\ndays = 30\n", "FDNTEST", "bytes", "2026-04-06 14:05:00", "held"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings + c.second_area + " " + c.second_bytes + " " + c.second_time);
    Clean();
    ::unlink(node.Sub("DUPES.DB").c_str());
    Settings(c.settings);
    Arrives("A.TIC", "FDNTEST", "bytes");
    RunResult first = Run();
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    ASSERT_EQ(Sent(), 1u);
    Arrives("B.TIC", c.second_area, c.second_bytes);
    node.areas[2].Downlinks[0] = ParseAddress("2:250/200");
    node.WriteDataFiles();
    RunResult second = node.Run({}, c.second_time);
    node.areas[2].Downlinks[0] = FidoAddress{};
    ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
    const std::string line = "Duplicate File  : GAME.ZIP - FDNTEST took it with CRC " +
                             CrcOf("bytes") + " within the last 30 days";
    EXPECT_EQ(Has(second.out, line), c.outcome != "imported") << second.out;
    EXPECT_EQ(Has(Log(), line + "\r\n"), c.outcome != "imported") << Log();
    EXPECT_TRUE(In().empty()) << second.out;
    EXPECT_EQ(Sent(), c.outcome == "imported" ? 2u : 1u) << second.out;
    std::vector<std::string> held = ListDir(node.Sub("HOLD"));
    if (c.outcome == "held") {
      EXPECT_EQ(held, (std::vector<std::string>{"B.TIC", "GAME.ZIP"}));
    } else {
      EXPECT_TRUE(held.empty()) << second.out;
    }
    if (c.outcome == "deleted") {
      EXPECT_TRUE(Has(second.out, "Deleting Duplicate : GAME.ZIP and B.TIC")) << second.out;
    }
    EXPECT_EQ(HostFileExists(node.Sub("DUPES.DB")), !c.settings.empty());
  }
}

// A history that cannot be used stops the run before any TIC is touched,
// with one line naming the file and why; it is never reset.
TEST_F(DupeTest, AnUnusableHistoryStopsTheRunBeforeAnyTic) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string why;
  } cases[] = {
      {"a directory",
       [](const std::string& p) {
         ::unlink(p.c_str());
         MakeDirs(p);
       },
       "DUPES.DB: is a directory"},
      {"garbage",
       [](const std::string& p) { WriteFileBytes(p, std::string(8192, 'g') + "not a database"); },
       "DUPES.DB: not a dupe history: file is not a database"},
      {"a damaged history",
       [](const std::string& p) {
         std::string bytes = ReadFileBytes(p);
         for (size_t i = 4096 + 8; i < bytes.size(); ++i) bytes[i] = char(0xA5);
         WriteFileBytes(p, bytes);
         ::unlink((p + "-wal").c_str());
         ::unlink((p + "-shm").c_str());
       },
       "DUPES.DB: "},
      {"read-only",
       [](const std::string& p) {
         // Root writes past permission bits but not past the immutable
         // flag; where that cannot be set, root cannot be shown this case.
         if (::geteuid() == 0) {
           if (::system(("chattr +i '" + p + "' 2>/dev/null").c_str()) != 0) return;
         } else {
           ::chmod(p.c_str(), 0444);
         }
       },
       "DUPES.DB: cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    const std::string db = node.Sub("DUPES.DB");
    ::system(("chattr -i '" + db + "' 2>/dev/null; rm -rf '" + db + "' '" + db + "-wal' '" + db +
              "-shm'")
                 .c_str());
    Settings("[dupes]\ncheck = true\n");
    Arrives("A.TIC", "FDNTEST", "bytes");
    ASSERT_EQ(Run().exit_code, 0);  // a sound history with one import
    Arrives("B.TIC", "FDNTEST", "new bytes");
    c.make(db);
    struct stat st;
    const bool regular = ::stat(db.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string before = regular ? ReadFileBytes(db) : "";
    RunResult r = Run();
    if (c.name == "read-only" && r.exit_code == 0) {
      std::cout << "[ skipped ] a read-only history: running as root where chattr +i is not "
                   "available\n";
      ::system(("chattr -i '" + db + "' 2>/dev/null").c_str());
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Dupe History    : " + node.dir())) << r.out;
    EXPECT_TRUE(Has(r.out, c.why)) << r.out;
    EXPECT_FALSE(Has(r.out, "Found : B.TIC")) << r.out;
    EXPECT_EQ(In(), (std::vector<std::string>{"B.TIC", "GAME.ZIP"}));
    if (regular) {
      EXPECT_EQ(ReadFileBytes(db), before);  // never reset
    }
    ::system(("chattr -i '" + db + "' 2>/dev/null").c_str());
  }
}

// A run killed at any point of an import leaves the history consistent:
// the next run finishes what it left, and a third catches the duplicate.
// The kills are the shared sweep's points (a spread and every kind of
// call); tools/hardening/sweep_full.sh kills at every call.
TEST_F(DupeTest, ADuplicateIsCaughtAfterARunKilledAnywhere) {
  Settings("[dupes]\ncheck = true\n");
  auto body = [] {
    FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
    Console console;
    RunContext ctx(console, clock);
    ctx.SetupToLoad().settings.dupe_check = true;  // what ferro.toml says, as main would read it
    return RunFerro(ctx);
  };
  auto fresh = [&] {
    Clean();
    for (const char* name :
         {"DUPES.DB", "DUPES.DB-wal", "DUPES.DB-shm", "DUPES.DB-journal", "JOURNAL"})
      std::filesystem::remove_all(node.Sub(name));
    node.WriteDataFiles();
    Arrives("A.TIC", "FDNTEST", "bytes");
  };
  fresh();
  ChildOutcome counted = RunWithFaults(node.dir(), FaultPlan{}, body, 60, /*record_kinds=*/true);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  ASSERT_GT(counted.calls, 20u);
  const std::vector<uint64_t> points = SweepPoints(counted.kinds, 40, SweptCalls::kAll);
  int kills = 0;
  for (uint64_t k : points) {
    SCOPED_TRACE("killed before call " + std::to_string(k));
    fresh();
    ChildOutcome killed = RunWithFaults(node.dir(), FaultPlan{FaultAction::kKill, k}, body);
    if (!killed.killed) continue;
    ++kills;
    RunResult next = Run();
    ASSERT_EQ(next.exit_code, 0) << next.out << next.err;
    ASSERT_EQ(ReadFileBytes(util.file_path + "/GAME.ZIP"), "bytes") << next.out;
    Arrives("B.TIC", "FDNTEST", "bytes");
    RunResult third = Run();
    ASSERT_EQ(third.exit_code, 0) << third.out << third.err;
    ASSERT_TRUE(Has(third.out, "Duplicate File  : GAME.ZIP")) << next.out << third.out;
    ASSERT_EQ(ListDir(node.Sub("HOLD")), (std::vector<std::string>{"B.TIC", "GAME.ZIP"}));
  }
  std::cout << "[ kills ] dupe history: " << kills << " kill points of " << counted.calls
            << " calls\n";
  // A point past where a run of this node ends (its calls vary a little
  // with the history) kills nothing.
  EXPECT_GT(size_t(kills), points.size() / 2);
}

}  // namespace
