// The texts of DOS result numbers, as the console shows them.
#pragma once

#include <string>

#include "platform/dos_error.h"

// The console text of a DOS result number, or "" for the codes that have
// none (5, and every code not in the table).
const char* IoErrorText(dos::DosError code);

// A text for every DOS result, for lines that say why something failed:
// IoErrorText where it has one, else a text of our own ("Access denied",
// "DOS error 33").
std::string IoFailureText(dos::DosError code);
