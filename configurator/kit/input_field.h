// A one-line input field at a fixed place of the screen. Typed fields fill
// their unused columns with the shade character; fields that only show a
// value fill with blanks. Editing ends with Enter; the field's other
// control keys (next field, previous field, escape) act as Enter too, so
// what was typed always stays in the field.
#pragma once

#include <string>

#include "configurator/kit/keys.h"
#include "configurator/kit/ui.h"

enum class FieldFill { kShaded, kBlank };
enum class FieldCase { kAsTyped, kUpper };
enum class FieldChars { kAny, kDigits };

class InputField {
 public:
  InputField() = default;
  InputField(int col, int row, int width, FieldFill fill,
             FieldCase letter_case = FieldCase::kAsTyped, FieldChars chars = FieldChars::kAny)
      : col_(col), row_(row), width_(width), fill_(fill), case_(letter_case), chars_(chars) {}

  std::string text;

  // Lets more be typed than the width shows (the text scrolls); while such
  // a field is edited, the right end of row 25 shows how much is typed of
  // the limit, and says so when a key is refused because the text is full.
  void SetLimit(size_t most) { limit_ = most; }

  // Columns shown: the width, cut at the right edge of the screen; a longer
  // text scrolls inside them while it is edited.
  int shown_width() const;
  void Draw(CellScreen& s) const;
  // Puts the cursor into the field until Enter; `first_key`, when not
  // key::kNone, is taken as the first key typed.
  void Edit(Ui& ui, int first_key);
  void Edit(Ui& ui);

 private:
  void DrawFrom(CellScreen& s, size_t first) const;

  void ShowCount(CellScreen& s, bool refused) const;

  int col_ = 1, row_ = 1, width_ = 1;
  size_t limit_ = 0;
  FieldFill fill_ = FieldFill::kShaded;
  FieldCase case_ = FieldCase::kAsTyped;
  FieldChars chars_ = FieldChars::kAny;
};
