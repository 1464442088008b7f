// The archive steps of the pipeline: recognise, unpack, scan, repack and
// comment archives through the external programs of TICCOMP.DAT and the
// virus scanner setting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RunContext;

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

// "PKZIP", "ZOO", "ARC", "LZH", "PAK", "ARJ", "RAR"; "" for types 0 and 1.
const char* ArchiveConsoleName(int type);

// A command line of TICCOMP.DAT split into program and arguments.
struct ArchiverCommand {
  std::string program;    // at most 12 characters
  std::string arguments;  // at most 28 characters, ends with a blank when shorter
};

// TICCOMP.DAT missing: "TICCOMP.DAT Does not exist!" and the run ends with 1.
ArchiverCommand LoadArchiverCommand(RunContext& ctx, int type, bool decompress);

// `name` is the file's name in the inbound directory, without directory.
void UnpackAll(RunContext& ctx, std::string_view name, int type);
void ExtractDescriptionFile(RunContext& ctx, std::string_view name, int type);

// Runs the virus scanner over WORK and answers its RunProgram result:
// 0 clean, 1..255 infected, above 255 the scanner did not run.
uint16_t ScanWorkDirectory(RunContext& ctx);

// What the conversion left: the file's name (the old one when nothing was
// converted) and whether a packer wrote that file, so that what is sent on
// may differ from what arrived.
struct ConvertedFile {
  std::string name;
  bool rewritten = false;
};

// Packs WORK into ConvertTo in the inbound directory. Nothing is converted
// when the file's UnpackAll failed, when an archive of the new name is
// already there, or when the packer made no archive.
[[nodiscard]] ConvertedFile ConvertArchive(RunContext& ctx, std::string_view name);

// Replaces the ZIP comment of the file with FERRO.CMT. Answers whether the
// archiver ran over the file (and so may have changed it).
[[nodiscard]] bool AddZipComment(RunContext& ctx, std::string_view name);
