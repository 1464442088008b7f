// The request robot: netmail to FERRO or ALLFIX.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

struct RunContext;
struct StoredMessage;

// Whether the robot answers the message: one to FERRO or ALLFIX (any case)
// that is not marked Received.
bool IsRequest(const StoredMessage& message);
// The same for the names [robot] names lists.
bool IsRequest(const StoredMessage& message, const std::vector<std::string>& robot_names);

// With [robot] commands, whether a body line is read as commands: the body
// ends at the tear line ("---"), and control lines, SEEN-BY and Origin
// lines and empty lines are passed over, so neither a signature nor the
// tosser's lines become requests.
enum class BodyLine { kCommands, kSkipped, kEnd };
BodyLine ClassifyBodyLine(std::string_view line);

// Answers every request in the netmail directory: a node known by its
// address and password gets its commands carried out, every requester gets
// one reply, and the request is deleted once its reply is saved; one whose
// reply was not saved stays for the next run, and the run ends with the
// code of steps left waiting. Requests marked Received are left alone.
// Fails only when the run ends.
[[nodiscard]] Status RunRobot(RunContext& ctx);
