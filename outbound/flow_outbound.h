// The Binkley-style outbound that binkd reads: for each downlink that gets
// a file, two lines in its flow file instead of two file-attach messages.
// A node's flow file is touched only under its busy flag, and its lines
// are appended in one write, so binkd never reads half a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/fido_address.h"
#include "outbound/flow_names.h"
#include "platform/result.h"

struct RunIo;
struct RunSetup;
struct RunState;

// The flow file and busy flag of a downlink, its flavour from its node
// record. An address with net 0 has none (a failure with the reason). The
// names are the run's own, made once per address: they stay until the
// run's flow batch is dropped.
[[nodiscard]] Result<const FlowNames*> FlowNamesOf(const RunSetup& setup, RunState& state,
                                                   const FidoAddress& to);

// Removes the busy flags a killed Ferro run left in the outbound (each
// with a log line), so that neither binkd nor Ferro waits on them for
// ever; the flags of other programs stay. Called with the run lock held,
// so no other Ferro run of this node is at work.
void RemoveFlagsOfKilledRuns(RunIo& io, const RunSetup& setup);

// How often a busy node's flag is tried again.
constexpr int kBusyRetryMilliseconds = 250;

// What a busy flag another program holds makes AppendFlowLines do.
enum class BusyWait {
  kWait,   // try again for busy_wait_seconds
  kOnce,   // give up at once, telling the console (and the log when the flag is old)
  kAgain,  // give up at once, silently: a node told about before
};

// Appends each set of lines to the node's flow file, making its
// directories when missing, in one write under its busy flag. A busy node
// fails with code 80 (kFileExists); an old flag is reported in the log and
// left alone. With `skip_present` a set whose last line the flow file
// holds already is not appended again.
[[nodiscard]] Status AppendFlowLines(RunIo& io, const RunSetup& setup, const FlowNames& names,
                                     const std::vector<std::string_view>& sets, bool skip_present,
                                     BusyWait wait);
