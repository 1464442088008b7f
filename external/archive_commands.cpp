#include "external/archive_commands.h"

#include <cstdint>

#include "common/text.h"

namespace {

constexpr size_t kProgramWidth = 12;
constexpr size_t kArgumentsWidth = 28;

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

// A directory of the node's own settings may hold blanks on this host; such
// a path goes in double quotes so that it stays one word.
std::string Word(std::string_view path) {
  if (path.find_first_of(" \t") == std::string_view::npos) return std::string(path);
  return "\"" + std::string(path) + "\"";
}

std::string Path(std::string_view dir, std::string_view name) {
  return Word(std::string(dir) + std::string(name));
}

}  // namespace

uint64_t UnpackGrowthBound(int64_t ratio, int64_t megabytes, uint64_t archive_size) {
  constexpr uint64_t kMost = UINT64_MAX;
  uint64_t bound = 0;
  if (ratio > 0) {
    uint64_t r = uint64_t(ratio);
    bound = archive_size > kMost / r ? kMost : archive_size * r;
  }
  if (megabytes > 0) {
    uint64_t cap = uint64_t(megabytes) << 20;
    if (bound == 0 || cap < bound) bound = cap;
  }
  return bound;
}

ArchiverCommand SplitArchiverLine(std::string_view line) {
  ArchiverCommand c;
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    c.program = CutTo(line, kProgramWidth);
  } else {
    c.program = CutTo(line.substr(0, blank), kProgramWidth);
    c.arguments = CutTo(line.substr(blank + 1), kArgumentsWidth);
  }
  if (c.arguments.size() < kArgumentsWidth && (c.arguments.empty() || c.arguments.back() != ' '))
    c.arguments += ' ';
  return c;
}

ArchiverCommand SplitScannerSetting(std::string_view setting) {
  ArchiverCommand c;
  size_t blank = setting.find(' ');
  if (blank == std::string_view::npos) {
    c.program = CutTo(setting, kProgramWidth);
  } else {
    c.program = CutTo(setting.substr(0, blank), kProgramWidth);
    c.arguments = CutTo(setting.substr(blank), kArgumentsWidth);
  }
  return c;
}

ArchiverLine CommandLineOf(int type, ArchiverJob job) {
  ArchiverLine compress;
  switch (type) {
    case kArchiveZip:
      compress = kZipCompress;
      break;
    case kArchiveZoo:
      compress = kZooCompress;
      break;
    case kArchiveArc:
      compress = kArcCompress;
      break;
    case kArchiveLzh:
      compress = kLhaCompress;
      break;
    case kArchivePak:
      compress = kPakCompress;
      break;
    case kArchiveArj:
      compress = kArjCompress;
      break;
    default:
      compress = kRarCompress;
      break;
  }
  // Each decompress line follows its compress line.
  return job == ArchiverJob::kUnpack ? ArchiverLine(compress + 1) : compress;
}

int ConversionType(std::string_view convert_to) {
  if (convert_to == "ZIP") return kArchiveZip;
  if (convert_to == "ARJ") return kArchiveArj;
  if (convert_to == "LZH" || convert_to == "LHA") return kArchiveLzh;
  if (convert_to == "PAK") return kArchivePak;
  if (convert_to == "ZOO") return kArchiveZoo;
  if (convert_to == "ARC") return kArchiveArc;
  return 0;
}

std::string BaseName(std::string_view name) { return CutTo(name.substr(0, name.find('.')), 8); }

std::string ConvertedName(int target_type, std::string_view name) {
  std::string base = BaseName(name);
  switch (target_type) {
    case kArchiveZip:
      return base + ".ZIP";
    case kArchiveArj:
      return base + ".ARJ";
    case kArchiveLzh:
      return base + ".LZH";
    case kArchiveZoo:
      return base + ".ZOO";
    case kArchiveArc:
      return base + ".ARC";
    default:
      return std::string(name);
  }
}

bool SafeFileName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    if (std::string_view(" \"<>|*?\\/:").find(c) != std::string_view::npos) return false;
  }
  return true;
}

CommandLine UnpackCommand(const ArchiverCommand& c, std::string_view inbound, std::string_view name,
                          std::string_view work) {
  return {c.program, Cat({c.arguments, Path(inbound, name), " ", Word(work)})};
}

CommandLine DescriptionCommand(const ArchiverCommand& c, std::string_view inbound,
                               std::string_view name, std::string_view work) {
  return {c.program, Cat({c.arguments, Path(inbound, name), " FILE_ID.DIZ ", Word(work)})};
}

CommandLine ConvertCommand(int target_type, const ArchiverCommand& c, std::string_view inbound,
                           std::string_view name, std::string_view work) {
  std::string base = BaseName(name);
  std::string archive;
  switch (target_type) {
    case kArchiveZip:
      archive = base + ".ZIP";
      break;
    case kArchivePak:
      archive = std::string(name);
      break;
    default:
      archive = base;
      break;  // the archiver adds its own extension
  }
  return {c.program, Cat({c.arguments, " ", Path(inbound, archive), " ", Path(work, "*.*")})};
}

CommandLine CommentCommand(const ArchiverCommand& zip, std::string_view inbound,
                           std::string_view name) {
  return {zip.program, Cat({Path(inbound, name), " -z < FERRO.CMT"})};
}

CommandLine ScanCommand(const ArchiverCommand& scanner, std::string_view work) {
  return {scanner.program, Cat({scanner.arguments, " ", Path(work, "*.*")})};
}
