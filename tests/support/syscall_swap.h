// Swapping entries of the system-call table for one test: the table as it
// was comes back when the swap goes out of scope, also when an assertion
// ends the test early.
//
//   SysCallSwap swap;
//   swap->rename_noreplace = [](const char*, const char*) -> int { ... };
#pragma once

#include "platform/syscalls.h"

class SysCallSwap {
 public:
  SysCallSwap() : saved_(Sys()) {}
  ~SysCallSwap() { Sys() = saved_; }
  SysCallSwap(const SysCallSwap&) = delete;
  SysCallSwap& operator=(const SysCallSwap&) = delete;

  // The live table, to change.
  SysCalls* operator->() { return &Sys(); }
  // Puts the table back before the end of the scope.
  void Restore() { Sys() = saved_; }

 private:
  SysCalls saved_;
};
