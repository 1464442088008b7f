#include "external/archive_stage.h"

#include "processor/core/run_context.h"

// Filled in with the archive change; until then nothing is an archive.
int DetectArchiveType(std::string_view full_name) { return kNotAnArchive; }
const char* ArchiveConsoleName(int type) { return ""; }
ArchiverCommand LoadArchiverCommand(RunContext& ctx, int type, bool decompress) { return {}; }
void UnpackAll(RunContext& ctx, std::string_view name, int type) {}
void ExtractDescriptionFile(RunContext& ctx, std::string_view name, int type) {}
uint16_t ScanWorkDirectory(RunContext& ctx) { return 0; }
std::string ConvertArchive(RunContext& ctx, std::string_view name) { return std::string(name); }
void AddZipComment(RunContext& ctx, std::string_view name) {}
