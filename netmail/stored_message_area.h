// The message area of a directory of stored *.MSG messages (type letter F).
//
// New messages are composed in a uniquely named file that does not end in
// .MSG and renamed into place by Save as "<n>.msg", so a mailer never sees
// half a message; Save never replaces an existing file. Messages of any
// spelling ("12.MSG", "12.Msg") are found, read and deleted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/buffered_file.h"
#include "netmail/message_area.h"
#include "netmail/stored_message.h"

class Clock;

class StoredMessageArea : public MessageArea {
 public:
  explicit StoredMessageArea(Clock& clock) : clock_(clock) {}
  ~StoredMessageArea() override;

  void SetLocation(std::string_view location) override;
  Status Open() override;
  uint16_t Close() override { return 0; }
  bool Exists() override;
  void SetDestination(FidoAddress a) override;
  void SetOrigin(FidoAddress a) override;
  void SetSender(std::string_view name) override;
  void SetRecipient(std::string_view name) override;
  void SetSubject(std::string_view text) override;
  void SetDateText(std::string_view mm_dd_yy) override;
  void SetTimeText(std::string_view hh_mm_ss) override;
  void MarkLocal(bool on) override { SetAttribute(msg::kAttrLocal, on); }
  void MarkReceived(bool on) override { SetAttribute(msg::kAttrReceived, on); }
  void MarkPrivate(bool on) override { SetAttribute(msg::kAttrPrivate, on); }
  void MarkCrash(bool on) override { SetAttribute(msg::kAttrCrash, on); }
  void MarkHold(bool on) override { SetAttribute(msg::kAttrHold, on); }
  void MarkKillSent(bool on) override { SetAttribute(msg::kAttrKillSent, on); }
  void MarkSent(bool on) override { SetAttribute(msg::kAttrSent, on); }
  void MarkFileAttach(bool on) override { SetAttribute(msg::kAttrFileAttach, on); }
  void MarkReturnReceiptRequest(bool on) override {
    SetAttribute(msg::kAttrReturnReceiptRequest, on);
  }
  void MarkAuditRequest(bool on) override { SetAttribute(msg::kAttrAuditRequest, on); }
  void MarkIsReturnReceipt(bool on) override { SetAttribute(msg::kAttrIsReturnReceipt, on); }
  void MarkFileRequest(bool on) override { SetAttribute(msg::kAttrFileRequest, on); }
  void AppendChar(uint8_t byte) override;
  uint16_t Save() override;
  // The message's file, or the directory when no number could be chosen.
  std::string SavedName() const override { return saved_name_; }

  bool AtEndOfText() override { return end_of_text_; }
  std::string ReadRawLine(int width) override;
  std::string GetRecipient() override;
  std::string GetSender() override;
  std::string GetMsgId() override { return msgid_; }
  std::string GetSubject() override;
  FidoAddress GetOrigin() override { return origin_; }
  FidoAddress GetDestination() override { return destination_; }
  bool IsReceived() override;
  void ReadHeader() override;
  void StartNew() override;
  // Reads the directory afresh first: the messages to read are those there
  // now, whatever this run remembers of it.
  void FindAddressedFirst(std::string_view name1, std::string_view name2) override;
  void MoveFirst(int32_t number) override;
  void MoveNext() override;
  bool HasCurrent() override { return current_ != 0; }
  int32_t HighestNumber() override { return numbers_.Highest(); }
  void SetMailKind(uint8_t kind) override { mail_kind_ = kind; }
  uint16_t DeleteCurrent() override;

  // The directory as set, ending in a backslash when not empty.
  const std::string& directory() const { return directory_; }
  // The host file of message n in whatever spelling it has, "" when none.
  std::string MessageFileOf(int32_t n) const;
  // Searches the directory for the numbers present.
  int Rescan();

 protected:
  int32_t CurrentNumber() const override { return current_; }
  void SetCurrentNumber(int32_t number) override { current_ = number; }

 private:
  void CloseMessage();
  void DiscardComposition();
  // Writes into the composition file; the first failure is kept for Save.
  void WriteAt(uint64_t offset, const void* bytes, size_t n);
  void WriteWordAt(uint64_t offset, uint16_t value);
  void SetAttribute(uint16_t bit, bool on);
  void AppendControl(std::string_view keyword_and_value);

  Clock& clock_;
  BufferedFile file_;
  uint32_t text_position_ = msg::kHeaderSize;
  std::string composition_name_;  // host path, "" when none
  bool composition_open_ = false;
  bool message_open_ = false;
  std::string directory_;
  std::string host_directory_;  // resolved by Open, ends in "/"
  FidoAddress destination_, origin_;
  uint32_t text_start_ = msg::kHeaderSize, text_end_ = msg::kHeaderSize, file_end_ = 0;
  uint16_t default_zone_ = 1;
  std::string date_text_, time_text_;
  bool end_of_text_ = false;
  int32_t current_ = 0;
  uint8_t mail_kind_ = 0;
  NumberSet numbers_;
  int composition_error_ = 0;  // why the new message cannot be stored
  std::string saved_name_;     // of the last Save
  std::array<uint8_t, msg::kHeaderSize> header_{};  // of the current message
  std::string msgid_;                                // of the current message
};
