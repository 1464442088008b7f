// Whole-program runs of the settings that make Ferro check what today's
// peers check: receipts against their TIC, duplicates, required passwords,
// Size lines and long names in pass-through areas. Each is shown off (the
// classic behaviour) and on (a ferro.toml in the node).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/small_node.h"
#include "tests/support/temp_node.h"

namespace {

class PeerSettingsTest : public SmallNodeTest {
 protected:
  void Settings(const std::string& toml) { WriteFileBytes(node.Sub("ferro.toml"), toml); }
  void Clean() {
    ::system(("rm -rf '" + node.Sub("IN") + "'/* '" + node.Sub("FERRO.LOG") + "' '" +
              node.Sub("PASS") + "'/* '" + node.Sub("HOLD") + "' '" + node.Sub("OUT") + "'/* '" + node.Sub("NETMAIL") + "'/* '" +
              util.file_path + "'/*")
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
    Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nFrom " + c.from + "\r\nPw " +
                     c.pw + "\r\n",
        "GAME.ZIP");
    RunResult r = Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(In().empty(), c.accepted) << r.out;
    EXPECT_EQ(HostFileExists(util.file_path + "/GAME.ZIP"), c.accepted);
    const std::string line = "No Password     : A.TIC - 2:250/7 has an empty password in TICPASS.DAT";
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
    Tic("A.TIC", "Area " + c.area + "\r\nFile " + name + "\r\nLfile " + name +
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
    Tic("A.TIC", "Area FDNTEST\r\nFile GAME.ZIP\r\nDesc A game\r\nCrc 1A2B3C4D\r\n" +
                     c.received_size + "From 2:250/7\r\n",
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

}  // namespace
