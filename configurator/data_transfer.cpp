#include "configurator/data_transfer.h"

#include <cstdio>
#include <vector>

#include "config/data_file_names.h"
#include "config/record_file.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"

namespace {

void Say(const std::string& line) { std::fprintf(stderr, "ferrocfg: %s\n", line.c_str()); }

// "(DOS error 2: No such file or directory)": the number and the host's words.
std::string DosErrorWords(dos::DosError e) {
  return "(DOS error " + std::to_string(dos::Number(e)) + ": " + dos::SystemWording(e) + ")";
}

// Whole records of a file; false with a line on standard error when it is
// there and cannot be read. A missing file leaves `present` false.
bool ReadRecords(const char* file, size_t size, std::vector<std::vector<uint8_t>>* records,
                 bool* present) {
  *present = false;
  bool partial = false;
  const dos::DosError e = ReadAllRecords(file, size, records, &partial).dos_error();
  if (e == dos::kFileNotFound || e == dos::kPathNotFound) return true;
  if (e != dos::kOk) {
    Say(std::string(file) + ": cannot be read " + DosErrorWords(e));
    return false;
  }
  *present = true;
  if (partial) {
    records->pop_back();
    Say(std::string(file) + ": the bytes after the last whole record are left out");
  }
  return true;
}

template <class Rec>
bool ReadList(const char* file, size_t size, std::optional<std::vector<Rec>>* out) {
  std::vector<std::vector<uint8_t>> records;
  bool present = false;
  if (!ReadRecords(file, size, &records, &present)) return false;
  if (!present) return true;
  out->emplace();
  for (const auto& r : records) (*out)->push_back(record::DecodeRecord<Rec>(r.data(), r.size()));
  return true;
}

// A file of one record: shorter than the record is a fault, as in the editor.
template <class Rec>
bool ReadSingle(const char* file, size_t size, std::optional<Rec>* out) {
  std::vector<std::vector<uint8_t>> records;
  bool present = false;
  if (!ReadRecords(file, size, &records, &present)) return false;
  if (!present) return true;
  if (records.empty()) {
    Say(std::string(file) + ": shorter than its " + std::to_string(size) + "-byte record");
    return false;
  }
  *out = record::DecodeRecord<Rec>(records[0].data(), records[0].size());
  return true;
}

bool ReadDataFiles(DataFiles* files) {
  return ReadSingle(kConfigFileName, kSystemConfigSize, &files->settings) &&
         ReadSingle(kArchiverFileName, kArchiverCommandsSize, &files->archivers) &&
         ReadList(kAreaFileName, kAreaRecordSize, &files->areas) &&
         ReadList(kNodeFileName, kNodeRecordSize, &files->nodes) &&
         ReadList(kUplinkFileName, kUplinkRecordSize, &files->uplinks);
}

bool EnterDirectory(const std::string& directory) {
  if (directory.empty()) return true;
  if (Status e = dos::ChangeDirectory(directory); !e) {
    Say(directory + ": cannot be entered " + DosErrorWords(e.dos_error()));
    return false;
  }
  return true;
}

template <class Rec>
std::vector<uint8_t> BytesOf(const Rec& r) {
  auto bytes = record::EncodeRecord(r);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Replaces the file by the records.
template <class Rec>
Status WriteList(const char* file, const std::vector<Rec>& records) {
  std::vector<std::vector<uint8_t>> bytes;
  bytes.reserve(records.size());
  for (const Rec& r : records) bytes.push_back(BytesOf(r));
  Status e = ReplaceFileRecords(file, bytes);
  if (!e) Say(std::string(file) + ": cannot be written " + DosErrorWords(e.dos_error()));
  return e;
}

}  // namespace

int ExportDataFiles(const std::string& directory, Passwords passwords) {
  if (!EnterDirectory(directory)) return 1;
  DataFiles files;
  if (!ReadDataFiles(&files)) return 1;
  std::string text = FormatDataText(files, passwords);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    Say("standard output cannot be written");
    return 1;
  }
  return 0;
}

int ImportDataFiles(const std::string& document, const std::string& directory) {
  Result<std::string> document_text = dos::ReadWholeFile(document);
  if (!document_text) {
    Say(document + ": cannot be read " + DosErrorWords(document_text.dos_error()));
    return 1;
  }
  const std::string& text = *document_text;
  ReadDataText read = ParseDataText(text);
  for (const TextNote& n : read.warnings)
    Say(document + ":" + std::to_string(n.line) + ": warning: " + n.text);
  if (!read.errors.empty()) {
    for (const TextNote& n : read.errors)
      Say(document + ":" + std::to_string(n.line) + ": " + n.text);
    Say("nothing imported: no data file was changed");
    return 1;
  }
  if (!EnterDirectory(directory)) return 1;
  // A run reads the data files as it goes: none is written while one is on.
  Result<dos::RunLock> lock = dos::TakeRunLock(
      "", dos::LockWait::kWait, [] { Say("waiting for the ferro run in this directory"); });
  if (!lock) {
    Say("the run lock cannot be taken: " + lock.error().text);
    return 1;
  }
  DataFiles held;
  if (!ReadDataFiles(&held)) return 1;
  KeepHeldPasswords(held, read);

  const DataFiles& f = read.files;
  Status e;
  if (e && f.settings) e = WriteList(kConfigFileName, std::vector<SystemConfig>{*f.settings});
  // A node needs archiver lines as soon as a TIC carries an archive: a
  // document without them gives a node that has none the editor's defaults.
  std::optional<ArchiverCommands> archivers = f.archivers;
  if (!archivers && !held.archivers) archivers = DefaultArchiverCommands();
  if (e && archivers) e = WriteList(kArchiverFileName, std::vector<ArchiverCommands>{*archivers});
  if (e && f.areas) e = WriteList(kAreaFileName, *f.areas);
  if (e && f.nodes) e = WriteList(kNodeFileName, *f.nodes);
  if (e && f.uplinks) e = WriteList(kUplinkFileName, *f.uplinks);
  return dos::Number(e.dos_error());
}
