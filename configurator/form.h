// An editor form: a pop-up menu whose items are the field labels, framed
// by an empty first and last item, with each item's value field on its
// line at a fixed column of the menu window.
#pragma once

#include <deque>
#include <string>

#include "configurator/kit/input_field.h"
#include "configurator/kit/menu.h"

class Form {
 public:
  // `col`, `row`: the menu's top-left corner; `value_column`: the window
  // column where the value fields start.
  Form(std::string title, int col, int row, int value_column);

  // Adds the next item (numbered 1, 2, ... in order) with its value field.
  InputField& Add(std::string label, std::string help, int width, FieldFill fill,
                  FieldCase letter_case = FieldCase::kAsTyped, FieldChars chars = FieldChars::kAny);
  // Adds the next item without a value field.
  void AddItem(std::string label, std::string help);

  InputField& field(int number) { return fields_[size_t(number - 1)]; }
  // Screen row of item `number`, and the screen column of a window column.
  int RowOf(int number) const { return row_ + 1 + number; }
  int ColumnOf(int window_column) const { return col_ + window_column - 1; }

  void Show(Ui& ui);
  void DrawFields(Ui& ui);
  // The chosen item's number, or 0 for Esc.
  int Activate(Ui& ui) { return menu_.Activate(ui); }
  void Remove(Ui& ui) { menu_.Remove(ui); }

 private:
  PopupMenu menu_;
  int col_, row_, value_column_;
  int count_ = 0;
  std::deque<InputField> fields_;
  std::deque<bool> has_field_;
};

// "Yes" for a stored 1, else "No".
inline std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }
