#include "external/scan_report.h"

#include <algorithm>

#include "common/text.h"
#include "platform/dos_name.h"

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Shown(std::string_view text) {
  std::string shown = ControlsShown(text);
  if (shown.size() <= kMostShown) return shown;
  return shown.substr(0, kMostShown - 3) + "...";
}

// The last part of a host path.
std::string_view BaseOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ScanVerdict JudgeScan(const dos::ProgramRun& run, const std::vector<int>& virus_exit_codes) {
  if (run.stopped_at_limit()) return ScanVerdict::kStopped;
  if (!run.exited()) return ScanVerdict::kNotScanned;
  if (run.exit_code() == 0) return ScanVerdict::kClean;
  const bool found = std::find(virus_exit_codes.begin(), virus_exit_codes.end(), run.exit_code()) !=
                     virus_exit_codes.end();
  return found ? ScanVerdict::kInfected : ScanVerdict::kNotScanned;
}

std::vector<std::string> ScannerFindings(std::string_view output, std::string_view scanned) {
  constexpr std::string_view kFound = " FOUND";
  std::vector<std::string> findings;
  for (std::string_view line : Lines(output)) {
    line = Trimmed(line);
    if (line.size() <= kFound.size() || !line.ends_with(kFound)) continue;
    line.remove_suffix(kFound.size());
    // The path may hold ": " itself; the name never does.
    size_t colon = line.rfind(": ");
    if (colon == std::string_view::npos) continue;
    std::string_view name = Trimmed(line.substr(colon + 2));
    std::string_view member = BaseOf(line.substr(0, colon));
    if (name.empty()) continue;
    std::string finding(name);
    if (!member.empty() && !dos::EqualNoCase(member, scanned))
      finding += " in " + std::string(member);
    findings.push_back(Shown(finding));
    if (findings.size() == kMostFindings) break;
  }
  return findings;
}

std::string LastOutputLine(std::string_view output) {
  std::vector<std::string_view> lines = Lines(output);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view line = Trimmed(*it);
    if (!line.empty()) return Shown(line);
  }
  return {};
}
