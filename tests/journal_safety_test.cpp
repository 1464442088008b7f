// The journal when it cannot be used as it should: a JOURNAL another user
// owns after a killed run, and records whose contents do not read. Both on
// a node laid out as a sysop lays one out, in both outbound modes; the
// killed run is a real SIGKILL of a run of ferro, in a child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/fault_injection.h"
#include "tests/support/fault_node.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

struct Layout {
  const char* name;
  bool typed_into_ferrocfg;
  const char* outbound;  // ferro.toml's [outbound] mode
};
const Layout kLayouts[] = {{"TypedAttaches", true, "msg"}, {"ImportedFlowFiles", false, "bso"}};

std::vector<std::string> UploadTic(const std::string& file) {
  return {"Area FDNTEST",
          "File " + file,
          "Desc An upload",
          "From 2:250/100",
          "Origin 2:250/100",
          "Pw UPLINK",
          "Magic " + file.substr(0, file.find('.')),
          "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC",
          "Seenby 2:250/100"};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> Records(const SysopNode& node, const std::string& extension) {
  std::vector<std::string> out;
  for (const std::string& f : ListDir(node.Sub("JOURNAL")))
    if (f.size() > 4 && f.substr(f.size() - 4) == extension) out.push_back(f);
  return out;
}

// A node with the magic-name listing, in one layout, with `files` arriving.
void Build(SysopNode& node, const Layout& layout, const std::vector<std::string>& files) {
  node.typed_into_ferrocfg = layout.typed_into_ferrocfg;
  node.settings_lines += "magic_file = \"" + node.Sub("MAGIC.LST") + "\"\n";
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings(std::string("[outbound]\nmode = \"") + layout.outbound + "\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
  char tic = 'A';
  for (const std::string& f : files)
    node.Tic(std::string(1, tic++) + ".TIC", UploadTic(f), f, f + " bytes");
}

// A run of ferro in a child, killed with SIGKILL just before its call
// number `at_call` (counting only calls naming `path_part` when given).
ChildOutcome KilledRun(const SysopNode& node, uint64_t at_call, const std::string& path_part = {}) {
  // kFlowFiles: ferro.toml is read, whichever mode it names.
  return RunWithFaults(node.dir(), FaultPlan(FaultAction::kKill, at_call, 0, false, path_part),
                       FaultNode::FerroRun({}, SweepOutbound::kFlowFiles));
}

// How often `file` went to the downlink 2:250/<node_number>: its file
// attaches (msg) or its flow-file lines (bso).
size_t SentTo(const SysopNode& node, const Layout& layout, int node_number,
              const std::string& file) {
  size_t n = 0;
  if (std::string(layout.outbound) == "msg") {
    for (const std::string& m : ListDir(node.Sub("netmail"))) {
      if (m.size() < 4 || m.substr(m.size() - 4) != ".msg") continue;
      const std::string bytes = ReadFileBytes(node.Sub("netmail/" + m));
      // The stored message header: the subject at 72, the destination node at 166.
      if (bytes.size() < 190) continue;
      const int dest = uint8_t(bytes[166]) | uint8_t(bytes[167]) << 8;
      if (dest == node_number && Has(UpperCase(bytes.substr(72, 72)), file)) ++n;
    }
    return n;
  }
  const std::string prefix = "00fa000" + std::to_string(node_number) + ".";
  for (const std::string& f : ListDir(node.Sub("binkd/outbound")))
    if (f.rfind(prefix, 0) == 0 && f.back() == 'o')
      n += Count(UpperCase(ReadFileBytes(node.Sub("binkd/outbound/" + f))), file);
  return n;
}

// What has gone out so far, to compare run with run.
struct Sent {
  size_t to7 = 0, to8 = 0, magic_lines = 0, sending_lines = 0;
  bool operator==(const Sent&) const = default;
};
Sent SentNow(const SysopNode& node, const Layout& layout) {
  return {SentTo(node, layout, 7, "UPLOAD.TXT"), SentTo(node, layout, 8, "UPLOAD.TXT"),
          Count(ReadFileBytes(node.Sub("MAGIC.LST")), "\r\n"),
          Count(node.Log(), "Sending File To : ")};
}
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  return os << "to 2:250/7 " << s.to7 << ", to 2:250/8 " << s.to8 << ", magic lines "
            << s.magic_lines << ", sending lines " << s.sending_lines;
}

// ---------------------------------------------------------------------------
// A JOURNAL ferro may not write, after a kill: no step of a record is
// started, the run says why and exits 69, every run, and nothing is sent
// again; the first run after the sysop gives the journal back finishes it,
// each downlink getting the file once more at most (the kill's pair).

struct Unwritable {
  const char* name;
  bool directory;  // JOURNAL itself left to root
  bool records;    // its records left to root
};

class UnwritableJournal : public testing::TestWithParam<std::tuple<Unwritable, Layout>> {};

TEST_P(UnwritableJournal, NoStepIsStartedUntilItCanBeMarked) {
  const auto& [unwritable, layout] = GetParam();
  // The calls of a whole run, to spread the kills over it.
  uint64_t calls = 0;
  {
    SysopNode probe;
    Build(probe, layout, {"UPLOAD.TXT"});
    calls =
        RunWithFaults(probe.dir(), FaultPlan(), FaultNode::FerroRun({}, SweepOutbound::kFlowFiles))
            .calls;
  }
  ASSERT_GT(calls, 20u);
  size_t pending_after_kill = 0, most_repeated = 0;
  for (uint64_t k = 1; k <= 15; ++k) {
    const uint64_t at = calls * k / 16;
    SCOPED_TRACE("killed at call " + std::to_string(at) + " of " + std::to_string(calls));
    SysopNode node;
    Build(node, layout, {"UPLOAD.TXT"});
    ASSERT_TRUE(KilledRun(node, at).killed);
    const std::vector<std::string> records = Records(node, ".JNL");
    if (records.empty()) continue;  // nothing left half done
    ++pending_after_kill;
    if (unwritable.directory) node.LeaveToRoot("JOURNAL", "755");
    if (unwritable.records)
      for (const std::string& r : records) node.LeaveToRoot("JOURNAL/" + r, "644");

    const Sent after_kill = SentNow(node, layout);
    Sent before = after_kill;
    for (int run = 0; run < 3; ++run) {
      const size_t log_size = node.Log().size();
      RunResult r = node.Run();
      const std::string told = node.Log().substr(log_size);
      EXPECT_EQ(r.exit_code, 69) << r.out << r.err;
      EXPECT_TRUE(Has(told, "Journal Error   : journal record " + records.front())) << told;
      if (unwritable.records) {
        EXPECT_TRUE(Has(told,
                        "Left for Next Run: A.TIC - its journal record cannot be written, "
                        "nothing is done"))
            << told;
      }
      // A record that can take its marks but not go is finished by the
      // first run; none sends anything after it.
      if (unwritable.records || run > 0) {
        EXPECT_EQ(SentNow(node, layout), before) << told;
      }
      before = SentNow(node, layout);
      EXPECT_EQ(Records(node, ".JNL"), records);
    }

    if (unwritable.directory) node.GiveBack("JOURNAL");
    for (const std::string& r : records) node.GiveBack("JOURNAL/" + r);
    RunResult r = node.Run();
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err << node.Log();
    EXPECT_EQ(Records(node, ".JNL"), std::vector<std::string>{});
    EXPECT_TRUE(node.In().empty()) << r.out;
    EXPECT_EQ(Count(ReadFileBytes(node.util().listing_file), "UPLOAD.TXT"), 1u);
    const Sent done = SentNow(node, layout);
    // Once each, and at most the pair the kill repeats once more.
    for (size_t n : {done.to7, done.to8}) {
      EXPECT_GE(n, 1u) << done;
      EXPECT_LE(n, 2u) << done;
      most_repeated = std::max(most_repeated, n - std::min<size_t>(n, 1));
    }
    EXPECT_GE(done.magic_lines, 1u);
    EXPECT_LE(done.magic_lines, after_kill.magic_lines + 1) << done;
  }
  EXPECT_GT(pending_after_kill, 0u) << "no kill left a record to finish";
  std::cout << "[ journal ] " << pending_after_kill << " of 15 kills left a record; at most "
            << most_repeated << " repeated send per downlink per kill\n";
}

INSTANTIATE_TEST_SUITE_P(
    Journals, UnwritableJournal,
    testing::Combine(testing::Values(Unwritable{"RecordsLeftToRoot", false, true},
                                     Unwritable{"JournalLeftToRoot", true, true},
                                     Unwritable{"DirectoryLeftToRoot", true, false}),
                     testing::ValuesIn(kLayouts)),
    [](const testing::TestParamInfo<std::tuple<Unwritable, Layout>>& tested) {
      return std::string(std::get<0>(tested.param).name) + std::get<1>(tested.param).name;
    });

// ---------------------------------------------------------------------------
// A record whose contents do not read is set aside (kept as .BAD, a line
// naming it and what it held), what reads of it is finished, the rest of
// the journal and the inbound go on, and every run exits 69 until the
// sysop removes it.

struct Damage {
  const char* name;
  // The record as damaged, from the record a killed run left.
  std::string (*make)(const std::string& record);
  bool reads;  // its TIC, file and area read, and its header as far as 2:250/7
};

const Damage kDamages[] = {
    {"ZeroLength", [](const std::string&) { return std::string(); }, false},
    {"Garbage", [](const std::string&) { return std::string("\x01\xfe garbage\nmore of it\n"); },
     false},
    {"CutInTheMiddle",
     [](const std::string& r) { return r.substr(0, r.find("Downlink 2:250/8") + 12); }, true},
    {"TwoMillionLines",
     [](const std::string& r) {
       std::string text = r;
       for (int i = 0; i < 2000000; ++i) text += "x\n";
       return text;
     },
     true},
};

class DamagedRecord : public testing::TestWithParam<std::tuple<Damage, Layout>> {};

TEST_P(DamagedRecord, IsSetAsideAndWhatReadsOfItIsFinished) {
  const auto& [damage, layout] = GetParam();
  SysopNode node;
  Build(node, layout, {"UPLOAD.TXT", "OTHER.TXT"});
  // Killed as it writes the index: both imports wait in the journal for
  // it, in the one file of that run.
  ASSERT_TRUE(KilledRun(node, 1, "FILES.IDX").killed);
  ASSERT_EQ(Records(node, ".JNL"), (std::vector<std::string>{"00000001.JNL"}));
  // The first record's lines are the file's own; the second's carry its
  // number. Only the first is damaged.
  std::string first, second;
  std::istringstream lines(ReadFileBytes(node.Sub("JOURNAL/00000001.JNL")));
  for (std::string line; std::getline(lines, line);)
    (line.rfind("@00000002 ", 0) == 0 ? second : first) += line + "\n";
  ASSERT_FALSE(second.empty());
  const std::string damaged = damage.make(first);
  WriteFileBytes(node.Sub("JOURNAL/00000001.JNL"), second + damaged);
  node.Tic("C.TIC", UploadTic("THIRD.TXT"), "THIRD.TXT", "third bytes");

  RunResult r = node.Run();
  EXPECT_EQ(r.exit_code, 69) << r.out << r.err;
  const std::string log = node.Log();
  EXPECT_TRUE(Has(log, "Journal Damaged : journal record 00000001.JNL: ")) << log;
  EXPECT_TRUE(Has(log, "Set Aside As    : ")) << log;
  EXPECT_TRUE(Has(log, "00000001.BAD - ")) << log;
  EXPECT_EQ(Has(log, "held A.TIC - UPLOAD.TXT for FDNTEST, what reads of it is finished"),
            damage.reads)
      << log;
  // Kept as it was found; the journal holds nothing else.
  EXPECT_EQ(ReadFileBytes(node.Sub("JOURNAL/00000001.BAD")) == damaged, true);
  EXPECT_EQ(Records(node, ".JNL"), std::vector<std::string>{}) << log;
  // The rest of the journal and the inbound went on.
  const std::string index = ReadFileBytes(node.util().index_file);
  EXPECT_TRUE(Has(index, "OTHER.TXT")) << log;
  EXPECT_TRUE(Has(index, "THIRD.TXT")) << log;
  EXPECT_TRUE(node.In().empty()) << r.out;
  EXPECT_EQ(SentTo(node, layout, 7, "THIRD.TXT"), 1u);
  EXPECT_EQ(SentTo(node, layout, 7, "OTHER.TXT"), 1u);
  // What reads of it is finished: indexed, sent to the downlinks it names.
  EXPECT_EQ(Has(index, "UPLOAD.TXT"), damage.reads) << log;
  if (damage.reads) {
    EXPECT_GE(SentTo(node, layout, 7, "UPLOAD.TXT"), 1u);
    EXPECT_LE(SentTo(node, layout, 7, "UPLOAD.TXT"), 2u);
  }
  EXPECT_EQ(Count(ReadFileBytes(node.util().listing_file), "UPLOAD.TXT"), 1u);

  // Every run says so until the sysop has looked at it and removed it.
  const size_t log_size = node.Log().size();
  r = node.Run();
  EXPECT_EQ(r.exit_code, 69) << r.out;
  EXPECT_TRUE(Has(node.Log().substr(log_size), "Set Aside Before: ")) << node.Log();
  ASSERT_EQ(::unlink(node.Sub("JOURNAL/00000001.BAD").c_str()), 0);
  r = node.Run();
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedRecord,
                         testing::Combine(testing::ValuesIn(kDamages), testing::ValuesIn(kLayouts)),
                         [](const testing::TestParamInfo<std::tuple<Damage, Layout>>& tested) {
                           return std::string(std::get<0>(tested.param).name) +
                                  std::get<1>(tested.param).name;
                         });

}  // namespace
