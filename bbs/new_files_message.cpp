#include "bbs/new_files_message.h"

#include "core/run_context.h"
#include "tribbs/bbs_access.h"

void PostNewFilesMessage(RunContext& ctx) {
  if (ctx.settings.without_tribbs) return;  // no conference to post to
  ctx.console.ClearScreen();
  AppendMessage(ctx.bbs, ctx.console, ctx.config.ReportConference, "Ferro", "All", "New Files");
}
