// A small TriBBS tree for tests: SYSDAT2.DAT in the node directory, and
// MWORK\FAREA.DAT, MWORK\MCONF.DAT and the message files under the main
// directory. Paths in the records are host paths, which the platform layer
// takes as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BbsFileArea {
  std::string name;
  std::string file_path;  // without trailing "/"
  std::string listing_file;
  std::string index_file;  // empty: no index
};

class BbsTree {
 public:
  // Makes root/NODE1 (the node directory) and root/MWORK.
  explicit BbsTree(const std::string& root);

  const std::string& root() const { return root_; }
  std::string node_directory() const { return root_ + "/NODE1"; }
  std::string mwork() const { return root_ + "/MWORK"; }

  // A file area whose directory root/FILES/<dir> is made; listing and index
  // beside it (the index only when `with_index`).
  BbsFileArea AddArea(const std::string& name, const std::string& dir, bool with_index);

  // Writes SYSDAT2.DAT, FAREA.DAT and MCONF.DAT (conferences 1..n with
  // their HighestMessage) and an empty .HDR for each conference.
  void Write(const std::vector<int32_t>& highest_messages = {0}) const;

  std::vector<BbsFileArea> areas;

 private:
  std::string root_;
};

// Raw record texts and numbers, for checks.
std::string CText(const std::string& bytes, size_t offset);
uint32_t U32(const std::string& bytes, size_t offset);
