// From DOS names to host paths, and back.
//
// `\` and `/` both separate components. "X:" maps through the environment
// variable FERRO_DRIVE_X, else the drives of the host settings file, the way
// an emulator mounts a drive; an unmapped letter is DOS error 15. A name without a drive is a host
// path, absolute from "/" or relative to the current directory. Each component that exists is
// matched against its directory's entries without regard to case (an exact match wins); the first
// component that does not exist, and all after it, keep the spelling they were given. A trailing
// separator is kept.
//
//   C:\FERRO\TICBBS.DAT  with FERRO_DRIVE_C=/srv/c  -> /srv/c/ferro/ticbbs.dat
//                                                      (when that file exists)
//   /SRV/FIDO/IN\        with /srv/fido/in existing  -> /srv/fido/in/
//   WORK\FILE_ID.DIZ     in a new node               -> WORK/FILE_ID.DIZ
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace dos {

struct HostPath {
  std::string path;      // empty when error is not kOk
  DosError error = kOk;  // 15 for an unmapped drive
};

HostPath ResolveHostPath(std::string_view dos_name);

// Tells the name cache that we created (exists) or removed an entry, so a
// large directory is not read again after each of our own changes.
void NoteDirectoryEntry(std::string_view host_path, bool exists);

// Tells `observer` of each name the resolver is asked about, once per
// lookup however many ways the lookup tries: what lets a test check that a
// file is resolved once per step. Null (the default): nobody is told.
using ResolveObserver = void (*)(std::string_view dos_name);
void SetResolveObserver(ResolveObserver observer);

// The host root of a mapped drive letter, or "" when it is not mapped.
std::string DriveRoot(char letter);

// The drives of the host settings file (upper-case letter -> host
// directory), set once at start; FERRO_DRIVE_X still wins over them.
void SetDriveMappings(const std::map<char, std::string>& drives);

// The current directory as DOS shows it: "C:\FERRO" when it lies inside a
// mapped drive, else the host path. No trailing separator (except a root).
std::string CurrentDirectoryDosForm();

// A host path in DOS form when it lies inside a mapped drive
// ("/srv/c/fido/out/1.tic" -> "C:\FIDO\OUT\1.TIC"); "" when it does not.
std::string DosFormOfHostPath(std::string_view host_path);

// Where the environment says, or "" when unset.
std::string GetEnv(const char* name);

// Sets a variable for this process and the programs it starts, unless the
// environment already has it: what the environment says wins.
void SetEnvUnlessSet(const char* name, const std::string& value);

}  // namespace dos
