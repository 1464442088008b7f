// Access to TriBBS's data files: the board's directories, file areas,
// conferences, message headers and the run's new-files text.
//
// The board's records, as far as this system uses them (little-endian
// numbers; texts end with a NUL byte at a fixed offset):
//
//   SYSDAT2.DAT  node directory, first 256 bytes:  0 MainPath
//   MWORK\FAREA.DAT  4096-byte records, area n = record n:
//       0 FileAreaName   41 FilePath (no trailing "\")
//     203 ListingFile   365 IndexFile (empty: no index)
//   MWORK\MCONF.DAT  1024-byte records, conference n = record n:
//      47 HighestMessage (i32)
//   MWORK\Mnnnn.HDR  1024-byte message headers, appended:
//       0 FromName  61 ToName  122 Subject  295 TextOffset  299 TextLength
//     303 MessageNumber  311 FromHash  315 ToHash  319 Flags
//   MWORK\Mnnnn.TXT  the message texts one after another
//
// Every byte of a TriBBS record that no field above covers belongs to
// TriBBS and is written back as it was read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/result.h"

class Console;

struct BbsAccess {
  std::string node_directory;  // BbsPath with a trailing "\"
  std::string main_directory;  // MainPath of SYSDAT2.DAT, used unchanged
  std::string new_files_text;  // " " then every line followed by CR
};

constexpr size_t kSystemDataSize = 256;
constexpr size_t kFileAreaSize = 4096;
constexpr size_t kConferenceSize = 1024;
constexpr size_t kMessageHeaderSize = 1024;

// The console line of a failed operation on a TriBBS file: character 254,
// " Error - ", the failure's text and the file's name. A code without a text
// gives the prefix only.
void ReportBbsFileError(Console& console, std::string_view name, dos::DosError code);

// An open TriBBS file addressed in records. Other programs may read and
// write the file at the same time; no region is locked.
class BbsDataFile {
 public:
  explicit BbsDataFile(Console& console) : console_(console) {}

  // Opens an existing file for reading and writing; a failure writes its
  // line and leaves the handle closed. Every failure of these operations
  // carries the DOS error and the text of that line ("File Not Found: " and
  // the name).
  [[nodiscard]] Status Open(std::string_view full_name);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& name() const { return name_; }
  Console& console() { return console_; }

  // Nothing for n < 1 or a closed handle (a failure, without a line). A
  // record beyond the end of the file reads as all zero bytes (a failure,
  // kDiskReadError). Done only for a whole record.
  [[nodiscard]] Status ReadRecord(int32_t n, size_t size, uint8_t* buffer);
  // Nothing for n < 1 or a closed handle (a failure without a line); a
  // failing write writes its line.
  [[nodiscard]] Status WriteRecord(int32_t n, size_t size, const uint8_t* buffer);
  // Whole records in the file; -1 when the handle is closed.
  int32_t RecordCount(size_t size);
  [[nodiscard]] Status AppendRecord(size_t size, const uint8_t* buffer);

 private:
  Console& console_;
  dos::DosFile file_;
  std::string name_;
};

// Sets the node directory from BbsPath, reads SYSDAT2.DAT for the main
// directory, and opens FAREA.DAT and MCONF.DAT once each so that a wrong
// BBS directory shows on the console at start. When SYSDAT2.DAT gives no
// main directory, the node directory stands in for it.
void InitBbsAccess(BbsAccess& bbs, Console& console, std::string_view bbs_path);

std::string FileAreaFileName(const BbsAccess& bbs);    // main + "MWORK\FAREA.DAT"
std::string ConferenceFileName(const BbsAccess& bbs);  // main + "MWORK\MCONF.DAT"
// main + "MWORK\M" + four-digit conference number + ".HDR" / ".TXT".
std::string MessageHeaderFileName(const BbsAccess& bbs, int32_t conference);
std::string MessageTextFileName(const BbsAccess& bbs, int32_t conference);

// ---- File areas ------------------------------------------------------------

struct FileAreaRecord {
  std::array<uint8_t, kFileAreaSize> bytes{};
};

[[nodiscard]] Status OpenFileAreas(const BbsAccess& bbs, BbsDataFile& file);
void CloseFileAreas(BbsDataFile& file);
int32_t FileAreaCount(BbsDataFile& file);
[[nodiscard]] Status ReadFileArea(BbsDataFile& file, int32_t n, FileAreaRecord* record);

// Opens FAREA.DAT, reads area n and closes it again. A file that cannot be
// opened leaves *record untouched; callers start from a cleared record.
[[nodiscard]] Status LoadFileArea(const BbsAccess& bbs, Console& console, int32_t n,
                                  FileAreaRecord* record);
// The number of file areas in FAREA.DAT; -1 when it cannot be opened.
int32_t FileAreaCount(const BbsAccess& bbs, Console& console);

// The texts of a loaded record, each up to its NUL (at most 255 characters).
std::string FileAreaName(const FileAreaRecord& record);
std::string FilePath(const FileAreaRecord& record);
std::string ListingFile(const FileAreaRecord& record);
std::string IndexFile(const FileAreaRecord& record);
// Sets the name in memory only; records are never written to FAREA.DAT.
void SetFileAreaName(FileAreaRecord* record, std::string_view name);

// ---- Conferences -----------------------------------------------------------

struct ConferenceRecord {
  std::array<uint8_t, kConferenceSize> bytes{};
};

[[nodiscard]] Status OpenConferences(const BbsAccess& bbs, BbsDataFile& file);
void CloseConferences(BbsDataFile& file);
int32_t ConferenceCount(BbsDataFile& file);
// Writes the console line "Error" first when the file is not open.
[[nodiscard]] Status ReadConference(BbsDataFile& file, int32_t n, ConferenceRecord* record);
[[nodiscard]] Status WriteConference(BbsDataFile& file, int32_t n, const ConferenceRecord& record);
int32_t HighestMessage(const ConferenceRecord& record);
void SetHighestMessage(ConferenceRecord* record, int32_t number);

// ---- Message headers -------------------------------------------------------

struct MessageHeader {
  std::array<uint8_t, kMessageHeaderSize> bytes{};
};

void ClearMessageHeader(MessageHeader* header);
void SetFromName(MessageHeader* header, std::string_view name);
void SetToName(MessageHeader* header, std::string_view name);
void SetSubject(MessageHeader* header, std::string_view subject);
void SetTextOffset(MessageHeader* header, uint32_t offset);
void SetTextLength(MessageHeader* header, uint32_t length);
void SetMessageNumber(MessageHeader* header, int32_t number);
void SetFromHash(MessageHeader* header, uint32_t hash);
void SetToHash(MessageHeader* header, uint32_t hash);
void ClearFlagBit2(MessageHeader* header);

// The .HDR file must exist already.
[[nodiscard]] Status OpenMessageHeaders(const BbsAccess& bbs, BbsDataFile& file,
                                        int32_t conference);
[[nodiscard]] Status AppendMessageHeader(BbsDataFile& file, const MessageHeader& header);
void CloseMessageHeaders(BbsDataFile& file);

// ---- Posting and collecting -------------------------------------------------

// h = (h * 256 + c) mod 65521 over the characters, a..z upper-cased.
// "All" gives 20507, "" gives 0.
uint32_t NameHash(std::string_view text);

// Appends the text as one line (ended by CR) to the new-files text; the
// first line puts a blank in front of the text.
void AddNewFilesLine(BbsAccess& bbs, std::string_view line);

// Stores the new-files text as a new message of the conference: the next
// number from the conference record, the text (then a blank and a NUL) at
// the end of the .TXT file, the header appended to the .HDR file. A step that
// fails writes its line and, so that no header ever carries a number that
// was not read from the conference record or points at text that was not
// written, the steps after it are left out.
void AppendMessage(BbsAccess& bbs, Console& console, int32_t conference, std::string_view from,
                   std::string_view to, std::string_view subject);
