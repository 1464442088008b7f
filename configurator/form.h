// An editor form: a pop-up menu whose items are the field labels, framed
// by an empty first and last item, with each item's value field on its
// line at a fixed column of the menu window. The window is drawn wide
// enough to cover the value fields, so nothing of the desktop shows
// between them.
//
// Each item is bound to what it edits when it is added (a text, a flag, a
// value shown by a word); Run is the one edit loop of every form: it shows
// the form, lets the user choose items until Esc (or F10 where the form
// says so), writes the typed texts back to the texts they are bound to and
// removes the form.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "configurator/kit/input_field.h"
#include "configurator/kit/menu.h"

// How a value field looks and what it takes. `limit` is the most that can
// be typed when it is more than the width (the text scrolls); the form
// then shows the count while typing.
struct FieldLook {
  int width;
  FieldFill fill = FieldFill::kShaded;
  FieldCase letter_case = FieldCase::kAsTyped;
  FieldChars chars = FieldChars::kAny;
  size_t limit = 0;
};

class Form {
 public:
  // `col`, `row`: the menu's top-left corner; `value_column`: the window
  // column where the value fields start.
  Form(std::string title, int col, int row, int value_column);
  // The menu draws the fields through a pointer to the form.
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // A field typed into; Enter on the item edits it. `text` gets what the
  // field holds when the form is left.
  void Text(std::string label, std::string help, FieldLook look, std::string& text);
  // A typed address: what does not read as an address is refused with a
  // message and the field keeps what it held. A domain after an at-sign is
  // taken and dropped ("2:5020/9999@fidonet" is 2:5020/9999).
  void Address(std::string label, std::string help, FieldLook look, std::string& text);
  // A field that shows `shown()` and runs `choose` on Enter (a cycle of
  // words, a pick list).
  void Choice(std::string label, std::string help, FieldLook look,
              std::function<std::string()> shown, std::function<void()> choose);
  // "Yes" or "No" for the flag; Enter turns it over.
  void Toggle(std::string label, std::string help, int width, bool& flag);
  // An item without a value field.
  void Action(std::string label, std::string help, std::function<void()> choose);

  // F10 leaves the form as Esc does (forms opened from a list whose hint
  // says "<F10> to Finish").
  void FinishOnF10() { menu_.LeaveOnF10(); }
  // Reserves window columns up to `window_column` inside the frame (for a
  // note drawn beside a field).
  void Reserve(int window_column);
  // Text shown on the row of item `number` from window column `first`
  // through `last`, blanks after it, drawn with the fields.
  void Note(int number, int first, int last, std::string text, uint8_t attr);

  // Screen row of item `number`, and the screen column of a window column.
  int RowOf(int number) const { return row_ + 1 + number; }
  int ColumnOf(int window_column) const { return col_ + window_column - 1; }

  // The edit loop. `each_round` runs before each choice, after the fields
  // are drawn. A character typed on a text or address item starts editing
  // it, as Enter would, and is typed there.
  void Run(Ui& ui, const std::function<void()>& each_round = {});
  // A form of one typed field: shows it, edits it once, removes it.
  void Prompt(Ui& ui);

 private:
  struct Item {
    enum class Kind { kNone, kText, kAddress, kChoice } kind = Kind::kNone;
    std::string* bound = nullptr;
    std::function<std::string()> shown;
    std::function<void()> choose;
  };
  struct NoteText {
    int row = 0, first = 0, last = 0;
    std::string text;
    uint8_t attr = 0;
  };
  void AddField(std::string label, std::string help, const FieldLook& look, Item item);
  void Show(Ui& ui);
  void DrawOver(CellScreen& s) const;
  void EditAddress(Ui& ui, InputField& field, int first_key = key::kNone);

  PopupMenu menu_;
  int col_, row_, value_column_;
  int count_ = 0;
  int reserved_ = 0;
  std::deque<InputField> fields_;
  std::deque<Item> items_;
  NoteText note_;
};

// "Yes" for a stored 1, else "No".
inline std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }
