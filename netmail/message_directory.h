// A directory of stored messages, one *.MSG file each (see
// stored_message.h), named by its DOS form.
//
// A new message is written whole into a uniquely named file that does not
// end in .MSG and renamed into place as "<n>.msg", so a mailer never sees
// half a message; a write never replaces an existing file. Messages of any
// spelling ("12.MSG", "12.Msg") are found, read and deleted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netmail/message_numbers.h"
#include "netmail/stored_message.h"
#include "platform/clock.h"
#include "platform/result.h"

// The DOS directory a location names: cut to 110 characters, ending in a
// backslash unless empty ("" stays "", "C:\MAIL" is "C:\MAIL\").
std::string MessageDirectoryName(std::string_view location);

class MessageDirectory {
 public:
  // The directory of that location, with the numbers present as this run
  // last saw them (see message_numbers.h). Fails when it is no directory.
  [[nodiscard]] static Result<MessageDirectory> Open(std::string_view location);

  // Searches the directory afresh for the numbers present: the messages to
  // read are those there now, whatever this run remembers of it.
  [[nodiscard]] Status Rescan();

  // The next number present after n, 0 when there is none.
  int32_t NextAfter(int32_t n) const;
  // The highest number present, 0 when none is.
  int32_t Highest() const { return numbers_.Highest(); }

  // The host file of message n in whatever spelling it has, "" when none.
  std::string FileOf(int32_t n) const;

  // Message n. A file that cannot be read to its end reads as far as it
  // goes; one shorter than a header reads as an empty message.
  [[nodiscard]] Result<StoredMessage> Read(int32_t n) const;

  // Stores the message under a new number, dated as arriving now. *file
  // gets the file it went to or was to go to (the directory when no number
  // could be chosen): what a line about a failed write names.
  [[nodiscard]] Status Write(const StoredMessage& message, const DosDateTime& now,
                             std::string* file);

  // Deletes message n's file and forgets its number.
  [[nodiscard]] Status Delete(int32_t n);

 private:
  MessageDirectory() = default;

  // Whether message n cannot be stored: beyond the highest number, or a
  // file of that number in any spelling is there.
  bool NumberTaken(int32_t n) const;

  std::string location_;  // the DOS form, ending in a backslash
  std::string host_;      // the host path, ending in "/"; "" when unresolved
  NumberSet numbers_;
  // The directory's stamp the numbers are current at (0: unknown).
  int64_t numbers_stamp_ = 0;
};
