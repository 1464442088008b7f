#include "common/text.h"

#include <cstdio>

#include "platform/dos_name.h"

std::string UpperCase(std::string_view text) { return dos::UpperAscii(text); }

std::string PadRight(std::string_view text, char fill, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  std::string out(text);
  out.append(width - text.size(), fill);
  return out;
}

std::string PadLeft(std::string_view text, char fill, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), fill) + std::string(text);
}

std::string ControlsShown(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 32 && u != '\t') || u == 127) c = '.';
  }
  return out;
}

std::string IntText(int32_t value) { return std::to_string(value); }

bool ParseDecimal(std::string_view text, uint32_t limit, uint32_t* value) {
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

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}
