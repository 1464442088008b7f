#include "configurator/form.h"

Form::Form(std::string title, int col, int row, int value_column)
    : menu_(std::move(title), col, row), col_(col), row_(row), value_column_(value_column) {
  menu_.AddGap();
}

InputField& Form::Add(std::string label, std::string help, int width, FieldFill fill,
                      FieldCase letter_case, FieldChars chars) {
  ++count_;
  menu_.AddItem(std::move(label), count_, std::move(help));
  fields_.emplace_back(ColumnOf(value_column_), RowOf(count_), width, fill, letter_case, chars);
  has_field_.push_back(true);
  return fields_.back();
}

void Form::AddItem(std::string label, std::string help) {
  ++count_;
  menu_.AddItem(std::move(label), count_, std::move(help));
  fields_.emplace_back();
  has_field_.push_back(false);
}

void Form::Show(Ui& ui) {
  menu_.AddGap();
  menu_.Show(ui);
}

void Form::DrawFields(Ui& ui) {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (has_field_[i]) fields_[i].Draw(ui.screen());
}
