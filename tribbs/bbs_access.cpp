#include "tribbs/bbs_access.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "common/text.h"
#include "platform/console.h"
#include "platform/dos_error.h"

namespace {

const char* BbsErrorText(dos::DosError code) {
  switch (dos::Number(code)) {
    case 2:
      return "File Not Found: ";
    case 3:
      return "Path Not Found: ";
    case 4:
      return "Too Many Files Open: ";
    case 5:
      return "File Access Denied: ";
    case 6:
      return "Invalid File Handle: ";
    case 100:
      return "Reading: ";
    case 101:
      return "Writing: ";
    case 102:
      return "File not Assigned: ";
    case 103:
      return "File not Open: ";
    case 104:
      return "File not Open for Input: ";
    case 105:
      return "File not Open for Output: ";
    case 150:
      return "Disk is write protected: ";
    default:
      return nullptr;
  }
}

// The NUL-terminated text at `offset` of a record of `size` bytes, at most
// 255 characters.
std::string TextAt(const uint8_t* bytes, size_t size, size_t offset) {
  size_t limit = std::min(size, offset + 255);
  size_t end = offset;
  while (end < limit && bytes[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(bytes) + offset, end - offset);
}

// The text and its NUL at `offset`, cut to fit before `field_end`.
void SetTextAt(uint8_t* bytes, size_t offset, size_t field_end, std::string_view text) {
  size_t n = std::min(text.size(), field_end - offset - 1);
  std::copy_n(text.data(), n, bytes + offset);
  bytes[offset + n] = 0;
}

std::string Mwork(const BbsAccess& bbs, std::string_view leaf) {
  return bbs.main_directory + "MWORK\\" + std::string(leaf);
}

std::string ConferenceDigits(int32_t conference) { return PadLeft(IntText(conference), '0', 4); }

}  // namespace

// A failure on a TriBBS file, worded as its console line words it.
Failure BbsFileFailure(std::string_view name, dos::DosError code) {
  const char* text = BbsErrorText(code);
  return Fail(code,
              std::string(text ? text : "DOS error " + std::to_string(dos::Number(code)) + ": ") +
                  std::string(name));
}

void ReportBbsFileError(Console& console, std::string_view name, dos::DosError code) {
  std::string line = "\xFE Error - ";
  if (const char* text = BbsErrorText(code)) {
    line += text;
    line += name;
  }
  console.Line(line);
}

// ---- BbsDataFile -----------------------------------------------------------

Status BbsDataFile::Open(std::string_view full_name) {
  Close();
  name_ = CutTo(full_name, 80);
  if (Status e = file_.Open(full_name, dos::OpenMode::kReadWrite); !e) {
    ReportBbsFileError(console_, name_, e.dos_error());
    return BbsFileFailure(name_, e.dos_error());
  }
  return {};
}

void BbsDataFile::Close() {
  if (file_.IsOpen()) (void)file_.Close();
}

Status BbsDataFile::ReadRecord(int32_t n, size_t size, uint8_t* buffer) {
  if (!file_.IsOpen()) return BbsFileFailure(name_, dos::kFileNotOpen);
  if (n < 1) return BbsFileFailure(name_, dos::kDiskReadError);
  Result<size_t> got = file_.ReadAt(uint64_t(n - 1) * size, buffer, size);
  if (!got) ReportBbsFileError(console_, name_, got.dos_error());
  if (!got || *got < size) {
    std::memset(buffer, 0, size);
    return BbsFileFailure(name_, !got ? got.dos_error() : dos::kDiskReadError);
  }
  return {};
}

Status BbsDataFile::WriteRecord(int32_t n, size_t size, const uint8_t* buffer) {
  if (!file_.IsOpen()) return BbsFileFailure(name_, dos::kFileNotOpen);
  if (n < 1) return BbsFileFailure(name_, dos::kDiskWriteError);
  if (Status e = file_.WriteAt(uint64_t(n - 1) * size, buffer, size); !e) {
    ReportBbsFileError(console_, name_, e.dos_error());
    return BbsFileFailure(name_, e.dos_error());
  }
  return {};
}

int32_t BbsDataFile::RecordCount(size_t size) {
  if (!file_.IsOpen()) return -1;
  Result<uint64_t> bytes = file_.Size();
  if (!bytes) {
    ReportBbsFileError(console_, name_, bytes.dos_error());
    return -1;
  }
  uint64_t count = *bytes / size;
  return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

Status BbsDataFile::AppendRecord(size_t size, const uint8_t* buffer) {
  int32_t count = RecordCount(size);
  if (count < 0)
    return BbsFileFailure(name_, file_.IsOpen() ? dos::kDiskReadError : dos::kFileNotOpen);
  return WriteRecord(count + 1, size, buffer);
}

// ---- Start-up --------------------------------------------------------------

std::string FileAreaFileName(const BbsAccess& bbs) { return Mwork(bbs, "FAREA.DAT"); }
std::string ConferenceFileName(const BbsAccess& bbs) { return Mwork(bbs, "MCONF.DAT"); }
std::string MessageHeaderFileName(const BbsAccess& bbs, int32_t conference) {
  return Mwork(bbs, "M" + ConferenceDigits(conference) + ".HDR");
}
std::string MessageTextFileName(const BbsAccess& bbs, int32_t conference) {
  return Mwork(bbs, "M" + ConferenceDigits(conference) + ".TXT");
}

void InitBbsAccess(BbsAccess& bbs, Console& console, std::string_view bbs_path) {
  bbs.node_directory = CutTo(bbs_path, 80);
  if (bbs.node_directory.empty() || bbs.node_directory.back() != '\\') {
    if (bbs.node_directory.size() >= 80) bbs.node_directory.resize(79);
    bbs.node_directory += '\\';
  }

  std::array<uint8_t, kSystemDataSize> system_data{};
  BbsDataFile sysdat(console);
  if (sysdat.Open(bbs.node_directory + "SYSDAT2.DAT")) {
    // A short SYSDAT2.DAT reads as zeros: no main directory, the node's stands in.
    (void)sysdat.ReadRecord(1, kSystemDataSize, system_data.data());
    sysdat.Close();
  }
  bbs.main_directory = CutTo(TextAt(system_data.data(), system_data.size(), 0), 80);
  // Without a main directory the MWORK names would point into the current
  // directory; the board's node directory is the nearer guess.
  if (bbs.main_directory.empty()) bbs.main_directory = bbs.node_directory;

  BbsDataFile areas(console);
  if (OpenFileAreas(bbs, areas)) {
    FileAreaCount(areas);
    CloseFileAreas(areas);
  }
  BbsDataFile conferences(console);
  if (OpenConferences(bbs, conferences)) {
    ConferenceCount(conferences);
    CloseConferences(conferences);
  }
}

// ---- File areas ------------------------------------------------------------

Status OpenFileAreas(const BbsAccess& bbs, BbsDataFile& file) {
  return file.Open(FileAreaFileName(bbs));
}
void CloseFileAreas(BbsDataFile& file) { file.Close(); }
int32_t FileAreaCount(BbsDataFile& file) { return file.RecordCount(kFileAreaSize); }
Status ReadFileArea(BbsDataFile& file, int32_t n, FileAreaRecord* record) {
  return file.ReadRecord(n, kFileAreaSize, record->bytes.data());
}

Status LoadFileArea(const BbsAccess& bbs, Console& console, int32_t n, FileAreaRecord* record) {
  BbsDataFile file(console);
  TRY(OpenFileAreas(bbs, file));
  Status read = ReadFileArea(file, n, record);
  CloseFileAreas(file);
  return read;
}

int32_t FileAreaCount(const BbsAccess& bbs, Console& console) {
  BbsDataFile file(console);
  if (!OpenFileAreas(bbs, file)) return -1;  // told on the console
  int32_t count = FileAreaCount(file);
  CloseFileAreas(file);
  return count;
}

std::string FileAreaName(const FileAreaRecord& r) {
  return TextAt(r.bytes.data(), r.bytes.size(), 0);
}
std::string FilePath(const FileAreaRecord& r) { return TextAt(r.bytes.data(), r.bytes.size(), 41); }
std::string ListingFile(const FileAreaRecord& r) {
  return TextAt(r.bytes.data(), r.bytes.size(), 203);
}
std::string IndexFile(const FileAreaRecord& r) {
  return TextAt(r.bytes.data(), r.bytes.size(), 365);
}
void SetFileAreaName(FileAreaRecord* r, std::string_view name) {
  SetTextAt(r->bytes.data(), 0, 41, name);
}

// ---- Conferences -----------------------------------------------------------

Status OpenConferences(const BbsAccess& bbs, BbsDataFile& file) {
  return file.Open(ConferenceFileName(bbs));
}
void CloseConferences(BbsDataFile& file) { file.Close(); }
int32_t ConferenceCount(BbsDataFile& file) { return file.RecordCount(kConferenceSize); }

Status ReadConference(BbsDataFile& file, int32_t n, ConferenceRecord* record) {
  if (!file.IsOpen()) file.console().Line("Error");
  return file.ReadRecord(n, kConferenceSize, record->bytes.data());
}

Status WriteConference(BbsDataFile& file, int32_t n, const ConferenceRecord& record) {
  return file.WriteRecord(n, kConferenceSize, record.bytes.data());
}
int32_t HighestMessage(const ConferenceRecord& r) {
  return int32_t(le::GetU32(r.bytes.data(), 47));
}
void SetHighestMessage(ConferenceRecord* r, int32_t number) {
  le::PutU32(r->bytes.data(), 47, uint32_t(number));
}

// ---- Message headers -------------------------------------------------------

void ClearMessageHeader(MessageHeader* h) { h->bytes.fill(0); }
void SetFromName(MessageHeader* h, std::string_view name) {
  SetTextAt(h->bytes.data(), 0, 61, name);
}
void SetToName(MessageHeader* h, std::string_view name) {
  SetTextAt(h->bytes.data(), 61, 122, name);
}
void SetSubject(MessageHeader* h, std::string_view s) { SetTextAt(h->bytes.data(), 122, 295, s); }
void SetTextOffset(MessageHeader* h, uint32_t v) { le::PutU32(h->bytes.data(), 295, v); }
void SetTextLength(MessageHeader* h, uint32_t v) { le::PutU32(h->bytes.data(), 299, v); }
void SetMessageNumber(MessageHeader* h, int32_t v) {
  le::PutU32(h->bytes.data(), 303, uint32_t(v));
}
void SetFromHash(MessageHeader* h, uint32_t v) { le::PutU32(h->bytes.data(), 311, v); }
void SetToHash(MessageHeader* h, uint32_t v) { le::PutU32(h->bytes.data(), 315, v); }
void ClearFlagBit2(MessageHeader* h) { h->bytes[319] &= uint8_t(~0x04); }

Status OpenMessageHeaders(const BbsAccess& bbs, BbsDataFile& file, int32_t conference) {
  return file.Open(MessageHeaderFileName(bbs, conference));
}
Status AppendMessageHeader(BbsDataFile& file, const MessageHeader& header) {
  return file.AppendRecord(kMessageHeaderSize, header.bytes.data());
}
void CloseMessageHeaders(BbsDataFile& file) { file.Close(); }

// ---- Posting and collecting -------------------------------------------------

uint32_t NameHash(std::string_view text) {
  uint32_t h = 0;
  for (char ch : text) {
    uint8_t c = uint8_t(ch);
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    h = (h * 256 + c) % 65521;
  }
  return h;
}

void AddNewFilesLine(BbsAccess& bbs, std::string_view line) {
  if (bbs.new_files_text.empty()) bbs.new_files_text = " ";
  bbs.new_files_text += line;
  bbs.new_files_text += '\r';
}

namespace {

// Appends the new-files text, a blank and a NUL to the conference's .TXT
// (created when missing); *offset gets where it starts.
bool AppendMessageText(const BbsAccess& bbs, Console& console, int32_t conference, uint32_t* offset,
                       uint32_t* length) {
  std::string name = MessageTextFileName(bbs, conference);
  dos::DosFile text;
  Status e = text.Open(name, dos::OpenMode::kReadWrite);
  if (e.dos_error() == dos::kFileNotFound) e = text.Open(name, dos::OpenMode::kCreate);
  if (!e) {
    ReportBbsFileError(console, name, e.dos_error());
    return false;
  }
  Result<uint64_t> size = text.Size();
  if (size) {
    std::string bytes = bbs.new_files_text;
    bytes += ' ';
    bytes += '\0';
    e = text.WriteAt(*size, bytes.data(), bytes.size());
    *offset = uint32_t(*size);
    *length = uint32_t(bytes.size());
  } else {
    e = size.error();
  }
  if (e) e = text.Close();
  if (!e) {
    ReportBbsFileError(console, name, e.dos_error());
    return false;
  }
  return true;
}

}  // namespace

void AppendMessage(BbsAccess& bbs, Console& console, int32_t conference, std::string_view from,
                   std::string_view to, std::string_view subject) {
  BbsDataFile conferences(console);
  (void)OpenConferences(bbs, conferences);  // a closed file fails the read below
  ConferenceRecord record;
  if (!ReadConference(conferences, conference, &record)) {
    // A conference beyond the end of MCONF.DAT is no conference: its number
    // would be invented, so nothing is posted.
    if (conferences.IsOpen()) ReportBbsFileError(console, conferences.name(), dos::kDiskReadError);
    CloseConferences(conferences);
    return;
  }

  MessageHeader header;
  ClearMessageHeader(&header);
  SetFromName(&header, from);
  SetToName(&header, to);
  SetSubject(&header, subject);
  ClearFlagBit2(&header);
  SetFromHash(&header, NameHash(from));
  SetToHash(&header, NameHash(to));

  int32_t number = HighestMessage(record) + 1;
  SetMessageNumber(&header, number);
  SetHighestMessage(&record, number);
  Status stored = WriteConference(conferences, conference, record);
  CloseConferences(conferences);
  if (!stored) return;  // the number was not taken: a later post would reuse it

  uint32_t offset = 0, length = 0;
  if (!AppendMessageText(bbs, console, conference, &offset, &length)) return;
  SetTextOffset(&header, offset);
  SetTextLength(&header, length);

  BbsDataFile headers(console);
  if (OpenMessageHeaders(bbs, headers, conference)) {
    (void)AppendMessageHeader(headers, header);  // its failure is told on the console
    CloseMessageHeaders(headers);
  }
}
