// A node as a sysop sets one up, for whole-program scenarios: the data
// files come from the real `ferrocfg import` of a node document whose host
// directories are lower case, as they are on disk; then, unless told
// otherwise, the directories are stored the way ferrocfg's BBS Options
// editor stored what was typed into it before it kept host paths as typed
// (upper case, ending in "\"), over those lower-case directories: data
// files of older set-ups hold them so. As root, ferro runs as another user (the
// service user, uid 65534) who owns the node, and files can be left to
// root, as a run by hand as root leaves them.
//
// On disk: in, out, netmail, pass, bad, and a TriBBS tree in tribbs with
// the file area 1 "Utilities" (files/util, its listing FILES.BBS and index
// FILES.IDX). The document names the main address 2:250/1, hub mode, the
// areas FDNTEST (BBS area 1) and PASSTHRU (pass-through), each with the
// downlinks 2:250/7 and 2:250/8, the uplink 2:250/100 (password UPLINK)
// and the two downlinks (passwords DOWN7, DOWN8), as node.toml does it:
// no kill-file type, no routing word the tests rely on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/bbs_tree.h"
#include "tools/node_kit/temp_node.h"

class SysopNode {
 public:
  SysopNode();

  const std::string& dir() const { return tmp_.path(); }
  std::string Sub(const std::string& relative) const { return tmp_.Sub(relative); }

  // Parts of the node document, to change before Import(): lines added to
  // [settings], the [archivers] lines, and the [[areas]] and [[nodes]] tables.
  std::string settings_lines;
  std::string areas;
  std::string nodes;
  // The [archivers] table's lines; empty: a document without the table.
  std::string archivers;
  // The node's main address (an uplink's node in a two-node scenario names
  // its own).
  std::string main_aka = "2:250/1";
  // true: the directories and file names upper-cased as ferrocfg stored
  // them before it kept host paths as typed. false: they stay as the
  // document spells them (a node made with `ferrocfg import` alone, or
  // typed into today's ferrocfg).
  bool typed_into_ferrocfg = true;

  // Writes node.toml and runs `ferrocfg import node.toml`; fails the test
  // when ferrocfg does.
  void Import();
  // ferro.toml, the host settings.
  void WriteSettings(const std::string& toml) const;

  // Leaves the file to root (made empty when it is not there), with `mode`:
  // 644 is unwritable by the user ferro runs as, 600 unreadable too. As
  // another user than root, the owner's permissions are taken away instead.
  void LeaveToRoot(const std::string& relative, const std::string& mode = "644");
  // The file is the service user's again, as a sysop's chown gives it back.
  void GiveBack(const std::string& relative);

  // A TIC in the inbound (CR LF lines from `lines`), and its file.
  void Tic(const std::string& tic_name, const std::vector<std::string>& lines,
           const std::string& file = {}, const std::string& bytes = "bytes") const;

  // A copy of the project's archiver and scanner adapters in the node (so
  // the service user can run them wherever the source tree lies, even in a
  // directory only root may enter); answers its path for [programs].
  std::string CopyAdapters() const;

  // ferro in the node directory, as the service user.
  RunResult Run(const std::vector<std::string>& args = {},
                const std::string& fake_time = "2026-03-07 14:05:09",
                const std::vector<std::string>& env = {});

  // ferro started in the node directory as the service user, not waited
  // for, its output thrown away: for a test that kills it. Without faketime,
  // so the process id answered is ferro's own; wait for it with waitpid.
  pid_t Start(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {});

  std::string Log() const { return ReadFileBytes(Sub("FERRO.LOG")); }
  std::vector<std::string> In() const { return ListDir(Sub("in")); }
  const BbsFileArea& util() const { return bbs_.areas.front(); }

  // As the record holds it: what was typed for `host_dir`, as stored.
  std::string StoredDirectory(const std::string& host_dir) const;

 private:
  TempDir tmp_;
  BbsTree bbs_;
  // The node handed to the service user as Run and Start need it; answers
  // the words that run ferro as that user (none when not root).
  std::vector<std::string> AsServiceUser();

  std::vector<std::pair<std::string, std::string>> left_to_root_;  // file, mode
};

// An uplink's TIC as the scenarios send one: from 2:250/100 with its
// password UPLINK, an Origin, a Path and a Seenby line of it; a Crc line
// when asked.
std::vector<std::string> UplinkTic(const std::string& area, const std::string& file,
                                   const std::string& desc = "An upload", bool with_crc = true);

// True when the tests run as root (CI does): then a file left to root is
// truly another user's.
bool RunningAsRoot();
