#include "netmail/message_area.h"

#include "common/text.h"
#include "netmail/stored_message_area.h"

void MessageArea::AppendText(std::string_view text) {
  for (char c : text) AppendChar(static_cast<uint8_t>(c));
}

void MessageArea::AppendLine(std::string_view text) {
  AppendText(text);
  AppendChar(13);
}

void MessageArea::AppendControlLine(std::string_view text) { AppendLine(text); }

std::string MessageArea::ReadLine(int width) {
  std::string line = ReadRawLine(width);
  while (!line.empty() && line[0] == '\x01' && !AtEndOfText()) line = ReadRawLine(width);
  return line;
}

void MessageArea::FindAddressedFirst(std::string_view name1, std::string_view name2) {
  find_name1_ = UpperCase(CutTo(name1, 35));
  find_name2_ = UpperCase(CutTo(name2, 35));
  SetCurrentNumber(0);
  FindAddressedNext();
}

void MessageArea::FindAddressedNext() {
  MoveFirst(CurrentNumber() + 1);
  bool found = false;
  while (HasCurrent() && !found) {
    ReadHeader();
    std::string to = UpperCase(GetRecipient());
    found = to == find_name1_ || to == find_name2_;
    if (IsReceived()) found = false;
    if (!found) MoveNext();
  }
}

bool OpenArea(std::string_view identifier, Clock& clock,
              std::unique_ptr<MessageArea>* area) {
  area->reset();
  if (identifier.empty()) return false;
  std::unique_ptr<MessageArea> made;
  switch (identifier[0]) {
    case 'F':
    case 'f':
      made = std::make_unique<StoredMessageArea>(clock);
      break;
    default:  // E, H, J and S name message bases this system has no driver for
      return false;
  }
  made->SetLocation(identifier.substr(1, 128));
  if (!made->Open()) return false;
  *area = std::move(made);
  return true;
}

bool ReleaseArea(std::unique_ptr<MessageArea>* area) {
  if (!*area) return false;
  uint16_t code = (*area)->Close();
  area->reset();
  return code == 0;
}
