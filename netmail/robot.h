// The request robot: netmail to FERRO or ALLFIX.
#pragma once

#include "platform/result.h"

struct RunContext;
struct StoredMessage;

// Whether the robot answers the message: one to FERRO or ALLFIX (any case)
// that is not marked Received.
bool IsRequest(const StoredMessage& message);

// Answers every request in the netmail directory: a node known by its
// address and password gets its commands carried out, every requester gets
// one reply, and the request is deleted once its reply is saved; one whose
// reply was not saved stays for the next run, and the run ends with the
// code of steps left waiting. Requests marked Received are left alone.
// Fails only when the run ends.
[[nodiscard]] Status RunRobot(RunContext& ctx);
