#include "core/journal_record.h"

#include <cstdlib>
#include <optional>

#include "common/crc32.h"
#include "common/text.h"

namespace {

constexpr std::string_view kMagicLine = "FERRO JOURNAL 1";
constexpr std::string_view kEndOfHeader = "--";

// One text field of the header: its keyword and the member that holds it,
// in the record or in its TIC values. The same table writes and reads the
// header.
struct TextField {
  const char* keyword;
  std::string JournalRecord::*in_record = nullptr;
  std::string TicInfo::*in_tic = nullptr;
};

constexpr TextField kTextFields[] = {
    {"Tic", &JournalRecord::tic_name},         {"Directory", &JournalRecord::directory},
    {"Area", nullptr, &TicInfo::Area},         {"File", nullptr, &TicInfo::File},
    {"Origin", nullptr, &TicInfo::Origin},     {"Desc", nullptr, &TicInfo::Desc},
    {"Crc", nullptr, &TicInfo::Crc},           {"From", nullptr, &TicInfo::From},
    {"Replaces", nullptr, &TicInfo::Replaces}, {"Magic", nullptr, &TicInfo::Magic},
};
// A record carries no password: the sender's was checked before the record
// was begun, and each downlink's is looked up when its TIC is written. A
// record written before that rule still reads; its password is dropped.
constexpr const char* kOldPasswordKeyword = "Pw";

const std::string& ValueOf(const JournalRecord& r, const TextField& f) {
  return f.in_record ? r.*f.in_record : r.tic.*f.in_tic;
}
std::string& ValueOf(JournalRecord& r, const TextField& f) {
  return f.in_record ? r.*f.in_record : r.tic.*f.in_tic;
}

struct StepName {
  ImportStep step;
  const char* name;
};
constexpr StepName kStepNames[] = {
    {ImportStep::kMoved, "moved"},
    {ImportStep::kListed, "listed"},
    {ImportStep::kIndexed, "indexed"},
    {ImportStep::kTicDeleted, "tic-deleted"},
    {ImportStep::kMagic, "magic"},
    {ImportStep::kHeld, "held"},
    {ImportStep::kDupeRecorded, "dupe-recorded"},
};

void AddLine(std::string* text, std::string_view keyword, std::string_view value) {
  text->append(keyword);
  text->push_back(' ');
  text->append(value);
  text->push_back('\n');
}

// Values never hold a line end (TIC lines are split at them), so a value is
// the rest of its line. Ferro's own values can be trusted to keep that; one
// that broke it would end the line early and fail the reading, never be
// mistaken for another field.
std::string OneLine(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

bool ReadIndex(std::string_view text, size_t count, size_t* index) {
  uint32_t v = 0;
  if (text.size() > 3 || count == 0 || !ParseDecimal(text, uint32_t(count - 1), &v)) return false;
  *index = v;
  return true;
}

// "CRC TIME": the CRC in 8 hex digits, the time in seconds.
bool ReadDupeKey(std::string_view value, JournalRecord* r) {
  size_t cut = value.find(' ');
  if (cut != 8 || cut + 1 >= value.size()) return false;
  uint32_t crc = 0;
  for (char c : value.substr(0, 8)) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
    if (digit < 0) return false;
    crc = crc << 4 | uint32_t(digit);
  }
  std::string time(value.substr(cut + 1));
  char* end = nullptr;
  long long seconds = std::strtoll(time.c_str(), &end, 10);
  if (end == time.c_str() || *end != '\0') return false;
  r->dupe_key.crc = crc;
  r->dupe_time = seconds;
  return true;
}

}  // namespace

bool JournalRecord::StepDone(ImportStep step) const {
  switch (step) {
    case ImportStep::kMoved:
      return moved;
    case ImportStep::kListed:
      return listed;
    case ImportStep::kIndexed:
      return indexed;
    case ImportStep::kTicDeleted:
      return tic_deleted;
    case ImportStep::kMagic:
      return magic;
    case ImportStep::kHeld:
      return held;
    case ImportStep::kDupeRecorded:
      return dupe_recorded;
  }
  return false;
}

void JournalRecord::MarkStep(ImportStep step) {
  switch (step) {
    case ImportStep::kMoved:
      moved = true;
      break;
    case ImportStep::kListed:
      listed = true;
      break;
    case ImportStep::kIndexed:
      indexed = true;
      break;
    case ImportStep::kTicDeleted:
      tic_deleted = true;
      break;
    case ImportStep::kMagic:
      magic = true;
      break;
    case ImportStep::kHeld:
      held = true;
      break;
    case ImportStep::kDupeRecorded:
      dupe_recorded = true;
      break;
  }
}

bool JournalRecord::Finished() const {
  if (!moved || !listed || !indexed || !tic_deleted || !magic) return false;
  if (!dupe_key.file.empty() && !dupe_recorded) return false;
  for (const JournalDownlink& d : downlinks)
    if (!d.done) return false;
  return true;
}

std::string EncodeJournalHeader(const JournalRecord& record) {
  std::string text;
  text.reserve(1024);  // most records: grown once at most
  text += kMagicLine;
  text.push_back('\n');
  for (const TextField& f : kTextFields) AddLine(&text, f.keyword, OneLine(ValueOf(record, f)));
  AddLine(&text, "AreaNumber", std::to_string(record.area_number));
  AddLine(&text, "BbsArea", std::to_string(record.bbs_area_number));
  AddLine(&text, "FileSize", std::to_string(record.file_size));
  AddLine(&text, "UseAka", FormatAddress(record.use_aka));
  // Before Forward, so that a damaged record that can be finished has it.
  if (!record.dupe_key.file.empty()) {
    AddLine(&text, "DupeKey",
            Crc32Text(record.dupe_key.crc) + " " + std::to_string(record.dupe_time));
    AddLine(&text, "DupeArea", OneLine(record.dupe_key.area));
    AddLine(&text, "DupeFile", OneLine(record.dupe_key.file));
  }
  AddLine(&text, "Forward", record.forward ? "yes" : "no");
  if (record.tic.HasSize) AddLine(&text, "Size", OneLine(record.tic.Size));
  for (const PassedTicLine& p : record.tic.Passed)
    AddLine(&text, "Passed", OneLine(p.keyword + " " + p.line));
  for (const std::string& s : record.seen_by) AddLine(&text, "SeenBy", OneLine(s));
  for (const std::string& p : record.path) AddLine(&text, "PathLine", OneLine(p));
  for (const JournalDownlink& d : record.downlinks)
    AddLine(&text, "Downlink", FormatAddress(d.address));
  text.append(kEndOfHeader);
  text.push_back('\n');
  return text;
}

std::string StepMarkLine(ImportStep step) {
  for (const StepName& s : kStepNames)
    if (s.step == step) return std::string("Done ") + s.name + "\n";
  return {};
}

std::string EncodeJournalRecord(const JournalRecord& record) {
  std::string text = EncodeJournalHeader(record);
  for (const StepName& s : kStepNames)
    if (record.StepDone(s.step)) text += StepMarkLine(s.step);
  for (size_t k = 0; k < record.downlinks.size(); ++k) {
    const JournalDownlink& d = record.downlinks[k];
    if (!d.tic_name.empty()) text += TicForMarkLine(k, d.tic_name);
    if (d.done) text += DownlinkDoneMarkLine(k);
  }
  return text;
}

std::string TicForMarkLine(size_t downlink, const std::string& tic_name) {
  const std::string number = std::to_string(downlink);
  std::string line;
  line.reserve(9 + number.size() + tic_name.size());
  line.append("TicFor ").append(number).append(" ").append(tic_name).append("\n");
  return line;
}

std::string DownlinkDoneMarkLine(size_t downlink) {
  const std::string number = std::to_string(downlink);
  std::string line;
  line.reserve(15 + number.size());
  line.append("Done downlink ").append(number).append("\n");
  return line;
}

namespace {

// A line's keyword and what follows its first blank ("" when none).
void SplitKeyword(std::string_view line, std::string_view* keyword, std::string_view* value) {
  const size_t blank = line.find(' ');
  *keyword = line.substr(0, blank);
  *value = blank == std::string_view::npos ? "" : line.substr(blank + 1);
}

// One mark line, split at its first blank, done on *r; false when it does
// not read as a mark. `keep_names` keeps the TIC names it gives.
bool ReadMark(std::string_view keyword, std::string_view value, bool keep_names,
              JournalRecord* out) {
  JournalRecord& r = *out;
  size_t index = 0;
  if (keyword == "Done") {
    for (const StepName& s : kStepNames) {
      if (value == s.name) {
        r.MarkStep(s.step);
        return true;
      }
    }
    if (value.rfind("downlink ", 0) != 0 || !ReadIndex(value.substr(9), r.downlinks.size(), &index))
      return false;
    r.downlinks[index].done = true;
    return true;
  }
  if (keyword != "TicFor") return false;
  size_t cut = value.find(' ');
  if (cut == std::string_view::npos || !ReadIndex(value.substr(0, cut), r.downlinks.size(), &index))
    return false;
  if (keep_names) r.downlinks[index].tic_name = std::string(value.substr(cut + 1));
  return true;
}

// What a reading keeps of the header: all of it, or only what tells
// whether the record is finished (its downlinks and dupe file); every line
// is read and checked alike.
enum class Keep { kAll, kProgress };

// Reads header and marks into *r up to the first line that does not read,
// and answers what that line was; r then holds what came before it.
// *fixed_read is set once every field before the lists has been read.
std::optional<Failure> DecodeInto(std::string_view text, JournalRecord* out, bool* fixed_read,
                                  Keep keep = Keep::kAll) {
  const bool all = keep == Keep::kAll;
  JournalRecord& r = *out;
  bool in_header = true;
  bool first = true;
  bool ended = false;
  size_t line_number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;  // a mark cut short: not done
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    auto bad = [&] {
      return Fail("line " + std::to_string(line_number) +
                  " does not read: " + std::string(line.substr(0, 60)));
    };
    if (first) {
      if (line != kMagicLine) return Fail("not a journal record");
      first = false;
      continue;
    }
    if (in_header && line == kEndOfHeader) {
      in_header = false;
      ended = true;
      continue;
    }
    std::string_view keyword, value;
    SplitKeyword(line, &keyword, &value);
    if (in_header) {
      bool taken = false;
      for (const TextField& f : kTextFields) {
        if (keyword == f.keyword) {
          if (all) ValueOf(r, f) = std::string(value);
          taken = true;
          break;
        }
      }
      if (taken || keyword == kOldPasswordKeyword) continue;
      if (keyword == "AreaNumber") {
        r.area_number = std::atoi(std::string(value).c_str());
      } else if (keyword == "BbsArea") {
        r.bbs_area_number = std::atoi(std::string(value).c_str());
      } else if (keyword == "FileSize") {
        r.file_size = std::strtoull(std::string(value).c_str(), nullptr, 10);
      } else if (keyword == "UseAka") {
        r.use_aka = ParseAddress(value);
      } else if (keyword == "DupeKey") {
        if (!ReadDupeKey(value, &r)) return bad();
      } else if (keyword == "DupeArea") {
        if (all) r.dupe_key.area = std::string(value);
      } else if (keyword == "DupeFile") {
        r.dupe_key.file = std::string(value);
      } else if (keyword == "Forward") {
        r.forward = value == "yes";
        *fixed_read = true;
      } else if (keyword == "Size") {
        r.tic.Size = std::string(value);
        r.tic.HasSize = true;
      } else if (keyword == "Passed") {
        size_t cut = value.find(' ');
        if (cut == std::string_view::npos) return bad();
        if (all)
          r.tic.Passed.push_back(
              {std::string(value.substr(0, cut)), std::string(value.substr(cut + 1))});
      } else if (keyword == "SeenBy") {
        if (all) r.seen_by.emplace_back(value);
      } else if (keyword == "PathLine") {
        if (all) r.path.emplace_back(value);
      } else if (keyword == "Downlink") {
        std::optional<FidoAddress> a = ReadAddress(value);
        if (!a) return bad();
        r.downlinks.push_back({*a, {}, false});
      } else {
        return bad();
      }
      continue;
    }
    // The marks.
    if (!ReadMark(keyword, value, all, &r)) return bad();
  }
  if (first) return Fail("an empty journal record");
  if (!ended) return Fail("a journal record without its whole header");
  return std::nullopt;
}

}  // namespace

Result<JournalRecord> DecodeJournalRecord(std::string_view text) {
  JournalRecord r;
  bool fixed_read = false;
  if (std::optional<Failure> bad = DecodeInto(text, &r, &fixed_read)) return *bad;
  return r;
}

bool HasWholeHeader(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    if (text.substr(at, end - at) == kEndOfHeader) return true;
    at = end + 1;
  }
  return false;
}

Result<bool> JournalRecordFinished(std::string_view text) {
  JournalRecord r;
  bool fixed_read = false;
  if (std::optional<Failure> bad = DecodeInto(text, &r, &fixed_read, Keep::kProgress)) return *bad;
  return r.Finished();
}

JournalRecord ProgressOf(const JournalRecord& record) {
  JournalRecord p;
  p.moved = record.moved;
  p.listed = record.listed;
  p.indexed = record.indexed;
  p.tic_deleted = record.tic_deleted;
  p.magic = record.magic;
  p.held = record.held;
  p.dupe_recorded = record.dupe_recorded;
  if (!record.dupe_key.file.empty()) p.dupe_key.file = "-";
  p.downlinks.reserve(record.downlinks.size());
  for (const JournalDownlink& d : record.downlinks) p.downlinks.push_back({{}, {}, d.done});
  return p;
}

Status ApplyJournalMarks(std::string_view lines, JournalRecord* progress) {
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    if (end == std::string_view::npos) end = lines.size();
    const std::string_view line = lines.substr(at, end - at);
    at = end + 1;
    std::string_view keyword, value;
    SplitKeyword(line, &keyword, &value);
    if (!ReadMark(keyword, value, false, progress))
      return Fail("a mark does not read: " + std::string(line.substr(0, 60)));
  }
  return {};
}

ReadablePart DecodeReadablePart(std::string_view text) {
  ReadablePart part;
  bool fixed_read = false;
  (void)DecodeInto(text, &part.record, &fixed_read);
  const JournalRecord& r = part.record;
  part.finishable =
      fixed_read && !r.tic_name.empty() && !r.tic.File.empty() && !r.directory.empty();
  return part;
}

std::string EncodeJournalMarks(const JournalRecord& record) {
  std::string text;
  for (const StepName& s : kStepNames)
    if (record.StepDone(s.step)) text += StepMarkLine(s.step);
  for (size_t k = 0; k < record.downlinks.size(); ++k) {
    const JournalDownlink& d = record.downlinks[k];
    if (!d.tic_name.empty()) text += TicForMarkLine(k, OneLine(d.tic_name));
    if (d.done) text += DownlinkDoneMarkLine(k);
  }
  return text;
}
