// A small node for whole-program scenarios: one TriBBS file area (FDNTEST,
// with an index), an area that takes files only from its hub (FROMHUB,
// hub 2:250/100), a pass-through area; the uplink 2:250/100 (password
// UPLINK) and the node 2:250/7 (no password) have records. Hub mode is off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fido_address.h"
#include "tests/support/bbs_tree.h"
#include "tools/node_kit/temp_node.h"

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The directories a scenario's node runs with (IN, OUT, PASS, NETMAIL) and
// the configuration that names them, with the main address and the log
// FERRO.LOG.
inline void LayOutNode(TestNode& node, const std::string& main_aka = "2:250/1") {
  for (const char* d : {"IN", "OUT", "PASS", "NETMAIL"}) MakeDirs(node.Sub(d));
  SystemConfig& c = node.config;
  c.MainAka = ParseAddress(main_aka);
  c.InboundPath = node.Sub("IN") + "\\";
  c.OutboundPath = node.Sub("OUT") + "\\";
  c.NetmailPath = node.Sub("NETMAIL") + "\\";
  c.PassThroughPath = node.Sub("PASS") + "\\";
  c.LogFile = "FERRO.LOG";
}

class SmallNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayOutNode(node);
    util = bbs.AddArea("Utilities", "UTIL", true);
    bbs.Write({0});
    SystemConfig& c = node.config;
    c.BbsPath = bbs.node_directory();
    AreaRecord area = MakeArea("FDNTEST", 1);
    area.UseAka = ParseAddress("2:250/1");
    AreaRecord hubbed = MakeArea("FROMHUB", 0);
    hubbed.FromAka = ParseAddress("2:250/100");
    node.areas = {area, hubbed, MakeArea("PASSTHRU", 0)};
    node.nodes = {MakeNode("2:250/100", "UPLINK"), MakeNode("2:250/7", "")};
  }

  void Tic(const std::string& name, const std::string& text, const std::string& file = "",
           const std::string& file_bytes = "bytes") {
    WriteFileBytes(node.Sub("IN/" + name), text);
    if (!file.empty()) WriteFileBytes(node.Sub("IN/" + file), file_bytes);
  }
  RunResult Run(const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}) {
    node.WriteDataFiles();
    return node.Run(args, "2026-03-07 14:05:09", env);
  }
  std::string Log() const { return ReadFileBytes(node.Sub("FERRO.LOG")); }
  std::vector<std::string> In() const { return ListDir(node.Sub("IN")); }

  TestNode node;
  BbsTree bbs{node.Sub("TRIBBS")};
  BbsFileArea util;
};
