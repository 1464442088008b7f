// The console writes a TIC's lines together; what reaches standard output
// must still be what one write per line gave: the lines before a child
// program come before the child's own output, a killed run leaves every
// line of the TICs it finished, and an output that fails partway ends the
// run with the bytes, the exit code and the reason line of the failed line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "common/version.h"
#include "config/list_records.h"
#include "core/exit_reason.h"
#include "platform/dos_error.h"
#include "platform/syscalls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/fault_invariants.h"
#include "tests/support/fault_node.h"
#include "tests/support/small_node.h"

namespace {

constexpr const char* kClock = "2026-03-07 14:05:09";

std::string TicText(const std::string& file) {
  return "Area FDNTEST\r\nFile " + file + "\r\nDesc The file " + file +
         "\r\nFrom 2:250/7\r\nOrigin 2:250/7\r\n";
}

class ConsoleOutput : public SmallNodeTest {};

// A scanner of our own that says something on the terminal it shares.
TEST_F(ConsoleOutput, AChildProgramsOutputComesAfterTheLinesBeforeIt) {
  node.config.ScanFiles = true;
  node.config.VirusScanner = "ECHOSCAN";
  // A node that scans has its archiver lines.
  WriteFileBytes(node.Sub("TICCOMP.DAT"),
                 AsBytes(EncodeArchiverCommands(DefaultArchiverCommands())));
  WriteFileBytes(node.Sub("ECHOSCAN"), "#!/bin/sh\necho \"scanner ran\"\nexit 0\n");
  ::chmod(node.Sub("ECHOSCAN").c_str(), 0755);
  Tic("ONE.TIC", TicText("ONE.TXT"), "ONE.TXT");
  Tic("TWO.TIC", TicText("TWO.TXT"), "TWO.TXT");
  RunResult r = Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // Each TIC: its Found line, our scanning line, then the scanner's line,
  // and the next TIC's lines only after that.
  size_t at = 0;
  for (const char* tic : {"ONE.TIC", "TWO.TIC"}) {
    size_t found = r.out.find(std::string("Found : ") + tic, at);
    ASSERT_NE(found, std::string::npos) << r.out;
    size_t scanning = r.out.find("Scanning for Viruses..\n", found);
    size_t child = r.out.find("scanner ran\n", found);
    ASSERT_NE(child, std::string::npos) << r.out;
    EXPECT_LT(scanning, child) << r.out;
    at = child + 1;
  }
  EXPECT_EQ(r.out.find("Found : ", at), std::string::npos) << r.out;
}

// A standard output that takes nothing ends the run at its first line,
// before the run lock, the log or any TIC is touched.
TEST_F(ConsoleOutput, AFullOutputEndsTheRunAtTheBannerWithNothingTouched) {
  Tic("ONE.TIC", TicText("ONE.TXT"), "ONE.TXT");
  node.WriteDataFiles();
  RunResult r =
      RunProgramIn(node.dir(), "/bin/sh", {"-c", FerroBinary() + " >/dev/full"}, {}, kClock);
  EXPECT_EQ(r.exit_code, dos::Number(dos::kDiskWriteError));
  EXPECT_EQ(r.err, ExitReasonLine(dos::Number(dos::kDiskWriteError),
                                  std::string(kVersionText) + "  " + kCopyrightText) +
                       "\n");
  EXPECT_FALSE(HostFileExists(node.Sub("FERRO.LOG")));
  EXPECT_EQ(In(), (std::vector<std::string>{"ONE.TIC", "ONE.TXT"}));
}

// The node's own directory in its output, as one word: every node of a
// test lives in another temporary directory (of the same length).
std::string Neutral(std::string text, const std::string& dir) {
  for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
    text.replace(at, dir.size(), "NODE");
  return text;
}

// Standard output that takes `g_room` bytes and then fails, as a full disk
// does; every other write goes on as it would.
size_t g_room = 0;
ssize_t (*g_write_before)(int, const void*, size_t) = nullptr;
ssize_t WriteWithRoom(int fd, const void* bytes, size_t n) {
  if (fd != 1) return g_write_before(fd, bytes, n);
  if (g_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  ssize_t written = g_write_before(fd, bytes, std::min(n, g_room));
  if (written > 0) g_room -= size_t(written);
  return written;
}

std::function<int()> RunWithOutputRoom(size_t room) {
  return [room] {
    g_room = room;
    g_write_before = Sys().write;
    Sys().write = WriteWithRoom;
    return FaultNode::FerroRun({})();
  };
}

// The last line that is not empty among those that end at or after byte
// `offset`: the line a write failing there was writing.
std::string LineAt(const std::string& text, size_t offset) {
  size_t end = text.find('\n', offset);
  std::string line;
  for (size_t start = 0; start <= end && start < text.size();) {
    size_t stop = text.find('\n', start);
    if (stop > start) line = text.substr(start, stop - start);
    start = stop + 1;
  }
  return line;
}

// An undisturbed run of the sweeps' node: its output as written and with
// the node's directory as NODE, and the node it leaves.
struct Reference {
  std::string raw_output;
  std::string dir;
  std::string output;
  Snapshot after;
  std::vector<std::string> tics;
  uint64_t calls = 0;
};

Reference RunUndisturbed() {
  Reference reference;
  FaultNode node;
  node.Build();
  ChildOutcome out = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}));
  EXPECT_EQ(out.exit_code, 0) << out.output;
  reference.raw_output = out.output;
  reference.dir = node.dir();
  reference.output = Neutral(out.output, node.dir());
  reference.after = TakeSnapshot(node.dir());
  reference.calls = out.calls;
  for (const ArrivingFile& f : node.arriving()) reference.tics.push_back(f.tic_name);
  return reference;
}

TEST(ConsoleOutputFails, PartwayTheRunEndsWithTheBytesAndReasonOfTheFailedLine) {
  Reference reference = RunUndisturbed();
  // Byte offsets count in the output as written: every node's directory
  // has the same length.
  const std::string& full = reference.raw_output;
  // Points in the banner, at a line's start and in the middle of a TIC.
  size_t second_tic = full.find("Found : SWEEP002.TIC");
  size_t sending = full.find("Sending File To");
  ASSERT_NE(second_tic, std::string::npos) << full;
  ASSERT_NE(sending, std::string::npos) << full;
  for (size_t cut : {size_t(0), size_t(10), second_tic, second_tic + 12, sending + 3}) {
    SCOPED_TRACE("output cut at byte " + std::to_string(cut));
    FaultNode node;
    node.Build();
    ChildOutcome out = RunWithFaults(node.dir(), FaultPlan{}, RunWithOutputRoom(cut));
    ASSERT_FALSE(out.killed || out.timed_out);
    EXPECT_EQ(out.exit_code, dos::Number(dos::kDiskWriteError));
    // Standard error shares the pipe: its reason line comes after the bytes
    // that were written.
    EXPECT_EQ(
        Neutral(out.output, node.dir()),
        Neutral(full.substr(0, cut) +
                    ExitReasonLine(dos::Number(dos::kDiskWriteError), LineAt(full, cut)) + "\n",
                reference.dir));
    // What the run had not finished, the next one does.
    ChildOutcome again = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}));
    ASSERT_EQ(again.exit_code, 0) << again.output;
    Snapshot recovered = TakeSnapshot(node.dir());
    for (const std::string& e : CheckImportsComplete(node, recovered, reference.after, 1))
      ADD_FAILURE() << e;
  }
}

// Killed before any one of its calls, the run leaves on its output all it
// printed before the Found line of the TIC it was at: the log, written line
// by line, tells which TICs it began.
TEST(ConsoleOutputKilled, EveryFinishedTicsLinesAreOnTheOutput) {
  Reference reference = RunUndisturbed();
  const std::string& full = reference.output;
  const uint64_t step = std::max<uint64_t>(1, reference.calls / 60);
  for (uint64_t point = 1; point <= reference.calls; point += step) {
    SCOPED_TRACE("killed before call " + std::to_string(point));
    FaultNode node;
    node.Build();
    ChildOutcome out =
        RunWithFaults(node.dir(), FaultPlan{FaultAction::kKill, point}, FaultNode::FerroRun({}));
    ASSERT_TRUE(out.killed && out.signal == SIGKILL);
    std::string output = Neutral(out.output, node.dir());
    EXPECT_EQ(full.compare(0, output.size(), output), 0)
        << "not the start of the whole run's output:\n"
        << output;
    std::string log = ReadFileBytes(node.Sub("FERRO.LOG"));
    for (const std::string& tic : reference.tics) {
      if (!Has(log, "Found           : " + tic)) continue;
      size_t before = full.find("Found : " + tic);
      ASSERT_NE(before, std::string::npos);
      EXPECT_GE(output.size(), before) << "lines before " << tic << " lost:\n" << output;
    }
  }
}

}  // namespace
