// Hatching a local file into a file echo: ferro SEND.
#pragma once

#include <functional>

struct RunContext;
class LineInput;

// Called once every question is answered, before anything is sent; false
// stops the hatch (the run lock could not be taken).
using BeforeSending = std::function<bool()>;

// Takes the file, area, description and destinations from the command
// line (see hatch_words.h) and asks for the missing ones on standard
// input; then sends the file to every destination with a TIC and two file
// attaches each.
void HatchFile(RunContext& ctx, const BeforeSending& before_sending = nullptr);
// The same with the answers read from `input`.
void HatchFile(RunContext& ctx, LineInput& input, const BeforeSending& before_sending = nullptr);
