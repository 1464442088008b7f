#include "configurator/form.h"

#include <algorithm>

#include "common/fido_address.h"
#include "configurator/kit/message_box.h"

Form::Form(std::string title, int col, int row, int value_column)
    : menu_(std::move(title), col, row), col_(col), row_(row), value_column_(value_column) {
  menu_.AddGap();
  menu_.SetDecoration([this](CellScreen& s) { DrawOver(s); });
}

void Form::AddField(std::string label, std::string help, const FieldLook& look, Item item) {
  ++count_;
  menu_.AddItem(std::move(label), count_, std::move(help));
  // A field that would reach the last screen column is shown one column
  // shorter, so the frame's right border stays; it scrolls, and takes as
  // much as its width says.
  int col = ColumnOf(value_column_);
  int shown = std::min(look.width, kScreenColumns - 1 - col);
  size_t limit = std::max(look.limit, size_t(look.width));
  fields_.emplace_back(col, RowOf(count_), shown, look.fill, look.letter_case, look.chars);
  if (limit > size_t(shown)) fields_.back().SetLimit(limit);
  if (item.bound) fields_.back().text = *item.bound;
  items_.push_back(std::move(item));
  // The frame reaches one blank column past the field's last shown column.
  Reserve(value_column_ + fields_.back().shown_width());
}

void Form::Text(std::string label, std::string help, FieldLook look, std::string& text) {
  AddField(std::move(label), std::move(help), look, Item{Item::Kind::kText, &text, {}, {}});
}

void Form::Address(std::string label, std::string help, FieldLook look, std::string& text) {
  AddField(std::move(label), std::move(help), look, Item{Item::Kind::kAddress, &text, {}, {}});
}

void Form::Choice(std::string label, std::string help, FieldLook look,
                  std::function<std::string()> shown, std::function<void()> choose) {
  AddField(std::move(label), std::move(help), look,
           Item{Item::Kind::kChoice, nullptr, std::move(shown), std::move(choose)});
}

void Form::Toggle(std::string label, std::string help, int width, bool& flag) {
  Choice(
      std::move(label), std::move(help), FieldLook{width, FieldFill::kBlank},
      [&flag] { return YesNo(flag); }, [&flag] { flag = !flag; });
}

void Form::Action(std::string label, std::string help, std::function<void()> choose) {
  ++count_;
  menu_.AddItem(std::move(label), count_, std::move(help));
  fields_.emplace_back();
  items_.push_back(Item{Item::Kind::kNone, nullptr, {}, std::move(choose)});
}

void Form::Reserve(int window_column) {
  // Window column 1 is the left border: the inside runs from column 2.
  int inside = window_column - 1;
  int most = kScreenColumns - col_ - 1;  // the right border stays on the screen
  reserved_ = std::max(reserved_, std::min(inside, most));
  menu_.SetMinimumWidth(reserved_);
}

void Form::Note(int number, int first, int last, std::string text, uint8_t attr) {
  note_ = NoteText{RowOf(number), ColumnOf(first), ColumnOf(last), std::move(text), attr};
}

void Form::DrawOver(CellScreen& s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].kind != Item::Kind::kNone) fields_[i].Draw(s);
  if (note_.row != 0) {
    s.Fill(note_.first, note_.row, note_.last, note_.row, ' ', 0);
    const int width = note_.last - note_.first + 1;
    s.Write(note_.first, note_.row, note_.text.substr(0, size_t(width)), note_.attr);
  }
}

void Form::Show(Ui& ui) {
  menu_.AddGap();
  menu_.Show(ui);
}

void Form::EditAddress(Ui& ui, InputField& field, int first_key) {
  std::string before = field.text;
  field.Edit(ui, first_key);
  if (field.text.find_first_not_of(' ') == std::string::npos) return;  // no address
  if (std::optional<FidoAddress> a = ReadAddress(field.text)) {
    field.text = FormatAddress(*a);
    field.Draw(ui.screen());
    return;
  }
  std::string typed = field.text;
  field.text = before;
  field.Draw(ui.screen());
  ShowMessageBox(ui, " Not an Address ",
                 {typed + " is not an address; the field keeps what it held.",
                  "Type zone:net/node or zone:net/node.point, for example",
                  "2:5020/9999 or 2:5020/9999.1 (an @domain after it is allowed)."});
}

void Form::Run(Ui& ui, const std::function<void()>& each_round) {
  Show(ui);
  for (;;) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].kind == Item::Kind::kChoice) fields_[i].text = items_[i].shown();
    DrawOver(ui.screen());
    if (each_round) each_round();
    int typed = key::kNone;
    int number = menu_.Activate(ui, &typed);
    if (number == 0) break;
    Item& item = items_[size_t(number - 1)];
    InputField& field = fields_[size_t(number - 1)];
    switch (item.kind) {
      case Item::Kind::kText:
        field.Edit(ui, typed);
        break;
      case Item::Kind::kAddress:
        EditAddress(ui, field, typed);
        break;
      case Item::Kind::kChoice:
      case Item::Kind::kNone:
        // A typed character does not step a choice or open a list.
        if (typed == key::kNone && item.choose) item.choose();
        break;
    }
  }
  menu_.Remove(ui);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].bound) *items_[i].bound = fields_[i].text;
}

void Form::Prompt(Ui& ui) {
  Show(ui);
  DrawOver(ui.screen());
  if (!items_.empty()) {
    if (items_[0].kind == Item::Kind::kAddress)
      EditAddress(ui, fields_[0]);
    else
      fields_[0].Edit(ui);
  }
  menu_.Remove(ui);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].bound) *items_[i].bound = fields_[i].text;
}
