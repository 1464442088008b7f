#include "netmail/message_text.h"

#include <algorithm>
#include <vector>

#include "common/text.h"

std::string MessageTextReader::RawLine(int width) {
  width = std::clamp(width, 1, 254);
  const bool previous_cut = continues_;
  continues_ = true;
  if (position_ >= text_.size()) {
    at_end_ = true;
    return {};
  }
  // A line is looked for within the next 255 bytes.
  std::string_view bytes = text_.substr(position_, 255);

  std::string line;
  size_t used = 0;
  bool ended_by_cr = false;
  bool dropped_blank = false;
  size_t last_blank = std::string::npos;  // index in line
  size_t last_blank_byte = 0;             // index in bytes
  while (used < bytes.size() && line.size() < size_t(width)) {
    const uint8_t b = uint8_t(bytes[used++]);
    if (b == 0 || b == 10 || b == 0x8D) continue;
    if (b == 13) {
      continues_ = false;
      ended_by_cr = true;
      break;
    }
    if (b == ' ') {
      if (line.empty() && previous_cut && !dropped_blank) {
        dropped_blank = true;
        continue;
      }
      last_blank = line.size();
      last_blank_byte = used - 1;
    }
    line += char(b);
  }
  if (!ended_by_cr && line.size() == size_t(width) && last_blank != std::string::npos) {
    line.resize(last_blank + 1);
    position_ += last_blank_byte + 1;
  } else {
    position_ += used;
  }
  return line;
}

std::string MessageTextReader::Line(int width) {
  std::string line = RawLine(width);
  while (!line.empty() && line[0] == '\x01' && !AtEnd()) line = RawLine(width);
  return line;
}

namespace {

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
  if (colon == std::string_view::npos || !ParseDecimal(word.substr(0, colon), 0xFFFF, &v))
    return false;
  *zone = uint16_t(v);
  return true;
}

}  // namespace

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
  } else if (words.size() >= 2 && ParseDecimal(words[1], 0xFFFF, &v)) {
    (keyword == "TOPT" ? values->dest_point : values->orig_point) = uint16_t(v);
  }
}

ControlLineValues ControlLinesOf(std::string_view text) {
  ControlLineValues values;
  MessageTextReader reader(text);
  while (!reader.AtEnd()) ParseControlLine(reader.RawLine(128), &values);
  return values;
}
