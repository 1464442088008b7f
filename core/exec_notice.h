// The notice that ferro shows before every external program starts.
#pragma once

#include <cstdint>

#include "platform/program_runner.h"

struct RunIo;

// "Executing " and the program's name as resolved (the command processor's
// for a batch file); the options are not shown. Always answers 0, so the
// program then starts.
uint16_t ExecNotice(RunIo& io, const dos::ExecNoticeInfo& info);

// Makes ExecNotice the runner's notice hook for this run.
void InstallExecNotice(RunIo& io);
