#include "core/io_report.h"

#include <cstdio>
#include <string>

#include "common/text.h"
#include "core/exit_reason.h"
#include "core/run_context.h"
#include "platform/console.h"

Status ReportIoError(RunIo& io, dos::DosError code, bool print) {
  if (code == dos::kOk) return {};
  const char* text = IoErrorText(code);
  if ((print || code == dos::kInvalidFunction) && *text) io.console.Line(text);
  if (code == dos::kInvalidFunction || code == dos::kTooManyOpenFiles) return RunEnds(1);
  return {};
}

Status ReportIoError(RunIo& io, const Status& done, bool print) {
  return ReportIoError(io, done.dos_error(), print);
}

std::string IsoTimeStamp(const DosDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string LogLineBytes(std::string_view text, const LogStyle& style, const DosDateTime& now) {
  // Log lines carry names and texts from other nodes: `cat FERRO.LOG` must
  // not clear the sysop's screen, and a line end inside one would forge a line.
  std::string line = ControlsShown(text);
  if (style.time_stamps) line = IsoTimeStamp(now) + " " + line;
  if (style.text == LogText::kUnix) return Cp437ToUtf8(line) + "\n";
  return line + "\r\n";
}

namespace {

// Log texts are CP437, as the classic log has them; JSON is UTF-8.
std::string JsonField(const std::string& s) {
  return s.empty() ? std::string("null") : JsonString(Cp437ToUtf8(s));
}

}  // namespace

std::string JsonLogLine(std::string_view text, LogLevel level, const LogFields& fields,
                        const DosDateTime& now) {
  const char* levels[] = {"info", "warning", "error"};
  return "{\"time\":" + JsonString(IsoTimeStamp(now)) + ",\"level\":\"" + levels[int(level)] +
         "\",\"tic\":" + JsonField(fields.tic) + ",\"area\":" + JsonField(fields.area) +
         ",\"file\":" + JsonField(fields.file) + ",\"node\":" + JsonField(fields.node) +
         ",\"message\":" + JsonString(Cp437ToUtf8(std::string(text))) + "}\n";
}

void LogLine(RunIo& io, std::string_view text, LogLevel level) {
  io.said_before = std::move(io.said_last);
  io.said_last = std::string(text);
  if (io.json_log_enabled) {
    if (Status e = io.json_log.Write(JsonLogLine(text, level, io.log_fields, io.clock.Now()));
        !e && io.lost_output)
      io.lost_output(e.dos_error());
  }
  if (!io.log_enabled) return;
  if (Status e = io.log.Write(LogLineBytes(text, io.log_style, io.clock.Now()));
      !e && io.lost_output)
    io.lost_output(e.dos_error());
}

void ConsoleAndLog(RunIo& io, std::string_view text, LogLevel level) {
  io.console.Line(text);
  LogLine(io, text, level);
}
