// How one run of an external program ended, kept apart: it started and
// exited with a code, a signal ended it, it was stopped at one of its
// bounds, or it never started (and why).
//
// Console and log lines show a run as one 16-bit number (code()):
//
//   0..255          exited; its exit code
//   256 + signal    ended by a signal (the break key of DOS)
//   512             not found
//   513             the current directory cannot be read
//   514             the directory part of the name does not exist
//   515             the name holds a wildcard or no file name
//   516             the drive letter is invalid (not mapped)
//   518             the search met a hardware error (EIO)
//   519             a batch file needs a command processor and none is known
//   768 + DOS error could not be started (770 missing, 773 access denied,
//                   776 no memory, 779 bad format)
//   1536            the redirection in the parameter text is malformed
//   1536 + DOS error a redirection file cannot be opened
//   1792            stopped: it ran longer than its time limit
//   1793            stopped: what it wrote into the watched directory
//                   outgrew the bound
//
// A run the notice hook cancelled did not start; its number is the hook's.
#pragma once

#include <cstdint>

namespace dos {

constexpr uint16_t kRunNotFound = 512;
constexpr uint16_t kRunNoProcessor = 519;
constexpr uint16_t kRunStartFailed = 768;
constexpr uint16_t kRunBadRedirection = 1536;
constexpr uint16_t kRunTimeLimit = 1792;
constexpr uint16_t kRunOutgrown = 1793;

// True for the numbers of a program that was stopped at one of its bounds.
inline bool StoppedAtLimit(uint16_t code) { return code == kRunTimeLimit || code == kRunOutgrown; }

class [[nodiscard]] ProgramRun {
 public:
  enum class Ending { kExited, kSignalled, kStopped, kNotStarted };
  enum class Bound { kTime, kGrowth };

  static ProgramRun Exited(int exit_code) { return {Ending::kExited, uint16_t(exit_code & 0xFF)}; }
  static ProgramRun Signalled(int signal) {
    return {Ending::kSignalled, uint16_t(256 + (signal & 0xFF))};
  }
  static ProgramRun Stopped(Bound bound) {
    return {Ending::kStopped, bound == Bound::kTime ? kRunTimeLimit : kRunOutgrown};
  }
  // `why` is one of the numbers from 512 on above, or the notice hook's answer.
  static ProgramRun NotStarted(uint16_t why) { return {Ending::kNotStarted, why}; }

  Ending ending() const { return ending_; }
  bool started() const { return ending_ != Ending::kNotStarted; }
  bool exited() const { return ending_ == Ending::kExited; }
  // Exited with exit code 0.
  bool succeeded() const { return exited() && code_ == 0; }
  // The exit code of a run that exited, else -1.
  int exit_code() const { return exited() ? code_ : -1; }
  // The signal that ended it, else 0.
  int signal() const { return ending_ == Ending::kSignalled ? code_ - 256 : 0; }
  bool stopped_at_limit() const { return ending_ == Ending::kStopped; }
  // The DOS error of a start that failed (768 + n), else 0.
  int start_error() const {
    return ending_ == Ending::kNotStarted && code_ >= kRunStartFailed &&
                   code_ < kRunStartFailed + 256
               ? code_ - kRunStartFailed
               : 0;
  }
  // The run as one number, as the console and log lines show it.
  uint16_t code() const { return code_; }

  bool operator==(const ProgramRun&) const = default;

 private:
  ProgramRun(Ending ending, uint16_t code) : ending_(ending), code_(code) {}
  Ending ending_;
  uint16_t code_;
};

}  // namespace dos
