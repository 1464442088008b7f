// The netmail directory that one run's file attaches go to, kept open from
// the first attach to the end of the run. Opening it for each attach looked
// the directory up again and read its time, twenty times per file on a hub
// with ten downlinks; a kept directory is looked up once, and each save
// brings its numbers up to date from the platform's listing of it
// (MessageDirectory::Write), so a message another program stored or
// deleted meanwhile is still seen.
//
// The run that sends makes one and passes it down (the TIC run to its
// import steps, a hatch to each destination): the run's context lies below
// the netmail layer and does not hold it. The robot's replies open their
// own directory, as they always did.
#pragma once

#include <optional>
#include <string>

#include "netmail/message_directory.h"
#include "platform/result.h"

class NetmailOutbox {
 public:
  // The directory of that location (NetmailPath), not opened yet.
  explicit NetmailOutbox(std::string location) : location_(std::move(location)) {}

  // The kept directory, opened at the first call, and again at the next
  // call after one that could not open it or after Close.
  [[nodiscard]] Result<MessageDirectory*> Directory();

  // Whether a directory is kept from an earlier call.
  bool IsOpen() const { return open_.has_value(); }

  // Forgets the kept directory: the next call opens it again.
  void Close() { open_.reset(); }

 private:
  std::string location_;
  std::optional<MessageDirectory> open_;
};
