// The command lines of the archive steps, as pure text: how a TICCOMP.DAT
// line and the virus scanner setting split into program and arguments, and
// the parameter texts each step hands to RunProgram.
//
// With the configurator's default TICCOMP.DAT, inbound /N/IN\ and work
// directory /N\WORK\:
//
//   unpack FOO.ZIP       PKUNZIP  "-o /N/IN\FOO.ZIP /N\WORK\"
//   FILE_ID.DIZ of it    PKUNZIP  "-o /N/IN\FOO.ZIP FILE_ID.DIZ /N\WORK\"
//   FOO.ARJ to ZIP       PKZIP    "-a -ex  /N/IN\FOO.ZIP /N\WORK\*.*"
//   FOO.ZIP to ARJ       ARJ      "a  /N/IN\FOO /N\WORK\*.*"
//   FOO.ZIP to PAK       PAK      "a  /N/IN\FOO.ZIP /N\WORK\*.*"
//   comment of FOO.ZIP   PKZIP    "/N/IN\FOO.ZIP -z < FERRO.CMT"
//   scanner "SCAN /A"    SCAN     " /A /N\WORK\*.*"
//
// A directory with a blank in it is written in double quotes, so that it
// stays one argument: "/MY NODE/IN\FOO.ZIP".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/list_records.h"
#include "external/archive_stage.h"

// A TICCOMP.DAT line: program before the first blank (at most 12), the
// arguments after it (at most 28); arguments shorter than 28 that do not end
// with a blank get one ("ARJ e /y" -> "ARJ", "e /y "; "PKZIP" -> "PKZIP", " ").
ArchiverCommand SplitArchiverLine(std::string_view line);

// The VirusScanner setting: program before the first blank (at most 12),
// the arguments from that blank on (at most 28), nothing appended.
ArchiverCommand SplitScannerSetting(std::string_view setting);

// The TICCOMP.DAT line of an archive type (2..8).
ArchiverLine CommandLineOf(int type, ArchiverJob job);

// Type codes of ConvertTo: "ZIP", "ARJ", "LZH" (and "LHA", the configurator's
// word for it), "PAK", "ZOO", "ARC"; 0 for anything else, "RAR" and "" too.
int ConversionType(std::string_view convert_to);

// The part of a file name before its first dot, at most 8 characters; a
// name without a dot is its own base.
std::string BaseName(std::string_view name);

// The name of the archive that converting `name` makes: base + ".ZIP" and
// so on, the name itself for PAK.
std::string ConvertedName(int target_type, std::string_view name);

// True for a plain file name that can stand inside a parameter text: no
// blank, quote, redirection sign, wildcard, separator or control character.
bool SafeFileName(std::string_view name);

// How many bytes an unpack of an archive of `archive_size` bytes may add to
// WORK: `ratio` times the archive's size, and at most `megabytes` MB; a 0
// turns that bound off, and 0 (both off) means no bound at all.
uint64_t UnpackGrowthBound(int64_t ratio, int64_t megabytes, uint64_t archive_size);

struct CommandLine {
  std::string program;
  std::string parameters;
};

CommandLine UnpackCommand(const ArchiverCommand& c, std::string_view inbound, std::string_view name,
                          std::string_view work);
CommandLine DescriptionCommand(const ArchiverCommand& c, std::string_view inbound,
                               std::string_view name, std::string_view work);
CommandLine ConvertCommand(int target_type, const ArchiverCommand& c, std::string_view inbound,
                           std::string_view name, std::string_view work);
CommandLine CommentCommand(const ArchiverCommand& zip, std::string_view inbound,
                           std::string_view name);
CommandLine ScanCommand(const ArchiverCommand& scanner, std::string_view work);
