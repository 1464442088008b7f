// ResolveHostPath on any name, over a small tree of mixed-case entries
// with drive C: mapped to it. A resolved name without ".." never leaves the
// tree it starts in, and resolving is stable: the host path resolves to
// itself.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace {

const std::string& Tree() {
  static const std::string root = [] {
    std::string r = fuzz::ScratchDirectory() + "/drive";
    for (const char* d : {"", "/Fido", "/Fido/In", "/FIDO", "/tribbs", "/tribbs/Files"})
      ::mkdir((r + d).c_str(), 0755);
    fuzz::WriteHostFile(r + "/Fido/In/Game.Zip", "x");
    fuzz::WriteHostFile(r + "/Fido/In/GAME.ZIP", "y");
    fuzz::WriteHostFile(r + "/tribbs/Files/readme.txt", "z");
    setenv("FERRO_DRIVE_C", r.c_str(), 1);
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = Tree();
  std::string name(reinterpret_cast<const char*>(data), size);
  if (name.find('\0') != std::string::npos) return 0;  // no host name holds a NUL
  dos::HostPath hp = dos::ResolveHostPath(name);
  fuzz::Check((hp.error == dos::kOk) != hp.path.empty(), "a path or an error", name);
  if (hp.error != dos::kOk) return 0;
  bool climbs = name.find("..") != std::string::npos;
  if (dos::HasDrive(name) && !climbs && name.size() > 2 && dos::IsSeparator(name[2]))
    fuzz::Check(hp.path.compare(0, root.size(), root) == 0, "C:\\ stays inside the drive", name);
  if (!climbs) {
    dos::HostPath again = dos::ResolveHostPath(hp.path);
    fuzz::Check(again.error == dos::kOk && again.path == hp.path,
                "a resolved path resolves to itself", hp.path);
  }
  return 0;
}
