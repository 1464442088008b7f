// Area requests sent on to an uplink's robot: with [robot]
// forward_requests, the "+AREA" lines a run's requests asked of one uplink
// go to it in one netmail.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

struct RunContext;
struct RunSetup;
class RobotStore;

// The robot an uplink answers to: [robot] uplink_robots, else "FileFix".
std::string UplinkRobotName(const RunSetup& setup, const std::string& uplink);

// One netmail per uplink of `forwarded` (uplink, area), to its robot, its
// TICLINK.DAT password as the subject, one "+AREA" line per area. Each
// area sent is kept as pending in the store; an uplink whose message is
// not saved has its areas left unasked (the log says so), so a later
// request asks again.
[[nodiscard]] Status SendUplinkRequests(
    RunContext& ctx, RobotStore* store,
    const std::vector<std::pair<std::string, std::string>>& forwarded);
