// Access to TriBBS's data files: the board's directories, file areas,
// conferences, message headers and the run's new-files text.
#pragma once

#include <string>
#include <string_view>

class Console;

struct BbsAccess {
  std::string node_directory;  // BbsPath with a trailing "\"
  std::string main_directory;  // MainPath of SYSDAT2.DAT, used unchanged
  std::string new_files_text;  // " " then every line followed by CR
};

// Sets the node directory from BbsPath, reads SYSDAT2.DAT for the main
// directory, and opens FAREA.DAT and MCONF.DAT once each so that a wrong
// BBS directory shows on the console at start.
void InitBbsAccess(BbsAccess& bbs, Console& console, std::string_view bbs_path);
