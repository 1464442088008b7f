// Reading a stored message's text: lines as a reader of a fixed width sees
// them, and what the control lines among them say.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The lines of a text, from its top. A line ends at a CR; one longer than
// the width is cut after its last blank within the width (or at the width
// when it has none), and one blank at the start of the piece after a cut
// is dropped. LF, soft CR (0x8D) and zero bytes are passed over.
class MessageTextReader {
 public:
  explicit MessageTextReader(std::string_view text) : text_(text) {}

  // True once a line was asked for after the last one.
  bool AtEnd() const { return at_end_; }
  // The next line, at most `width` (1..254) characters.
  std::string RawLine(int width);
  // RawLine, passing over lines that begin with byte 1 (unless the text
  // ends with one).
  std::string Line(int width);

 private:
  std::string_view text_;
  size_t position_ = 0;
  bool at_end_ = false;
  bool continues_ = false;  // the last line was cut rather than ended by a CR
};

// The zones and points that the control lines of a text name.
struct ControlLineValues {
  uint16_t dest_zone = 0, orig_zone = 0;  // 0 = not named
  uint16_t dest_point = 0, orig_point = 0;
  std::string msgid;  // the value of the first MSGID line, blanks around it dropped
};

// Takes what one line of the text says: INTL, TOPT, FMPT and MSGID (with or
// without the byte 1 in front, after one optional LF). Values that are not
// decimal numbers of 16 bits leave what was known.
void ParseControlLine(std::string_view line, ControlLineValues* values);

// What every line of the text says, the lines read 128 characters wide.
ControlLineValues ControlLinesOf(std::string_view text);
