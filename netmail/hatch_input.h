// Keyboard input for the prompts of hatching: lines from standard input.
#pragma once

#include <string>

class LineInput {
 public:
  virtual ~LineInput() = default;
  // The next line, without its line end; false at the end of the input.
  virtual bool ReadLine(std::string* line) = 0;
  // True when the input is a person at a terminal, who sees what they type.
  virtual bool Echoes() const = 0;
};

// Standard input, read line by line (a CR before the LF is dropped). What
// follows a line stays unread, for the next prompt.
class StandardInput : public LineInput {
 public:
  StandardInput();
  bool ReadLine(std::string* line) override;
  bool Echoes() const override { return terminal_; }

 private:
  bool terminal_ = false;
  bool at_end_ = false;
};
