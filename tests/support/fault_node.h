// The representative node the fault sweeps and the crash harness run:
// imports into a BBS area and a pass-through area, a collision with a file
// already in the area, a TIC for an unknown area, a hub forward to three
// downlinks, a robot request in the netmail directory and a local file to
// hatch. Built from
// records and bytes in a temporary directory; run in-process through
// RunFerro, so a forked child can swap the system-call table first.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/node_kit/temp_node.h"

// One file that arrives with its TIC, and the directories (relative to the
// node) where it may rightly end up. HOLD is always one: a TICAREAS.DAT
// that cannot be read makes every area unknown, and unknown areas go there.
struct ArrivingFile {
  std::string name;  // in the inbound directory, upper case
  std::string tic_name;
  std::string bytes;
  std::vector<std::string> destinations;  // "FILES/GAMES", "HOLD", ...
};

// A whole node tree as relative path -> bytes (files only; directories as
// "path/" -> "").
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& root);

// The command words of a hatch of HATCH.TXT into GAMES for two nodes.
const std::vector<std::string>& HatchWords();

// Where the hub's downlinks get their files: attach messages in NET, or
// lines in the flow files of a Binkley-style outbound in BSO.
enum class SweepOutbound { kMessages, kFlowFiles };

class FaultNode {
 public:
  explicit FaultNode(SweepOutbound outbound = SweepOutbound::kMessages);

  const std::string& dir() const { return node_.dir(); }
  std::string Sub(const std::string& relative) const { return node_.Sub(relative); }

  // Before Build: the node keeps a run history ([history] days), which
  // the kill sweep checks against what the outbound holds.
  void KeepRunHistory() { history_ = true; }

  // Writes everything; a node can be built again into a fresh directory by
  // making a new FaultNode.
  void Build();

  // A body for RunWithFaults: one run of ferro with these command words, a
  // fixed clock, in the current directory.
  // The run reads the node's ferro.toml first, when there is one, as the
  // program does.
  static std::function<int()> FerroRun(std::vector<std::string> args,
                                       SweepOutbound outbound = SweepOutbound::kMessages);

  const std::vector<ArrivingFile>& arriving() const { return arriving_; }

  // Relative directories whose files must never be partial under a final
  // name.
  static const std::vector<std::string>& GuardedDirectories();

  // Passwords of the nodes, by address text, for checking written TICs.
  std::map<std::string, std::string> NodePasswords() const;

 private:
  SweepOutbound outbound_;
  bool history_ = false;
  TestNode node_;
  std::vector<ArrivingFile> arriving_;
};
