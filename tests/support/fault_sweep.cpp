#include "tests/support/fault_sweep.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "tests/support/fault_invariants.h"

namespace {

constexpr int kRunTimeoutSeconds = 60;

std::string Words(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
  return out.empty() ? "(toss)" : out;
}

std::string Excerpt(const std::string& output) {
  const size_t keep = 600;
  return output.size() <= keep ? output : "..." + output.substr(output.size() - keep);
}

}  // namespace

bool FullSweepRequested() {
  const char* v = std::getenv("FERRO_SWEEP");
  return v && std::string(v) == "full";
}

std::vector<uint64_t> SweepPoints(const std::vector<SysCall>& kinds, size_t budget,
                                  SweptCalls which) {
  std::vector<uint64_t> candidates;
  for (size_t i = 0; i < kinds.size(); ++i) {
    bool take = which == SweptCalls::kAll ||
                (which == SweptCalls::kWrites && CanFailWithNoSpace(kinds[i])) ||
                (which == SweptCalls::kOpens &&
                 (kinds[i] == SysCall::kOpen || kinds[i] == SysCall::kOpendir));
    if (take) candidates.push_back(i + 1);
  }
  if (FullSweepRequested() || candidates.size() <= budget) return candidates;
  std::vector<uint64_t> points;
  // An even spread, and always the first and the last call.
  for (size_t k = 0; k < budget; ++k) points.push_back(candidates[k * candidates.size() / budget]);
  if (points.back() != candidates.back()) points.push_back(candidates.back());
  // And the first and last call of every kind, so that no kind of step
  // (a rename, a sync, a directory read) goes untried however thin the
  // spread.
  std::vector<uint64_t> first(size_t(SysCall::kCount), 0), last(size_t(SysCall::kCount), 0);
  for (uint64_t c : candidates) {
    size_t kind = size_t(kinds[c - 1]);
    if (first[kind] == 0) first[kind] = c;
    last[kind] = c;
  }
  for (size_t kind = 0; kind < first.size(); ++kind) {
    if (first[kind]) points.push_back(first[kind]);
    if (last[kind]) points.push_back(last[kind]);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

ReferenceRun RunReference(const std::vector<std::string>& args, SweepOutbound outbound,
                          bool history) {
  ReferenceRun ref;
  FaultNode node(outbound);
  if (history) node.KeepRunHistory();
  node.Build();
  ref.before = TakeSnapshot(node.dir());
  ref.outcome = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun(args, outbound),
                              kRunTimeoutSeconds, /*record_kinds=*/true);
  ref.after = TakeSnapshot(node.dir());
  return ref;
}

SweepReport SweepFailures(const std::vector<std::string>& args, int error, bool persistent,
                          SweptCalls which, size_t budget, SweepOutbound outbound) {
  SweepReport report;
  ReferenceRun ref = RunReference(args, outbound);
  report.calls_in_run = ref.outcome.calls;
  for (uint64_t point : SweepPoints(ref.outcome.kinds, budget, which)) {
    FaultNode node(outbound);
    node.Build();
    Snapshot before = TakeSnapshot(node.dir());
    FaultPlan plan{FaultAction::kFail, point, error, persistent};
    ChildOutcome out =
        RunWithFaults(node.dir(), plan, FaultNode::FerroRun(args, outbound), kRunTimeoutSeconds);
    out.kinds = ref.outcome.kinds;
    ++report.points_tried;
    std::string what = Words(args) + ", " + DescribeFault(plan, out) + ": ";
    if (out.timed_out) {
      report.failures.push_back(what + "hung");
      continue;
    }
    if (out.killed) {
      report.failures.push_back(what + "crashed with signal " + std::to_string(out.signal) + "\n" +
                                Excerpt(out.output));
      continue;
    }
    for (const std::string& e :
         CheckNodeInvariants(node, before, TakeSnapshot(node.dir()), ref.after))
      report.failures.push_back(what + e);
  }
  return report;
}

namespace {

// Kills the run of `args` on `node` at `point` and checks the node as the
// kill left it. False, with the failure noted, when the run hung or
// ended by another signal than the kill. *before and *killed are the node
// before the run and after the kill; *what names the point for a line.
bool KillAt(FaultNode& node, const std::vector<std::string>& args, SweepOutbound outbound,
            uint64_t point, const ReferenceRun& ref, SweepReport* report, Snapshot* before,
            Snapshot* killed, std::string* what) {
  *before = TakeSnapshot(node.dir());
  FaultPlan plan{FaultAction::kKill, point, 0, false};
  ChildOutcome out =
      RunWithFaults(node.dir(), plan, FaultNode::FerroRun(args, outbound), kRunTimeoutSeconds);
  out.kinds = ref.outcome.kinds;
  ++report->points_tried;
  *what = Words(args) + ", " + DescribeFault(plan, out) + ": ";
  if (out.timed_out) {
    report->failures.push_back(*what + "hung");
    return false;
  }
  if (out.killed && out.signal != SIGKILL) {
    report->failures.push_back(*what + "crashed with signal " + std::to_string(out.signal));
    return false;
  }
  *killed = TakeSnapshot(node.dir());
  for (const std::string& e : CheckNodeInvariants(node, *before, *killed, ref.after))
    report->failures.push_back(*what + "after the kill, " + e);
  return true;
}

}  // namespace

SweepReport SweepKills(const std::vector<std::string>& args, size_t budget,
                       SweepOutbound outbound) {
  SweepReport report;
  // With the run history kept, so every kill point is also one between a
  // step and its history row.
  ReferenceRun ref = RunReference(args, outbound, /*history=*/true);
  report.calls_in_run = ref.outcome.calls;
  for (uint64_t point : SweepPoints(ref.outcome.kinds, budget, SweptCalls::kAll)) {
    FaultNode node(outbound);
    node.KeepRunHistory();
    node.Build();
    Snapshot before, killed;
    std::string what;
    if (!KillAt(node, args, outbound, point, ref, &report, &before, &killed, &what)) continue;
    for (const std::string& e : CheckHistoryRows(killed))
      report.failures.push_back(what + "after the kill, " + e);
    // The rerun that picks up where the killed one stopped.
    ChildOutcome again = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun(args, outbound),
                                       kRunTimeoutSeconds);
    if (again.timed_out || again.killed) {
      report.failures.push_back(what + "the rerun did not finish\n" + Excerpt(again.output));
      continue;
    }
    Snapshot recovered = TakeSnapshot(node.dir());
    for (const std::string& e : CheckRecoveredNode(node, before, recovered, ref.after))
      report.failures.push_back(what + "after the rerun, " + e);
    for (const std::string& e : CheckImportsComplete(node, recovered, ref.after, 1))
      report.failures.push_back(what + "after the rerun, " + e);
    for (const std::string& e : CheckHistoryRows(recovered))
      report.failures.push_back(what + "after the rerun, " + e);
    for (const std::string& name : UnlistedAfterRecovery(node, recovered, ref.after))
      report.notes.push_back(what + name + " is in its area but was never listed");
    // A kill repeats at most one downlink's group: its pair of attaches.
    if (MessagesInNetmail(recovered) > MessagesInNetmail(ref.after) + 2)
      report.failures.push_back(what + "after the rerun, more than one attach pair was sent again");
    else if (MessagesInNetmail(recovered) > MessagesInNetmail(ref.after))
      report.notes.push_back(what + "a netmail was sent twice");
  }
  return report;
}

namespace {

bool HoldsJournalRecord(const Snapshot& node) {
  for (const auto& [rel, bytes] : node)
    if (rel.rfind("JOURNAL/", 0) == 0 && rel.size() > 8 && rel.back() != '/' &&
        !IsTemporaryName(rel.substr(8)))
      return true;
  return false;
}

}  // namespace

SweepReport SweepKilledHatches(const std::vector<std::string>& args, size_t budget,
                               SweepOutbound outbound) {
  SweepReport report;
  ReferenceRun ref = RunReference(args, outbound);
  report.calls_in_run = ref.outcome.calls;
  // The hatch and the TIC run after it, undisturbed.
  Snapshot finished;
  {
    FaultNode node(outbound);
    node.Build();
    (void)RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun(args, outbound),
                        kRunTimeoutSeconds);
    (void)RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}, outbound),
                        kRunTimeoutSeconds);
    finished = TakeSnapshot(node.dir());
  }
  for (uint64_t point : SweepPoints(ref.outcome.kinds, budget, SweptCalls::kAll)) {
    FaultNode node(outbound);
    node.Build();
    Snapshot before, killed;
    std::string what;
    if (!KillAt(node, args, outbound, point, ref, &report, &before, &killed, &what)) continue;
    // Without a record the hatch was killed before it (nothing went out,
    // and the sysop sends it again) or after its end (all went out, which
    // the checks below hold it to).
    if (!HoldsJournalRecord(killed) && MessagesInNetmail(killed) == MessagesInNetmail(before)) {
      (void)RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun(args, outbound),
                          kRunTimeoutSeconds);
    }
    ChildOutcome again = RunWithFaults(node.dir(), FaultPlan{}, FaultNode::FerroRun({}, outbound),
                                       kRunTimeoutSeconds);
    if (again.timed_out || again.killed) {
      report.failures.push_back(what + "the TIC run did not finish\n" + Excerpt(again.output));
      continue;
    }
    Snapshot recovered = TakeSnapshot(node.dir());
    for (const std::string& e : CheckRecoveredNode(node, before, recovered, finished))
      report.failures.push_back(what + "after the TIC run, " + e);
    for (const std::string& e : CheckImportsComplete(node, recovered, finished, 1))
      report.failures.push_back(what + "after the TIC run, " + e);
    if (MessagesInNetmail(recovered) > MessagesInNetmail(finished))
      report.notes.push_back(what + "a netmail was sent twice");
  }
  return report;
}

std::string Summarise(const SweepReport& report, size_t limit) {
  // FERRO_SWEEP_SHOW=n shows n failure lines instead.
  if (const char* show = std::getenv("FERRO_SWEEP_SHOW")) limit = std::strtoul(show, nullptr, 10);
  std::string out = std::to_string(report.failures.size()) + " broken of " +
                    std::to_string(report.points_tried) + " points (" +
                    std::to_string(report.calls_in_run) + " calls in the run)\n";
  for (size_t i = 0; i < report.failures.size() && i < limit; ++i) out += report.failures[i] + "\n";
  if (!report.notes.empty())
    out += std::to_string(report.notes.size()) + " kill points left a file unlisted, e.g. " +
           report.notes.front() + "\n";
  return out;
}
