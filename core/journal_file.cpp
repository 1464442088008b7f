#include "core/journal_file.h"

#include <algorithm>

#include "common/text.h"
#include "core/journal_record.h"

namespace {

constexpr size_t kNumberWidth = 8;
constexpr std::string_view kDoneWith = "~";

std::string NumberPrefix(uint32_t number) {
  std::string digits = std::to_string(number);
  std::string prefix = "@";
  prefix.append(kNumberWidth - std::min(kNumberWidth, digits.size()), '0');
  prefix += digits;
  prefix += ' ';
  return prefix;
}

// A line's record and what follows its prefix; false when the line has no
// prefix (the file's own record's line).
bool ReadPrefix(std::string_view line, uint32_t* number, std::string_view* rest) {
  if (line.size() < kNumberWidth + 2 || line[0] != '@' || line[kNumberWidth + 1] != ' ')
    return false;
  uint32_t n = 0;
  if (!ParseDecimal(line.substr(1, kNumberWidth), 99999999, &n) || n == 0) return false;
  *number = n;
  *rest = line.substr(kNumberWidth + 2);
  return true;
}

}  // namespace

JournalFileContents SplitJournalFile(uint32_t own, std::string_view text) {
  JournalFileContents contents;
  contents.highest_number = own;
  std::vector<JournalFileRecord> records{{own, {}}};
  std::vector<bool> done_with{false};
  auto slot = [&](uint32_t number) -> size_t {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].number == number) return i;
    records.push_back({number, {}});
    done_with.push_back(false);
    return records.size() - 1;
  };
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      const std::string_view cut = text.substr(at);
      std::string_view rest = cut;
      contents.cut_owner = own;
      (void)ReadPrefix(cut, &contents.cut_owner, &rest);
      contents.cut_line = std::string(rest);
      break;
    }
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    contents.whole_length = at;
    uint32_t number = own;
    std::string_view rest = line;
    if (ReadPrefix(line, &number, &rest))
      contents.highest_number = std::max(contents.highest_number, number);
    const size_t i = slot(number);
    if (rest == kDoneWith) {
      done_with[i] = true;
      continue;
    }
    records[i].text.append(rest);
    records[i].text += '\n';
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (done_with[i]) continue;
    // The file's own record is there unless done with, even empty (that is
    // a damaged record); a later one only with its whole header.
    if (i == 0 || HasWholeHeader(records[i].text))
      contents.records.push_back(std::move(records[i]));
  }
  return contents;
}

std::string JournalFileLines(uint32_t own, uint32_t number, std::string_view lines) {
  if (number == own) return std::string(lines);
  const std::string prefix = NumberPrefix(number);
  std::string out;
  out.reserve(lines.size() + prefix.size() * (LineEndsIn(lines) + 1));
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    if (end == std::string_view::npos) end = lines.size() - 1;
    out += prefix;
    out.append(lines.substr(at, end + 1 - at));
    at = end + 1;
  }
  return out;
}

std::string DoneWithLine(uint32_t number) {
  return NumberPrefix(number) + std::string(kDoneWith) + "\n";
}

std::string JournalFileWithout(uint32_t own, std::string_view text, uint32_t number) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    const std::string_view line = text.substr(at, end + 1 - at);
    at = end + 1;
    uint32_t of = own;
    std::string_view rest;
    (void)ReadPrefix(line.substr(0, line.size() - 1), &of, &rest);
    if (of != number) out.append(line);
  }
  return out;
}
