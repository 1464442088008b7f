/*
 * Builds one self-contained HTML page about the node and writes it to a file the caller names.
 * Control runs in three stages: gather the status and run history into a NodeReport, turn that
 * struct into page text without any input or output, then create the file. The charts are inline
 * SVG strings, built by helpers that share only constants and their arguments. The gathering and
 * formatting stages both derive the first day of the period from the report's `now`, so the two
 * calculations must stay the same.
 */
#include "processor/node_report.h"

#include <algorithm>
#include <cstdio>

#include "core/run_context.h"
#include "platform/dos_error.h"
#include "platform/dos_error_text.h"
#include "platform/file_system.h"
#include "platform/host_path.h"

namespace {

// Dividing calendar seconds by this gives a day number, and multiplying a day number by it gives
// that day's midnight: 172800 is day 2.
constexpr int64_t kDaySeconds = 86400;
constexpr size_t kSlowestRuns = 10;
constexpr size_t kBarsShown = 20;  // areas or downlinks; the rest in one bar

// Makes text fit for both element content and quoted attributes. Each input character is looked at
// once, so the ampersands it adds are not escaped again. Call it once per value: a second pass
// would turn "&lt;" into "&amp;lt;".
std::string Html(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string DateOf(int64_t calendar_seconds, bool with_time) {
  const DosDateTime t = UniversalDateTime(calendar_seconds);
  char text[32];
  if (with_time)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

// Divides by 1024 until the value is below 1024 or the last unit is reached, so anything larger
// stays in TB. 1536 gives "1.5 KB", while 1023 stays a whole count, "1023 bytes".
std::string Bytes(uint64_t n) {
  const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double v = double(n);
  size_t u = 0;
  while (v >= 1024 && u + 1 < std::size(units)) {
    v /= 1024;
    ++u;
  }
  char text[32];
  if (u == 0)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(n));
  else
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
  return text;
}

// Keeps the two largest units: 125 gives "2 min 5 s" and 3725 gives "1 h 2 min", its last 5
// seconds dropped.
std::string Seconds(int64_t s) {
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

// 1, 2 or 5 times a power of ten, at least `v`: the top of an axis.
double AxisTop(double v) {
  // An empty chart still gets a top of 1, because the callers divide bar heights by it.
  if (v <= 0) return 1;
  double step = 1;
  while (step * 10 <= v) step *= 10;
  // A value of 1 or more arrives here with step <= v < 10 * step, so the factor 10 serves what
  // lies above 5 * step. For 42 the step is 10, and 10 and 20 are too small, so the top is 50; for
  // 70 it is 100.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * step >= v) return m * step;
  return 10 * step;
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Bars per day, oldest on the left; a day without imports is an empty slot.
std::string DayChart(const std::vector<HistoryDay>& days, int64_t first_day, int64_t day_count,
                     bool bytes, const char* colour) {
  // One slot per day, all starting at zero. `day_count` must be at least 1: the maximum below is
  // read from this vector, and the slot width divides by the count.
  std::vector<double> values(size_t(day_count), 0);
  // Days outside the period are skipped, which also keeps the index within the vector. With
  // first_day 100 and day_count 28, day 100 fills slot 0, day 127 fills slot 27 and day 128 is
  // left out.
  for (const HistoryDay& d : days)
    if (d.day >= first_day && d.day < first_day + day_count)
      values[size_t(d.day - first_day)] = bytes ? double(d.bytes) : double(d.files);
  // Bytes reach round numbers of their unit: 500 KB, not 488.3 KB.
  const double most = *std::max_element(values.begin(), values.end());
  double unit = 1;
  while (bytes && most / unit >= 1024) unit *= 1024;
  // The rounding is done in the chosen unit and then scaled back to bytes. A maximum of 300000
  // bytes has unit 1024 and is about 293 KB, so the top is 500 * 1024 = 512000, labelled "500.0
  // KB".
  const double top = AxisTop(most / unit) * unit;
  auto label = [bytes](double v) {
    return bytes ? Bytes(uint64_t(v)) : std::to_string(int64_t(v));
  };
  // These must fit the fixed 1100 by 250 viewBox: 80 for the axis labels plus 1000 of bars leaves
  // 20 at the right, and the 40 below the bars holds the dates.
  const double left = 80, width = 1000, height = 200, top_margin = 10;
  const double slot = width / double(day_count);
  std::string svg =
      "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"1100\" "
      "height=\"250\" viewBox=\"0 0 1100 250\" role=\"img\">\n";
  // Five grid lines, from zero at the bottom to the top value. SVG y grows downward, so heights
  // are subtracted from the baseline.
  for (int i = 0; i <= 4; ++i) {
    const double y = top_margin + height - height * i / 4;
    svg += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(left + width) +
           "\" y2=\"" + Num(y) + "\" stroke=\"#d0d4da\"/>\n";
    svg += "<text x=\"" + Num(left - 6) + "\" y=\"" + Num(y + 4) + "\" text-anchor=\"end\">" +
           Html(label(top * i / 4)) + "</text>\n";
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const double h = height * values[i] / top;
    // The bar takes the middle 70% of its slot, with 15% free on each side. The date below is
    // centred on it by adding half of that, 0.35 of a slot.
    const double x = left + slot * double(i) + slot * 0.15;
    const std::string day = DateOf((first_day + int64_t(i)) * kDaySeconds, false);
    svg += "<rect class=\"bar\" x=\"" + Num(x) + "\" y=\"" + Num(top_margin + height - h) +
           "\" width=\"" + Num(slot * 0.7) + "\" height=\"" + Num(h) + "\" fill=\"" + colour +
           "\"><title>" + day + ": " + Html(label(values[i])) + "</title></rect>\n";
    // A date under every seventh bar, and under the last one so that the end of the period is
    // always named. substr(5) cuts the year: "2024-03-09" becomes "03-09".
    if (i % 7 == 0 || i + 1 == values.size())
      svg += "<text x=\"" + Num(x + slot * 0.35) + "\" y=\"" + Num(top_margin + height + 18) +
             "\" text-anchor=\"middle\">" + day.substr(5) + "</text>\n";
  }
  return svg + "</svg>\n";
}

// One bar per area or downlink, longest first; past kBarsShown the rest
// are one bar.
std::string TallyChart(std::vector<HistoryTally> rows, bool by_bytes, const char* colour) {
  // The rows must arrive sorted, as nothing here sorts them. With 25 rows the first 19 stay and
  // the other 6 are summed into "6 others", which makes 20 bars. `rows` is a copy, so the caller's
  // list keeps its full length.
  if (rows.size() > kBarsShown) {
    HistoryTally rest{std::to_string(rows.size() - kBarsShown + 1) + " others", 0, 0};
    for (size_t i = kBarsShown - 1; i < rows.size(); ++i) {
      rest.files += rows[i].files;
      rest.bytes += rows[i].bytes;
    }
    rows.resize(kBarsShown - 1);
    rows.push_back(rest);
  }
  // The maximum is taken after the folding, since the bar of the others can be the longest and
  // must still fit the width.
  double most = 0;
  for (const HistoryTally& r : rows)
    most = std::max(most, by_bytes ? double(r.bytes) : double(r.files));
  if (most <= 0) most = 1;
  const double row = 24, label = 200, width = 640;
  const double height = row * double(rows.size()) + 10;
  std::string svg =
      "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"1100\" "
      "height=\"" +
      Num(height) + "\" viewBox=\"0 0 1100 " + Num(height) + "\" role=\"img\">\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const HistoryTally& r = rows[i];
    const double y = 5 + row * double(i);
    // Even a zero row gets a bar one unit wide, so that it can be seen and its tooltip reached.
    const double w = std::max(1.0, width * (by_bytes ? double(r.bytes) : double(r.files)) / most);
    const std::string value =
        std::to_string(r.files) + (r.files == 1 ? " file, " : " files, ") + Bytes(r.bytes);
    svg += "<text x=\"" + Num(label - 8) + "\" y=\"" + Num(y + 16) + "\" text-anchor=\"end\">" +
           Html(r.key) + "</text>\n";
    svg += "<rect class=\"bar\" x=\"" + Num(label) + "\" y=\"" + Num(y + 3) + "\" width=\"" +
           Num(w) + "\" height=\"" + Num(row - 6) + "\" fill=\"" + colour + "\"><title>" +
           Html(r.key) + ": " + Html(value) + "</title></rect>\n";
    svg += "<text x=\"" + Num(label + w + 8) + "\" y=\"" + Num(y + 16) + "\">" + Html(value) +
           "</text>\n";
  }
  return svg + "</svg>\n";
}

// The class names here are tied to the markup written elsewhere: `chart` on the SVGs, `n` on
// numeric cells, `quiet` on muted text. Rename them in both places.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#1a202c;background:#fff}"
    "h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:28px 0 8px;"
    "border-bottom:1px solid #d0d4da;padding-bottom:4px}"
    ".chart text{font-family:sans-serif;font-size:12px;fill:#2d3748}"
    "table{border-collapse:collapse;font-size:13px}"
    "th,td{text-align:left;padding:3px 10px;border-bottom:1px solid #e2e8f0}"
    "th{background:#f0f2f5}td.n{text-align:right}.quiet{color:#718096}";

}  // namespace

// Only a failed status ends the gathering with an error. A history that cannot be read becomes one
// more entry in `problems`, and the rest of the report is still delivered.
Result<NodeReport> GatherNodeReport(RunIo& io, const RunSetup& setup) {
  Result<NodeStatus> status = GatherNodeStatus(io, setup);
  if (!status) return status.error();
  NodeReport report;
  report.now = status->now;
  report.node = status->address;
  report.held = std::move(status->held);
  report.problems = std::move(status->problems);
  report.history_kept = setup.settings.history_days > 0;
  if (report.history_kept) {
    std::string start = dos::CurrentDirectoryDosForm();
    // A current directory that ends in a separator, as a drive's root does, would otherwise give a
    // doubled one when the file name is joined on.
    if (!start.empty() && (start.back() == '\\' || start.back() == '/')) start.pop_back();
    // Today counts as one of the kReportDays days, hence the minus one.
    const int64_t first_day = report.now / kDaySeconds - (kReportDays - 1);
    Result<HistoryReport> read = ReadHistoryReport(start + "\\" + kRunHistoryFileName,
                                                   first_day * kDaySeconds, kSlowestRuns);
    if (read)
      report.history = std::move(read).value();
    else
      report.problems.push_back(read.error().text);
  }
  return report;
}

// Works from the report alone, so the same report gives the same page. Names, reasons, modes and
// problem texts go through Html() where they are inserted; numbers and dates made here do not need
// it.
std::string FormatReportHtml(const NodeReport& r) {
  const int64_t first_day = r.now / kDaySeconds - (kReportDays - 1);
  int64_t files = 0;
  uint64_t bytes = 0;
  for (const HistoryDay& d : r.history.days) {
    files += d.files;
    bytes += d.bytes;
  }
  // The node address is escaped here, once, because the title is used both in the head and in the
  // heading.
  const std::string title =
      "Ferro " + Html(r.node) + ": the last " + std::to_string(kReportDays / 7) + " weeks";
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>" +
      title + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  out += "<h1>" + title + "</h1>\n<p class=\"quiet\">" + DateOf(first_day * kDaySeconds, false) +
         " to " + DateOf(r.now, true) + "</p>\n";
  for (const std::string& p : r.problems) out += "<p>Not looked at: " + Html(p) + "</p>\n";
  if (!r.history_kept) {
    out +=
        "<p>No run history is kept here: set <code>[history] days</code> in ferro.toml for "
        "the charts.</p>\n";
  } else {
    out += "<p>" + std::to_string(r.history.runs) + " runs, " + std::to_string(files) +
           " files imported, " + Bytes(bytes) + ".</p>\n";
    out += "<h2>Files imported per day</h2>\n" +
           DayChart(r.history.days, first_day, kReportDays, false, "#2b6cb0");
    out += "<h2>Bytes imported per day</h2>\n" +
           DayChart(r.history.days, first_day, kReportDays, true, "#2f855a");
    // Areas are drawn by bytes and downlinks by files, so the flag passed to TallyChart has to
    // match the order each list comes in.
    out += "<h2>Per area</h2>\n";
    out += r.history.areas.empty() ? "<p class=\"quiet\">No imports.</p>\n"
                                   : TallyChart(r.history.areas, true, "#2f855a");
    out += "<h2>Per downlink</h2>\n";
    out += r.history.downlinks.empty() ? "<p class=\"quiet\">Nothing forwarded.</p>\n"
                                       : TallyChart(r.history.downlinks, false, "#b7791f");
  }
  out += "<h2>Held</h2>\n";
  if (r.held.empty()) {
    out += "<p class=\"quiet\">Nothing is held.</p>\n";
  } else {
    out += "<table>\n<tr><th>Where</th><th>File</th><th>Size</th><th>Since</th><th>Why</th></tr>\n";
    for (const HeldEntry& h : r.held)
      out += "<tr><td>" + Html(h.place) + "</td><td>" + Html(h.name) + "</td><td class=\"n\">" +
             Bytes(h.size) + "</td><td>" + DateOf(h.since, true) + "</td><td>" +
             (h.reason.empty() ? std::string("<span class=\"quiet\">not recorded</span>")
                               : Html(h.reason)) +
             "</td></tr>\n";
    out += "</table>\n";
  }
  if (r.history_kept) {
    out += "<h2>The slowest runs</h2>\n";
    if (r.history.slowest.empty()) {
      out += "<p class=\"quiet\">No run ended.</p>\n";
    } else {
      out +=
          "<table>\n<tr><th>Started</th><th>Mode</th><th>Took</th><th>Exit</th>"
          "<th>Imported</th><th>Forwarded</th><th>Held</th></tr>\n";
      // A negative exit code stands for none and is shown as a dash.
      for (const RunRow& run : r.history.slowest)
        out += "<tr><td>" + DateOf(run.started, true) + "</td><td>" + Html(run.mode) +
               "</td><td class=\"n\">" + Seconds(run.ended - run.started) +
               "</td><td class=\"n\">" +
               (run.exit_code < 0 ? std::string("-") : std::to_string(run.exit_code)) +
               "</td><td class=\"n\">" + std::to_string(run.imports) + "</td><td class=\"n\">" +
               std::to_string(run.forwards) + "</td><td class=\"n\">" + std::to_string(run.held) +
               "</td></tr>\n";
      out += "</table>\n";
    }
  }
  return out + "</body>\n</html>\n";
}

// Returns 0 once the page is written, otherwise a code for the failure. The page is complete in
// memory before the file is opened, so a failed gathering leaves an existing file as it was.
int RunReport(RunIo& io, const RunSetup& setup, const std::string& host_file) {
  Result<NodeReport> report = GatherNodeReport(io, setup);
  if (!report) {
    io.console.Line(report.error().text);
    return ExitCodeOf(report.error());
  }
  const std::string page = FormatReportHtml(*report);
  dos::DosFile file;
  Status e = file.OpenExact(host_file, dos::OpenMode::kCreate);
  // Each step runs only if the one before succeeded, so `e` holds the first failure. Close is
  // checked as well, because a write error may surface only there.
  if (e) e = file.Write(page);
  if (e) e = file.Close();
  if (!e) {
    io.console.Line("Unable to write " + host_file + ": " + IoFailureText(e.dos_error()));
    return dos::Number(e.dos_error());
  }
  return 0;
}
