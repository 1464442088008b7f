#include "bbs/new_files_message.h"

#include "core/run_context.h"
#include "tribbs/bbs_access.h"

void PostNewFilesMessage(RunIo& io, const RunSetup& setup) {
  if (setup.settings.without_tribbs) return;  // no conference to post to
  io.console.ClearScreen();
  AppendMessage(io.bbs, io.console, setup.config.ReportConference, "Ferro", "All", "New Files");
}
