// Running external programs the way the DOS command line does: the name is
// looked up in the current directory and along PATH (.COM, .EXE, .BAT tried),
// batch files go through the command processor, and redirections written in
// the parameter text are honoured.
//
// Nothing is ever handed to a shell as a string. The parameter text is cut
// into an argument vector (see exec_args.h), so no text inside it, and no
// file name it holds, can change which program runs.
//
// RunProgram answers a ProgramRun (program_run.h): exited with a code,
// ended by a signal, stopped at a bound, or not started and why.
//
// Bounds (ProgramLimits): the program runs in a process group of its own.
// When its time is up, or the watched directory has grown by more than the
// bound, the whole group gets SIGTERM (and SIGCONT, so a stopped member
// hears it), and SIGKILL after a grace of one second. The break key and the
// other signals that end ferro while a program runs stop the group the same
// way first: a program of another process group does not hear the terminal.
// A program that ends takes its group with it: whatever it left running
// there gets SIGKILL, and the run goes on once all of it has ended. While
// it runs, its group is recorded (program_groups.h) for the next run to
// stop should ferro itself be killed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/program_run.h"
#include "platform/result.h"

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

// Answers 0 to let the program start; anything else cancels the run, which
// then did not start, with that number as its code.
using ExecNoticeHook = std::function<uint16_t(const ExecNoticeInfo&)>;
void SetExecNotice(ExecNoticeHook hook);

ProgramRun RunProgram(std::string_view program, std::string_view parameters, uint8_t swap);
ProgramRun RunProgram(std::string_view program, std::string_view parameters, uint8_t swap,
                      const ProgramLimits& limits);

// The end of what a program wrote, for a caller that reads its answer there
// (the virus scanner's findings and errors).
struct ProgramOutput {
  static constexpr size_t kKeptBytes = 4096;
  std::string standard_output;  // its last kKeptBytes
  std::string standard_error;
};
// The same, keeping in *kept the end of what the program wrote to its
// standard output and error (each not redirected in the parameter text).
// Both still reach ferro's own, once the program has ended, so the sysop
// sees them as before; while they cannot be kept they go there directly.
ProgramRun RunProgram(std::string_view program, std::string_view parameters, uint8_t swap,
                      const ProgramLimits& limits, ProgramOutput* kept);

// Looks the name up and completes it in place (directory and extension as
// found). Answers the kind (a program, a batch file, or an empty name while
// a command processor is known), or a failure whose code is the number
// RunProgram gives for it: 512 not found, 513 current directory unreadable,
// 514 directory missing, 515 wildcard or no file name, 516 invalid drive,
// 518 hardware error, 519 empty name and no command processor.
//
// A name with a drive or directory is looked for only there; otherwise in
// the current directory and then in each PATH directory. In each place the
// name as given is tried, and, when it has no extension, the name followed
// by .COM, .EXE and .BAT; names are compared without regard to case. A hit
// must be a regular file that is executable (a .BAT need only be readable).
// PATH entries are separated by ";" or, as on the host, by ":" (a drive
// colon such as the one of C:\UTIL stays part of its entry).
[[nodiscard]] Result<ProgramKind> ResolveProgram(std::string* name);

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
