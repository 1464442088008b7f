// The data files of a node, as the configurator and the processor name them
// in the data directory.
#pragma once

constexpr const char* kConfigFileName = "TICBBS.DAT";     // the system record
constexpr const char* kArchiverFileName = "TICCOMP.DAT";  // archiver command lines
constexpr const char* kAreaFileName = "TICAREAS.DAT";     // the file echo areas
constexpr const char* kNodeFileName = "TICPASS.DAT";      // nodes and their passwords
constexpr const char* kUplinkFileName = "TICLINK.DAT";    // uplinks and their area lists
