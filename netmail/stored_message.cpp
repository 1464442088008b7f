#include "netmail/stored_message.h"

#include <vector>

#include "common/text.h"

uint32_t PackedDateTime(const DosDateTime& t) {
  uint32_t time = uint32_t(t.hour) * 2048 + uint32_t(t.minute) * 32 + uint32_t(t.second) / 2;
  uint32_t date = uint32_t(t.year - 1980) * 512 + uint32_t(t.month) * 32 + uint32_t(t.day);
  return ((date & 0xFFFF) << 16) | (time & 0xFFFF);
}

DosDateTime UnpackDateTime(uint32_t packed) {
  DosDateTime t;
  uint32_t time = packed & 0xFFFF, date = packed >> 16;
  t.hour = int(time >> 11);
  t.minute = int((time >> 5) & 63);
  t.second = int(time & 31) * 2;
  t.year = 1980 + int(date >> 9);
  t.month = int((date >> 5) & 15);
  t.day = int(date & 31);
  t.hundredths = 0;
  t.day_of_week = t.month >= 1 && t.month <= 12 ? DayOfWeek(t.year, t.month, t.day) : 0;
  return t;
}

const char* MonthName(int month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "???";
}

int32_t NumberSet::Highest() const {
  for (size_t i = kBytes; i-- > 0;) {
    if (bits_[i] == 0) continue;
    for (int b = 7; b >= 0; --b)
      if ((bits_[i] >> b) & 1) return int32_t(i * 8 + size_t(b));
  }
  return 0;
}

int32_t NumberSet::NextNew() const {
  int32_t above = Highest();
  if (high_water_ > above) above = high_water_;
  return (above < 1 ? 1 : above) + 1;
}

namespace {

// A decimal number of 0..limit made of digits only (no sign, no blanks).
bool DecimalValue(std::string_view text, uint32_t limit, uint32_t* value) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v > limit) return false;
  *value = v;
  return true;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ';')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ';') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// The zone of "zone:net/node": the digits before the colon.
bool ZoneOf(std::string_view word, uint16_t* zone) {
  size_t colon = word.find(':');
  uint32_t v = 0;
  if (colon == std::string_view::npos || !DecimalValue(word.substr(0, colon), 0xFFFF, &v))
    return false;
  *zone = uint16_t(v);
  return true;
}

}  // namespace

int32_t MessageNumberOfName(std::string_view name) {
  uint32_t n = 0;
  if (!DecimalValue(name.substr(0, name.find('.')), uint32_t(msg::kHighestMessageNumber), &n))
    return 0;
  return int32_t(n);
}

void ParseControlLine(std::string_view line, ControlLineValues* values) {
  if (!line.empty() && line[0] == '\n') line.remove_prefix(1);
  if (!line.empty() && line[0] == '\x01') line.remove_prefix(1);
  if (line.starts_with("MSGID:")) {
    if (values->msgid.empty()) {
      std::string_view value = line.substr(6);
      size_t first = value.find_first_not_of(" \t");
      size_t last = value.find_last_not_of(" \t");
      if (first != std::string_view::npos) values->msgid = value.substr(first, last - first + 1);
    }
    return;
  }
  std::string keyword = UpperCase(line.substr(0, 4));
  if (keyword != "INTL" && keyword != "TOPT" && keyword != "FMPT") return;
  std::vector<std::string_view> words = Words(line);
  uint32_t v = 0;
  if (keyword == "INTL") {
    if (words.size() >= 2) ZoneOf(words[1], &values->dest_zone);
    if (words.size() >= 3) ZoneOf(words[2], &values->orig_zone);
  } else if (words.size() >= 2 && DecimalValue(words[1], 0xFFFF, &v)) {
    (keyword == "TOPT" ? values->dest_point : values->orig_point) = uint16_t(v);
  }
}
