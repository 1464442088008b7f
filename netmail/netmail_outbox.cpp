/*
 * Lends a pointer into the kept optional, valid only until Close or destruction.
 */
#include "netmail/netmail_outbox.h"

Result<MessageDirectory*> NetmailOutbox::Directory() {
  if (!open_) {
    Result<MessageDirectory> opened = MessageDirectory::Open(location_);
    if (!opened) return opened.error();
    open_.emplace(std::move(opened).value());
  }
  return &*open_;
}
