// The archive steps of the pipeline: recognise, unpack, scan, repack and
// comment archives through the external programs of TICCOMP.DAT and the
// virus scanner setting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_runner.h"
#include "platform/result.h"

struct RunContext;
struct RunIo;
struct RunSetup;
struct TicAtHand;

// Archive types, as DetectArchiveType answers them.
enum ArchiveType : int {
  kArchiveUnreadable = 0,  // cannot be opened, or fewer than 5 bytes
  kNotAnArchive = 1,
  kArchiveZip = 2,
  kArchiveZoo = 3,
  kArchiveArc = 4,
  kArchiveLzh = 5,
  kArchivePak = 6,
  kArchiveArj = 7,
  kArchiveRar = 8,
};

int DetectArchiveType(std::string_view full_name);
// The same for a file of that host path, just looked at: opened as it is
// spelt, its name not resolved again.
int DetectArchiveTypeAt(const std::string& host_path);

// "PKZIP", "ZOO", "ARC", "LZH", "PAK", "ARJ", "RAR"; "" for types 0 and 1.
const char* ArchiveConsoleName(int type);

// A command line of TICCOMP.DAT split into program and arguments.
struct ArchiverCommand {
  std::string program;    // at most 12 characters
  std::string arguments;  // at most 28 characters, ends with a blank when shorter
};

// What an archiver is asked to do: each type has a line for each in TICCOMP.DAT.
enum class ArchiverJob { kPack, kUnpack };

// TICCOMP.DAT missing: "TICCOMP.DAT Does not exist!" and the run ends with 1,
// as it does when a read or close fails with DOS error 1 or 4.
[[nodiscard]] Result<ArchiverCommand> LoadArchiverCommand(RunIo& io, int type, ArchiverJob job);

// Before the first TIC: a run that scans, or has an area that converts,
// needs TICCOMP.DAT for every archive it gets. Without it the run ends at
// once with "TICCOMP.DAT Does not exist!" (also logged) and 1, rather than
// at the first archive with TICs half done.
[[nodiscard]] Status CheckArchiverFile(RunContext& ctx);

// Every program of these steps runs within the time limit of the host
// settings (limits.program_seconds). An unpack is also stopped when WORK
// grows by more than UnpackGrowthBound of the archive; WORK is emptied
// after any program stopped at a limit.
//
// A failure of an unpack tells why in one phrase ("PKUNZIP ended with exit
// code 9"); its code is the RunProgram result, or 0 when nothing ran (no
// archive type, or a name that cannot be handed to an archiver). A program
// stopped at a limit gives dos::kRunTimeLimit or dos::kRunOutgrown.

// `name` is the file's name in the inbound directory, without directory.
// A failed unpack is noted in `tic`, so that ConvertArchive does not
// repack the file from what came out of it.
[[nodiscard]] Status UnpackAll(RunIo& io, const RunSetup& setup, TicAtHand& tic,
                               std::string_view name, int type);
[[nodiscard]] Status ExtractDescriptionFile(RunIo& io, const RunSetup& setup, std::string_view name,
                                            int type);

// Runs the virus scanner over WORK and answers how its run ended
// (JudgeScan of external/scan_report.h reads it); the end of what it wrote
// is kept in *output when one is given.
dos::ProgramRun ScanWorkDirectory(const RunSetup& setup, dos::ProgramOutput* output = nullptr);
// Why a scanner run is no answer, in one phrase ("SCAN was not found"),
// followed by the scanner's last line of output, its standard error's
// when it wrote one there ("SCAN ended with exit code 2: LibClamAV Error:
// ... No supported database files found ...").
std::string ScannerFailureText(const RunSetup& setup, const dos::ProgramRun& result,
                               const dos::ProgramOutput& output = {});

// What the conversion left: the file's name (the old one when nothing was
// converted) and whether a packer wrote that file, so that what is sent on
// may differ from what arrived.
struct ConvertedFile {
  std::string name;
  bool rewritten = false;
  // Not ok when the packer was stopped at its time limit: nothing it made
  // is kept, and the failure tells why. Also not ok when the run ends
  // (TICCOMP.DAT cannot be read).
  Status stopped;
};

// Packs WORK into ConvertTo in the inbound directory. Nothing is converted
// when the file's UnpackAll failed, when an archive of the new name is
// already there, or when the packer made no archive.
[[nodiscard]] ConvertedFile ConvertArchive(RunIo& io, const RunSetup& setup, TicAtHand& tic,
                                           std::string_view name);

// Replaces the ZIP comment of the file with FERRO.CMT. Answers whether the
// archiver ran over the file (and so may have changed it); a failure when
// it was stopped at its time limit.
[[nodiscard]] Result<bool> AddZipComment(RunIo& io, const RunSetup& setup, std::string_view name);
