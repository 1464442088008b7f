#include "configurator/archiver_editor.h"

#include <vector>

#include "config/data_file_names.h"
#include "config/list_records.h"
#include "configurator/data_files.h"
#include "configurator/form.h"

namespace {

struct ArchiverItem {
  const char* label;
  const char* help;
};

constexpr ArchiverItem kItems[kArchiverLineCount] = {
    {" ZIP Compress   ", "ZIP Compression Command Line"},
    {" ZIP UnCompress ", "ZIP DeCompression Command Line"},
    {" ARJ Compress   ", "ARJ Compression Command Line"},
    {" ARJ UnCompress ", "ARJ DeCompression Command Line"},
    {" LHA Compress   ", "LHA Compression Command Line"},
    {" LHA UnCompress ", "LHA DeCompression Command Line"},
    {" PAK Compress   ", "PAK Compression Command Line"},
    {" PAK UnCompress ", "PAK DeCompression Command Line"},
    {" ZOO Compress   ", "ZOO Compression Command Line"},
    {" ZOO UnCompress ", "ZOO DeCompression Command Line"},
    {" ARC Compress   ", "ARC Compression Command Line"},
    {" ARC UnCompress ", "ARC DeCompression Command Line"},
    {" RAR Compress   ", "RAR Compression Command Line"},
    {" RAR UnCompress ", "RAR DeCompression Command Line"},
};

}  // namespace

Status EditArchivers(Session& session) {
  Ui& ui = session.ui;
  std::vector<uint8_t> bytes(kArchiverCommandsSize, 0);
  Result<bool> read = LoadSingleRecord(kArchiverFileName, bytes);
  if (!read) return read.error();
  ArchiverCommands commands = DecodeArchiverCommands(bytes.data(), bytes.size());
  // Defaults only for a missing file, never for entries that are empty in it.
  const ArchiverCommands defaults = DefaultArchiverCommands();

  if (!*read) commands.lines = defaults.lines;
  Form form("Archivers", 10, 3, 25);
  for (size_t i = 0; i < kArchiverLineCount; ++i)
    form.Text(kItems[i].label, kItems[i].help, {35, FieldFill::kShaded}, commands.lines[i]);
  form.Run(ui);

  auto out = EncodeArchiverCommands(commands);
  return SaveSingleRecord(kArchiverFileName, std::vector<uint8_t>(out.begin(), out.end()));
}
