// Running external programs the way the DOS command line does: the name is
// looked up in the current directory and along PATH (.COM, .EXE, .BAT tried),
// batch files go through the command processor, and redirections written in
// the parameter text are honoured.
//
// Nothing is ever handed to a shell as a string. The parameter text is cut
// into an argument vector (see exec_args.h), so no text inside it, and no
// file name it holds, can change which program runs.
//
// RunProgram answers a 16-bit result:
//
//   0..255          the program ran; its exit code
//   256 + signal    the program was ended by a signal (the break key of DOS)
//   512             the program was not found
//   513             the current directory cannot be read
//   514             the directory part of the name does not exist
//   515             the name holds a wildcard or no file name
//   516             the drive letter is invalid (not mapped)
//   518             the search met a hardware error (EIO)
//   519             a batch file needs a command processor and none is known
//   768 + DOS error the program could not be started (770 missing,
//                   773 access denied, 776 no memory, 779 bad format)
//   1536            the redirection in the parameter text is malformed
//   1536 + DOS error a redirection file cannot be opened
//   1792            stopped: it ran longer than its time limit
//   1793            stopped: what it wrote into the watched directory
//                   outgrew the bound
//
// Callers split at 255: above it, the program did not run (or not to its
// end).
//
// Bounds (ProgramLimits): the program runs in a process group of its own.
// When its time is up, or the watched directory has grown by more than the
// bound, the whole group gets SIGTERM (and SIGCONT, so a stopped member
// hears it), and SIGKILL after a grace of one second. The break key and the
// other signals that end ferro while a program runs stop the group the same
// way first: a program of another process group does not hear the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dos {

// Where the program may be swapped to while the child runs. The host needs
// no swapping; the choice is kept only to be shown to the notice hook.
enum SwapPlaces : uint8_t {
  kSwapNone = 0,
  kSwapEms = 0x01,
  kSwapXms = 0x02,
  kSwapFile = 0x04,
  kSwapNetworkCheck = 0x08,
  kSwapAll = kSwapEms | kSwapXms | kSwapFile | kSwapNetworkCheck,
};

// Kinds of program, as ResolveProgram answers them.
enum ProgramKind : int {
  kProgram = 1,
  kBatchFile = 2,
  kProcessorAlone = 3,
};

constexpr uint16_t kRunNotFound = 512;
constexpr uint16_t kRunNoProcessor = 519;
constexpr uint16_t kRunStartFailed = 768;
constexpr uint16_t kRunBadRedirection = 1536;
constexpr uint16_t kRunTimeLimit = 1792;
constexpr uint16_t kRunOutgrown = 1793;

// True for the results of a program that was stopped at one of its bounds.
inline bool StoppedAtLimit(uint16_t result) {
  return result == kRunTimeLimit || result == kRunOutgrown;
}

// The bounds of one run; a zero turns a bound off.
struct ProgramLimits {
  int64_t seconds = 0;
  // The tree below this directory (a DOS name) is looked at every 50 ms
  // while the program runs, and once more when it has ended: when it holds
  // more than `most_growth` bytes beyond what it held at the start, the
  // program is stopped (or, when it has already ended, answers 1793 all
  // the same).
  std::string watched_directory;
  uint64_t most_growth = 0;
};

// What the notice hook is told just before a program starts.
struct ExecNoticeInfo {
  int kind = kProgram;
  uint8_t swap = kSwapNone;
  std::string full_name;   // as resolved; the processor's name for a batch file
  std::string parameters;  // the final parameter text, redirections taken out
};

// Answers 0 to let the program start; anything else cancels the run and
// becomes RunProgram's result.
using ExecNoticeHook = std::function<uint16_t(const ExecNoticeInfo&)>;
void SetExecNotice(ExecNoticeHook hook);

uint16_t RunProgram(std::string_view program, std::string_view parameters, uint8_t swap);
uint16_t RunProgram(std::string_view program, std::string_view parameters, uint8_t swap,
                    const ProgramLimits& limits);

// Looks the name up and completes it in place (directory and extension as
// found). Answers the kind (1 program, 2 batch file, 3 an empty name while
// a command processor is known), 0 when not found, or a negative reason:
// -1 current directory unreadable, -2 directory missing, -3 wildcard or no
// file name, -4 invalid drive, -6 hardware error, -7 empty name and no
// command processor.
//
// A name with a drive or directory is looked for only there; otherwise in
// the current directory and then in each PATH directory. In each place the
// name as given is tried, and, when it has no extension, the name followed
// by .COM, .EXE and .BAT; names are compared without regard to case. A hit
// must be a regular file that is executable (a .BAT need only be readable).
// PATH entries are separated by ";" or, as on the host, by ":" (a drive
// colon such as the one of C:\UTIL stays part of its entry).
int ResolveProgram(std::string* name);

// The command processor: COMSPEC split into name and leading arguments
// (empty or ending with one blank), else /bin/sh. Resolved at the first
// RunProgram and kept; while none is found every RunProgram tries again.
struct CommandProcessorState {
  std::string name;
  std::string args;
};
const CommandProcessorState& CommandProcessor();
// Forgets the command processor so the next RunProgram resolves it anew.
void ResetCommandProcessor();

}  // namespace dos
