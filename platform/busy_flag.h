// The busy flag of a Binkley-style outbound: a file `NNNNFFFF.bsy` beside a
// node's flow files whose existence tells every mailer and tool sharing
// the outbound that one of them is working on that node. It is made
// exclusively, so two programs can never both hold it, and removed as soon
// as the work is done.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace dos {

class BusyFlag {
 public:
  BusyFlag() = default;
  ~BusyFlag();
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  BusyFlag(BusyFlag&& other) noexcept;
  BusyFlag& operator=(BusyFlag&& other) noexcept;

  bool held() const { return !path_.empty(); }
  // Removes the flag; the destructor does the same for a flag still held.
  [[nodiscard]] Status Release();

 private:
  friend Result<BusyFlag> TryBusyFlag(const std::string& host_path);
  std::string path_;
};

// Makes the flag of exactly that host path. A flag another program holds
// fails with code 80 (kFileExists); any other failure has its DOS number.
[[nodiscard]] Result<BusyFlag> TryBusyFlag(const std::string& host_path);

// Whether a directory entry is the name a flag is written under before it
// is linked into place ("00fa0065.bsy.4711"); one a killed run left holds
// the flag's text, which LeftByEndedFerro reads as well.
bool IsTemporaryFlagName(std::string_view name);

// Whether the flag there was made by a Ferro run that is no longer running
// (killed between making and removing it): the flag names its maker's
// process, and nothing else makes flags with that text.
bool LeftByEndedFerro(const std::string& host_path);

// How many seconds ago the flag there was made or last touched; a failure
// when there is none.
[[nodiscard]] Result<int64_t> BusyFlagAgeSeconds(const std::string& host_path);

// Sleeps for that many milliseconds between two tries of a busy flag.
void PauseMilliseconds(int milliseconds);

}  // namespace dos
