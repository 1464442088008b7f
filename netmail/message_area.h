// Message areas: the one abstraction through which ferro reads and writes
// netmail. An area is named by an identifier: a type letter and a location
// ("F" followed by a directory for stored *.MSG messages).
//
// Composing (what SendReply and SendFileAttach do):
//   OpenArea -> SetMailKind(2) -> StartNew -> SetSender/SetRecipient/
//   SetSubject/SetDateText/SetTimeText -> Mark... -> SetDestination ->
//   MarkPrivate -> SetOrigin -> AppendLine... -> Save -> ReleaseArea
// SetDestination comes before SetOrigin: the second of the two writes the
// INTL line.
//
// Reading (what the robot does):
//   OpenArea -> FindAddressedFirst(a, b) -> while HasCurrent():
//   GetDestination/GetOrigin/GetSubject, ReadHeader (rewinds), ReadLine
//   until AtEndOfText, DeleteCurrent, FindAddressedNext -> ReleaseArea
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "platform/result.h"

class Clock;

// The MailKind value for netmail: only then are address control lines
// written.
constexpr uint8_t kMailKindNetmail = 2;

class MessageArea {
 public:
  // Destroy: closes an open message file and deletes an unsaved new
  // message's composition file.
  virtual ~MessageArea() = default;

  virtual void SetLocation(std::string_view location) = 0;
  // Done when the area can be used; a failure (kPathNotFound) when its
  // directory does not exist.
  [[nodiscard]] virtual Status Open() = 0;
  virtual uint16_t Close() = 0;
  virtual bool Exists() = 0;

  // The new message.
  virtual void SetDestination(FidoAddress a) = 0;
  virtual void SetOrigin(FidoAddress a) = 0;
  virtual void SetSender(std::string_view name) = 0;     // first 35 characters
  virtual void SetRecipient(std::string_view name) = 0;  // first 35 characters
  virtual void SetSubject(std::string_view text) = 0;    // first 71 characters
  virtual void SetDateText(std::string_view mm_dd_yy) = 0;
  virtual void SetTimeText(std::string_view hh_mm_ss) = 0;  // or HH:MM
  virtual void MarkLocal(bool on) = 0;
  virtual void MarkReceived(bool on) = 0;
  virtual void MarkPrivate(bool on) = 0;
  virtual void MarkCrash(bool on) = 0;
  virtual void MarkHold(bool on) = 0;
  virtual void MarkKillSent(bool on) = 0;
  virtual void MarkSent(bool on) = 0;
  virtual void MarkFileAttach(bool on) = 0;
  virtual void MarkReturnReceiptRequest(bool on) = 0;
  virtual void MarkAuditRequest(bool on) = 0;
  virtual void MarkIsReturnReceipt(bool on) = 0;
  virtual void MarkFileRequest(bool on) = 0;
  virtual void AppendText(std::string_view text);
  virtual void AppendChar(uint8_t byte) = 0;
  virtual void AppendLine(std::string_view text);
  // A control line goes in exactly as given: no byte 1 is put in front.
  virtual void AppendControlLine(std::string_view text);
  // Stores the new message under a new number; 0 or the DOS error number.
  virtual uint16_t Save() = 0;
  // The file the last Save stored the message in, or was to store it in:
  // what a line about a failed save names.
  virtual std::string SavedName() const = 0;

  // The current message.
  virtual bool AtEndOfText() = 0;
  // The next body line, at most `width` (<= 254) characters; longer lines
  // are cut after their last blank.
  virtual std::string ReadRawLine(int width) = 0;
  // ReadRawLine, passing over lines that begin with byte 1 (unless the text
  // ends with one).
  virtual std::string ReadLine(int width);
  virtual std::string GetRecipient() = 0;
  virtual std::string GetSender() = 0;
  // The MSGID value of the current message, "" when it has none.
  virtual std::string GetMsgId() = 0;
  virtual std::string GetSubject() = 0;
  virtual FidoAddress GetOrigin() = 0;
  virtual FidoAddress GetDestination() = 0;
  virtual bool IsReceived() = 0;
  // Opens the current message, reads its header and address control lines
  // and rewinds the body.
  virtual void ReadHeader() = 0;
  // Begins a new message (discarding an unsaved one).
  virtual void StartNew() = 0;
  virtual void MoveFirst(int32_t number) = 0;
  virtual void MoveNext() = 0;
  virtual bool HasCurrent() = 0;
  // The next message, after the current one, whose To name equals either
  // name (without regard to case) and which is not marked Received.
  virtual void FindAddressedFirst(std::string_view name1, std::string_view name2);
  virtual void FindAddressedNext();
  virtual int32_t HighestNumber() = 0;
  virtual void SetMailKind(uint8_t kind) = 0;
  // Deletes the current message's file and forgets its number. The current
  // number stays, so FindAddressedNext continues after it.
  virtual uint16_t DeleteCurrent() = 0;

 protected:
  // The current message number, 0 when none is current.
  virtual int32_t CurrentNumber() const = 0;
  virtual void SetCurrentNumber(int32_t number) = 0;

  // True while the last line ReadRawLine gave was cut at the width rather
  // than ended by a CR: then one blank at the start of the next is dropped.
  bool LineContinues = false;

 private:
  std::string find_name1_, find_name2_;
};

// Makes, locates and opens the area the identifier names ("F" or "f" and a
// directory: stored messages). False, and no area, for an unknown letter
// (E, H, J and S too) or when Open fails. The clock dates saved messages.
bool OpenArea(std::string_view identifier, Clock& clock,
              std::unique_ptr<MessageArea>* area);

// Close, then Destroy; the reference is cleared. False for an empty one.
bool ReleaseArea(std::unique_ptr<MessageArea>* area);
