// Small text operations shared by both programs. Texts are CP437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// a..z to A..Z; every other byte unchanged (the DOS names' upper-casing:
// one rule for names and texts).
std::string UpperCase(std::string_view text);

// Cut to `width`, or filled on the right with `fill` up to it.
std::string PadRight(std::string_view text, char fill, size_t width);

// Filled on the left with `fill` up to `width`; a text as long or longer is
// cut to its first `width` characters.
std::string PadLeft(std::string_view text, char fill, size_t width);

// Text from another node made safe to show: every control byte (below 32,
// and 127) becomes ".", so that a file name or description cannot drive the
// terminal of whoever reads the log or a listing, and no line end gets
// inside a line. The tab stays, as on the console; bytes from 128 up are
// CP437 text and stay too.
std::string ControlsShown(std::string_view text);

// A decimal number of 0..limit made of digits only (no sign, no blanks, at
// most nine digits); false, and *value untouched, for any other text.
bool ParseDecimal(std::string_view text, uint32_t limit, uint32_t* value);

// Decimal text of a signed 32-bit integer.
std::string IntText(int32_t value);

// The first n characters of a text (all of it when shorter).
inline std::string CutTo(std::string_view text, size_t n) { return std::string(text.substr(0, n)); }

// How many line ends (LF) the text holds, found by the library's search:
// what a flow file or journal appended counts, thousands of lines a run.
inline size_t LineEndsIn(std::string_view text) {
  size_t n = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++n;
  return n;
}

// The text as a JSON string, quotes included: quotes, backslashes and
// control bytes escaped, every other byte as it is (the caller gives UTF-8).
std::string JsonString(std::string_view text);
