// Hatching a local file into a file echo: ferro SEND.
#pragma once

struct RunContext;
class LineInput;

// Takes the file, area, description and destinations from the command
// line (see hatch_words.h) and asks for the missing ones on standard
// input; then sends the file to every destination with a TIC and two file
// attaches each.
void HatchFile(RunContext& ctx);
// The same with the answers read from `input`.
void HatchFile(RunContext& ctx, LineInput& input);
