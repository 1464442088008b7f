#include "tests/support/bbs_tree.h"

#include <cstring>

#include "common/little_endian.h"
#include "tools/node_kit/temp_node.h"

namespace {

void PutText(std::string* rec, size_t offset, const std::string& text) {
  std::memcpy(rec->data() + offset, text.data(), text.size());
  (*rec)[offset + text.size()] = '\0';
}

void PutU32(std::string* rec, size_t offset, uint32_t v) {
  le::PutU32(reinterpret_cast<uint8_t*>(rec->data()), offset, v);
}

}  // namespace

BbsTree::BbsTree(const std::string& root) : root_(root) {
  MakeDirs(node_directory());
  MakeDirs(mwork());
}

BbsFileArea BbsTree::AddArea(const std::string& name, const std::string& dir, bool with_index) {
  BbsFileArea a;
  a.name = name;
  a.file_path = root_ + "/FILES/" + dir;
  a.listing_file = a.file_path + "/FILES.BBS";
  if (with_index) a.index_file = a.file_path + "/FILES.IDX";
  MakeDirs(a.file_path);
  areas.push_back(a);
  return a;
}

void BbsTree::Write(const std::vector<int32_t>& highest_messages) const {
  std::string sysdat(256, '\0');
  PutText(&sysdat, 0, root_ + "/");
  WriteFileBytes(node_directory() + "/SYSDAT2.DAT", sysdat);

  std::string farea;
  for (const BbsFileArea& a : areas) {
    std::string rec(4096, '\x5A');  // bytes that belong to TriBBS
    PutText(&rec, 0, a.name);
    PutText(&rec, 41, a.file_path);
    PutText(&rec, 203, a.listing_file);
    PutText(&rec, 365, a.index_file);
    farea += rec;
  }
  WriteFileBytes(mwork() + "/FAREA.DAT", farea);

  std::string mconf;
  for (size_t i = 0; i < highest_messages.size(); ++i) {
    std::string rec(1024, '\x33');
    PutU32(&rec, 47, uint32_t(highest_messages[i]));
    mconf += rec;
    char hdr[32];
    std::snprintf(hdr, sizeof hdr, "/M%04zu.HDR", i + 1);
    WriteFileBytes(mwork() + hdr, "");
  }
  WriteFileBytes(mwork() + "/MCONF.DAT", mconf);
}

std::string CText(const std::string& bytes, size_t offset) {
  if (offset >= bytes.size()) return {};
  return std::string(bytes.c_str() + offset);
}

uint32_t U32(const std::string& bytes, size_t offset) {
  return le::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()), offset);
}
