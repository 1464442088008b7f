/*
 * Keeps netmail as one numbered file per message in a directory, composing new messages and
 * reading stored ones. StartNew opens a temporary file with a zeroed header, the setters patch
 * fields at fixed offsets, text is appended, and Save adds the dates, picks a number and renames
 * the file. For reading, MoveFirst and MoveNext choose a number from numbers_, ReadHeader loads
 * that message and ReadRawLine walks its text. Both sides share file_ and text_position_, so
 * StartNew closes an open message and ReadHeader throws away an unsaved composition.
 */
#include "netmail/stored_message_area.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "netmail/message_numbers.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/exact_entry.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/name_lookup.h"

namespace {

// A number of two characters of a text; 0 when they are not digits.
int TwoDigitValue(std::string_view text, size_t at) {
  if (text.size() < at + 2) return 0;
  char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

uint16_t WordAt(const std::array<uint8_t, msg::kHeaderSize>& h, size_t at) {
  return uint16_t(h[at] | (h[at + 1] << 8));
}

std::string TextAt(const std::array<uint8_t, msg::kHeaderSize>& h, size_t at, size_t max) {
  std::string out;
  for (size_t i = at; i < at + max && h[i] != 0; ++i) out += char(h[i]);
  return out;
}

}  // namespace

StoredMessageArea::~StoredMessageArea() {
  CloseMessage();
  DiscardComposition();
}

// The cut to 110 comes before the backslash is added, so the result can be 111 characters long. An
// empty location stays empty, and Open then resolves "." instead.
void StoredMessageArea::SetLocation(std::string_view location) {
  directory_ = CutTo(location, 110);
  if (!directory_.empty() && directory_.back() != '\\') directory_ += '\\';
}

uint16_t StoredMessageArea::Open() {
  dos::HostPath hp = dos::ResolveHostPath(directory_.empty() ? "." : directory_);
  host_directory_ = hp.path;
  if (!host_directory_.empty() && host_directory_.back() != '/') host_directory_ += '/';
  // The numbers as a scan would find them, from what this run already knows
  // of the directory while nothing else has changed it.
  if (host_directory_.empty() || PresentNumbers(host_directory_, &numbers_) != 0)
    numbers_.Clear();
  return Exists() ? 0 : 500;
}

int StoredMessageArea::Rescan() {
  if (host_directory_.empty()) {
    numbers_.Clear();
    return dos::kPathNotFound;
  }
  return ScanNumbers(host_directory_, &numbers_);
}

bool StoredMessageArea::Exists() {
  dos::DirEntry entry;
  // Open sets host_directory_, so before Open the answer is false. A plain file of that name does
  // not count either.
  return !host_directory_.empty() && dos::ExactEntry(host_directory_, &entry) == 0 &&
         (entry.attributes & dos::kAttrDirectory);
}

std::string StoredMessageArea::MessageFileOf(int32_t n) const {
  if (n < 1 || host_directory_.empty()) return {};
  std::string stem = host_directory_ + std::to_string(n) + ".";
  // The usual spellings first, then every other mix of cases.
  static const char* const kExtensions[] = {"msg", "MSG", "Msg", "mSG", "MsG",
                                            "mSg", "MSg", "msG"};
  for (const char* ext : kExtensions) {
    dos::DirEntry entry;
    if (dos::ExactEntry(stem + ext, &entry) == 0 && !(entry.attributes & dos::kAttrDirectory))
      return stem + ext;
  }
  return {};
}

// --- composing ---

void StoredMessageArea::CloseMessage() {
  if (message_open_) file_.Close();
  message_open_ = false;
}

void StoredMessageArea::DiscardComposition() {
  if (composition_open_) file_.Close();
  composition_open_ = false;
  // The name can outlast the open file: Save closes the file first and may then fail to rename it.
  // Testing the name on its own gets that leftover deleted too.
  if (!composition_name_.empty()) {
    int64_t before = DirectoryStamp(host_directory_);
    dos::DeleteFile(composition_name_);
    NoteOwnChange(host_directory_, before, 0, 0);
    composition_name_.clear();
  }
}

void StoredMessageArea::StartNew() {
  text_position_ = msg::kHeaderSize;
  // Cleared addresses have zone 0, which keeps SetDestination from writing an INTL line with the
  // previous message's origin in it.
  destination_ = {};
  origin_ = {};
  if (composition_open_ || !composition_name_.empty()) DiscardComposition();
  else CloseMessage();
  composition_error_ = 0;

  if (host_directory_.empty()) {
    composition_error_ = dos::kPathNotFound;
    return;
  }
  dos::DosFile file;
  std::string name;
  int64_t before = DirectoryStamp(host_directory_);
  int code = dos::CreateUniqueFile(host_directory_, "ferro", ".tmp", &file, &name);
  if (code == 0) {
    NoteOwnChange(host_directory_, before, 0, 0);
    // The name is recorded before the file is adopted, so that after a failed Adopt
    // DiscardComposition still knows what to delete.
    composition_name_ = name;
    code = file_.Adopt(std::move(file));
  }
  if (code != 0) {
    composition_error_ = code;
    DiscardComposition();
    return;
  }
  composition_open_ = true;
  uint8_t zeros[msg::kHeaderSize] = {};
  WriteAt(0, zeros, sizeof zeros);
}

void StoredMessageArea::WriteAt(uint64_t offset, const void* bytes, size_t n) {
  // With no composition open the write is silently dropped, so the setters can be called after a
  // failed StartNew; Save then returns the reason StartNew kept.
  if (!composition_open_) return;
  int code = file_.Seek(offset);
  if (code == 0) code = file_.WriteBlock(bytes, n);
  if (code != 0 && composition_error_ == 0) composition_error_ = code;
}

void StoredMessageArea::WriteWordAt(uint64_t offset, uint16_t value) {
  uint8_t b[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
  WriteAt(offset, b, 2);
}

void StoredMessageArea::SetSender(std::string_view name) {
  // Writing size + 1 bytes takes in the zero byte of c_str(): a name cut to 35 characters fills
  // its field of 36 exactly.
  std::string t = CutTo(name, msg::kNameLength);
  WriteAt(msg::kFromOffset, t.c_str(), t.size() + 1);
}

void StoredMessageArea::SetRecipient(std::string_view name) {
  std::string t = CutTo(name, msg::kNameLength);
  WriteAt(msg::kToOffset, t.c_str(), t.size() + 1);
}

void StoredMessageArea::SetSubject(std::string_view text) {
  std::string t = CutTo(text, msg::kSubjectLength);
  WriteAt(msg::kSubjectOffset, t.c_str(), t.size() + 1);
}

void StoredMessageArea::SetDateText(std::string_view mm_dd_yy) {
  // Padding to eight characters keeps the fixed positions below valid for a short text. "03-07-26"
  // becomes "07 Mar 26  ", eleven characters written without a zero byte because the time text
  // follows directly.
  date_text_ = PadRight(CutTo(mm_dd_yy, 8), ' ', 8);
  std::string t = date_text_.substr(3, 2) + " " + MonthName(TwoDigitValue(date_text_, 0)) + " " +
                  date_text_.substr(6, 2) + "  ";
  WriteAt(msg::kDateTextOffset, t.data(), t.size());
}

void StoredMessageArea::SetTimeText(std::string_view hh_mm_ss) {
  // Only hours and minutes are kept for the written date, while the header text gets eight
  // characters: "07:05" becomes "07:05:00", and "14:05:08:00" is cut back to "14:05:08".
  time_text_ = CutTo(hh_mm_ss, 5);
  std::string t = PadRight(std::string(hh_mm_ss) + ":00", ' ', 8).substr(0, 8);
  WriteAt(msg::kTimeTextOffset, t.c_str(), t.size() + 1);
}

void StoredMessageArea::SetAttribute(uint16_t bit, bool on) {
  if (!composition_open_) return;
  uint8_t b[2] = {};
  size_t got = 0;
  // While composing, the word lives only in the file, so it is read back before the bit changes;
  // otherwise marking one attribute would clear those set earlier.
  if (file_.Seek(msg::kAttributeOffset) == 0) file_.ReadBlock(b, 2, &got);
  uint16_t word = uint16_t(b[0] | (b[1] << 8));
  word = on ? uint16_t(word | bit) : uint16_t(word & ~bit);
  WriteWordAt(msg::kAttributeOffset, word);
}

void StoredMessageArea::AppendChar(uint8_t byte) {
  if (!composition_open_) return;
  WriteAt(text_position_, &byte, 1);
  ++text_position_;
}

void StoredMessageArea::AppendControl(std::string_view keyword_and_value) {
  // A control line has to begin a line, so a CR is added when the last byte written is not one.
  // Straight after the header there is nothing to look back at.
  if (text_position_ > msg::kHeaderSize && composition_open_) {
    uint8_t before = 0;
    size_t got = 0;
    if (file_.Seek(text_position_ - 1) == 0) file_.ReadBlock(&before, 1, &got);
    if (before != 13) AppendChar(13);
  }
  AppendChar(1);
  AppendText(keyword_and_value);
  AppendChar(13);
}

void StoredMessageArea::SetDestination(FidoAddress a) {
  destination_ = a;
  WriteWordAt(msg::kDestNetOffset, a.net);
  WriteWordAt(msg::kDestNodeOffset, a.node);
  // The header words are written for any mail kind, control lines for netmail only, so SetMailKind
  // has to come before the addresses.
  if (mail_kind_ != kMailKindNetmail) return;
  if (a.point != 0) AppendControl("TOPT " + std::to_string(a.point));
  // INTL names both addresses, so whichever of SetDestination and SetOrigin comes second writes
  // it; zone 0 in the other address is taken as not set yet.
  if (origin_.zone != 0)
    AppendControl("INTL " + FormatNodeAddress(destination_) + " " + FormatNodeAddress(origin_));
}

void StoredMessageArea::SetOrigin(FidoAddress a) {
  origin_ = a;
  WriteWordAt(msg::kOrigNetOffset, a.net);
  WriteWordAt(msg::kOrigNodeOffset, a.node);
  if (mail_kind_ != kMailKindNetmail) return;
  if (a.point != 0) AppendControl("FMPT " + std::to_string(a.point));
  if (destination_.zone != 0)
    AppendControl("INTL " + FormatNodeAddress(destination_) + " " + FormatNodeAddress(origin_));
}

uint16_t StoredMessageArea::Save() {
  saved_name_ = host_directory_.empty() ? directory_ : host_directory_;
  if (!composition_open_) return uint16_t(composition_error_ ? composition_error_ : dos::kFileNotOpen);
  AppendChar(0);
  uint32_t arrived = PackedDateTime(clock_.Now());
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(arrived >> (8 * i));
  WriteAt(msg::kDateArrivedOffset, b, 4);

  DosDateTime written;
  int yy = TwoDigitValue(date_text_, 6);
  // The text "80" gives 1980 and "79" gives 2079; a year without digits counts as 0 and gives
  // 2000.
  written.year = yy > 79 ? 1900 + yy : 2000 + yy;
  written.month = TwoDigitValue(date_text_, 0);
  written.day = TwoDigitValue(date_text_, 3);
  written.hour = TwoDigitValue(time_text_, 0);
  written.minute = TwoDigitValue(time_text_, 3);
  written.second = 0;
  uint32_t packed = PackedDateTime(written);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(packed >> (8 * i));
  WriteAt(msg::kDateWrittenOffset, b, 4);

  // Another program may have written messages since the numbers were read.
  int32_t n = numbers_.NextNew();
  // One lookup in the directory's kept listing, not a probe per spelling.
  if (n > msg::kHighestMessageNumber ||
      !dos::EntryNoCase(host_directory_, std::to_string(n) + ".msg", dos::LookupFor::kNew)
           .empty()) {
    // If this run expected 2 but others have written 1 and 2 meanwhile, the fresh scan moves the
    // next number to 3.
    Rescan();
    n = numbers_.NextNew();
  }
  // Every number is taken: nothing is stored, nothing is replaced.
  if (n > msg::kHighestMessageNumber) return dos::kFileExists;
  numbers_.Add(n);
  saved_name_ = host_directory_ + std::to_string(n) + ".msg";

  // Closing writes out what the buffer still holds, so it has to succeed before the rename shows
  // the file as a message. An earlier write error, kept in composition_error_, stops the rename
  // too.
  int code = file_.Close();
  composition_open_ = false;
  if (code == 0) code = composition_error_;
  if (code == 0) {
    int64_t before = DirectoryStamp(host_directory_);
    // Another program may take the number between the lookup and this point. The rename then fails
    // instead of replacing its message, and composition_name_ stays set so that DiscardComposition
    // can delete the file.
    code = dos::ExactRenameNoReplace(composition_name_,
                                     host_directory_ + std::to_string(n) + ".msg");
    if (code == 0) {
      NoteOwnChange(host_directory_, before, n, 0);
      composition_name_.clear();
    }
  }
  current_ = n;
  return uint16_t(code);
}

// --- reading ---

void StoredMessageArea::ReadHeader() {
  CloseMessage();
  DiscardComposition();
  LineContinues = false;
  header_.fill(0);
  msgid_.clear();

  std::string path = MessageFileOf(current_);
  if (!path.empty() && file_.Open(path, BufferedFile::IfMissing::kFail) == 0) message_open_ = true;
  end_of_text_ = false;
  file_end_ = message_open_ ? uint32_t(std::min<uint64_t>(file_.Size(), UINT32_MAX)) : 0;
  text_start_ = msg::kHeaderSize;
  text_end_ = msg::kHeaderSize;
  text_position_ = msg::kHeaderSize;

  if (message_open_) {
    // A file shorter than a header is no message: it reads as empty.
    size_t got = 0;
    if (file_.Seek(0) != 0 || file_.ReadBlock(header_.data(), header_.size(), &got) != 0 ||
        got < header_.size()) {
      header_.fill(0);
      CloseMessage();
      file_end_ = 0;
    }
  }
  destination_ = {default_zone_, WordAt(header_, msg::kDestNetOffset),
                  WordAt(header_, msg::kDestNodeOffset), 0};
  origin_ = {default_zone_, WordAt(header_, msg::kOrigNetOffset),
             WordAt(header_, msg::kOrigNodeOffset), 0};
  if (!message_open_) return;

  // The text ends at its first zero byte or at the end of the file.
  text_end_ = std::max<uint32_t>(file_end_, msg::kHeaderSize);
  uint8_t chunk[BufferedFile::kWindowSize];
  // The search for the zero byte goes chunk by chunk: a zero at index 5 of the first chunk puts
  // text_end_ at 190 + 5 = 195. A failed read ends the text where that chunk began.
  for (uint32_t at = msg::kHeaderSize; at < text_end_;) {
    size_t got = 0;
    if (file_.Seek(at) != 0 || file_.ReadBlock(chunk, sizeof chunk, &got) != 0 || got == 0) {
      text_end_ = at;
      break;
    }
    if (const void* zero = std::memchr(chunk, 0, got)) {
      text_end_ = at + uint32_t(static_cast<const uint8_t*>(zero) - chunk);
      break;
    }
    at += uint32_t(got);
  }

  ControlLineValues values;
  while (!end_of_text_) ParseControlLine(ReadRawLine(128), &values);
  if (values.dest_zone != 0) destination_.zone = values.dest_zone;
  if (values.orig_zone != 0) origin_.zone = values.orig_zone;
  destination_.point = values.dest_point;
  origin_.point = values.orig_point;
  msgid_ = values.msgid;

  // The pass for control lines left the position at the end of the text; without this reset the
  // caller would read nothing.
  text_position_ = msg::kHeaderSize;
  end_of_text_ = false;
  LineContinues = false;
}

std::string StoredMessageArea::ReadRawLine(int width) {
  width = std::clamp(width, 1, 254);
  bool previous_cut = LineContinues;
  LineContinues = true;
  if (!message_open_ || text_position_ >= text_end_) {
    // The end shows only when a read finds nothing left: just after the last line has been
    // returned, end_of_text_ is still false.
    end_of_text_ = true;
    return {};
  }
  uint8_t bytes[255];
  size_t got = 0;
  size_t want = std::min<size_t>(sizeof bytes, text_end_ - text_position_);
  if (file_.Seek(text_position_) != 0 || file_.ReadBlock(bytes, want, &got) != 0 || got == 0) {
    text_end_ = text_position_;  // what cannot be read ends the text
    end_of_text_ = true;
    return {};
  }

  std::string line;
  // This counts bytes taken from the file, line.size() the characters kept. Skipped bytes make the
  // two differ, so the last blank is remembered by both.
  size_t used = 0;
  bool ended_by_cr = false;
  bool dropped_blank = false;
  size_t last_blank = std::string::npos;  // index in line
  size_t last_blank_byte = 0;             // index in bytes
  while (used < got && line.size() < size_t(width)) {
    uint8_t b = bytes[used++];
    if (b == 0 || b == 10 || b == 0x8D) continue;
    if (b == 13) {
      LineContinues = false;
      ended_by_cr = true;
      break;
    }
    if (b == ' ') {
      // One blank right after a cut is dropped: at width 78, a run of 78 letters, a blank and a
      // word gives the letters, then the word without a leading blank. A second blank is kept.
      if (line.empty() && previous_cut && !dropped_blank) {
        dropped_blank = true;
        continue;
      }
      last_blank = line.size();
      last_blank_byte = used - 1;
    }
    line += char(b);
  }
  // A full line is cut after its last blank and the rest is left for the next call: at width 10,
  // "hello world" gives "hello " and moves on 6 bytes, so "world" comes next. Without a blank the
  // cut falls at the width.
  if (!ended_by_cr && line.size() == size_t(width) && last_blank != std::string::npos) {
    line.resize(last_blank + 1);
    text_position_ += uint32_t(last_blank_byte + 1);
  } else {
    text_position_ += uint32_t(used);
  }
  return line;
}

std::string StoredMessageArea::GetSender() {
  return TextAt(header_, msg::kFromOffset, msg::kNameLength);
}

std::string StoredMessageArea::GetRecipient() {
  return TextAt(header_, msg::kToOffset, msg::kNameLength);
}

std::string StoredMessageArea::GetSubject() {
  return TextAt(header_, msg::kSubjectOffset, msg::kSubjectLength);
}

bool StoredMessageArea::IsReceived() {
  return WordAt(header_, msg::kAttributeOffset) & msg::kAttrReceived;
}

void StoredMessageArea::FindAddressedFirst(std::string_view name1, std::string_view name2) {
  Rescan();
  MessageArea::FindAddressedFirst(name1, name2);
}

void StoredMessageArea::MoveFirst(int32_t number) {
  // Stepping on from number - 1 finds the first message present at or above number, not number
  // alone.
  current_ = number - 1;
  MoveNext();
}

void StoredMessageArea::MoveNext() {
  int32_t n = std::max(current_, 0) + 1;
  while (n <= msg::kHighestMessageNumber && !numbers_.Contains(n)) ++n;
  // 0 stands for no message, which HasCurrent tests; a further MoveNext would begin again at 1.
  current_ = n <= msg::kHighestMessageNumber ? n : 0;
}

uint16_t StoredMessageArea::DeleteCurrent() {
  CloseMessage();
  std::string path = MessageFileOf(current_);
  int code = dos::kFileNotFound;
  if (!path.empty()) {
    int64_t before = DirectoryStamp(host_directory_);
    code = dos::DeleteFile(path);
    if (code == 0) NoteOwnChange(host_directory_, before, 0, current_);
  }
  // The number is forgotten even when the delete failed, so a message already gone does not come
  // up again. current_ is kept, so MoveNext goes on from there.
  numbers_.Remove(current_);
  return uint16_t(code);
}
