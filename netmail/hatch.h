// Hatching a local file into a file echo: ferro SEND.
#pragma once

#include <functional>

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
