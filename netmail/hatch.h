// Hatching a local file into a file echo: ferro SEND.
#pragma once

#include <functional>
#include <string>

#include "platform/result.h"

struct RunContext;
class LineInput;

// Called once every question is answered, before anything is sent; false
// stops the hatch (the run lock could not be taken).
using BeforeSending = std::function<bool()>;

// Takes the file, area, description and destinations from the command
// line (see hatch_words.h) and asks for the missing ones on standard
// input; then sends the file to every destination with a TIC and two file
// attaches each. Fails only when the run ends: a TIC that cannot be written
// ends it with its DOS error number.
[[nodiscard]] Status HatchFile(RunContext& ctx, const BeforeSending& before_sending = nullptr);
// The same with the answers read from `input`.
[[nodiscard]] Status HatchFile(RunContext& ctx, LineInput& input,
                               const BeforeSending& before_sending = nullptr);

struct FidoAddress;

// Sends a file that lies in an area to one node again, as a hatch is sent
// (journalled; a TIC and two attaches, or its flow-file lines): the
// robot's %RESEND. `path` is the file's full name (the TIC names only the
// file), `own` the address it goes from. A file that cannot be read sends
// nothing and is a failure; one that cannot be sent now waits in the
// journal, as a forward does.
[[nodiscard]] Status ResendFile(RunContext& ctx, const std::string& path, const std::string& area,
                                const std::string& desc, const FidoAddress& to,
                                const FidoAddress& own);
