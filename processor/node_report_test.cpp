#include "processor/node_report.h"

#include <gtest/gtest.h>

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr int64_t kDay = 86400;

// Names from other nodes reach the page as text, never as markup.
TEST(ReportHtml, NamesAreTextNotMarkup) {
  NodeReport report;
  report.now = 20000 * kDay;
  report.history_kept = true;
  report.history.areas = {{"<script>X&Y", 1, 10}};
  report.held = {{"HOLD", "A\"B.TIC", 5, report.now, "Area Not Found : <B>"}};
  const std::string page = FormatReportHtml(report);
  EXPECT_EQ(Count(page, "<script"), 0u);
  EXPECT_TRUE(page.find("&lt;script&gt;X&amp;Y") != std::string::npos);
  EXPECT_TRUE(page.find("A&quot;B.TIC") != std::string::npos);
  EXPECT_TRUE(page.find("Area Not Found : &lt;B&gt;") != std::string::npos);
}

// Past twenty areas the rest are one bar, their files and bytes summed.
TEST(ReportHtml, ManyAreasEndInOneBarForTheRest) {
  NodeReport report;
  report.now = 20000 * kDay;
  report.history_kept = true;
  for (int i = 0; i < 25; ++i)
    report.history.areas.push_back({"AREA" + std::to_string(i), 2, uint64_t(1000 - i)});
  const std::string page = FormatReportHtml(report);
  EXPECT_TRUE(page.find("<title>AREA18: 2 files,") != std::string::npos);
  EXPECT_EQ(page.find("<title>AREA19:"), std::string::npos);
  EXPECT_TRUE(page.find("<title>6 others: 12 files,") != std::string::npos);
}

// Every day of the four weeks has its bar, the days without imports too;
// a node without a history says how to keep one.
TEST(ReportHtml, EveryDayHasItsBarAndNoHistoryIsSaid) {
  NodeReport report;
  report.now = 20000 * kDay + 3600;
  report.history_kept = true;
  report.history.days = {{20000, 3, 300}, {20000 - 27, 1, 100}, {20000 - 28, 9, 900}};
  const std::string page = FormatReportHtml(report);
  EXPECT_EQ(Count(page, "<rect class=\"bar\""), 2u * kReportDays);
  EXPECT_EQ(Count(page, ": 0</title>"), kReportDays - 2u) << "the day before the weeks is left out";
  report.history_kept = false;
  const std::string without = FormatReportHtml(report);
  EXPECT_EQ(Count(without, "<svg"), 0u);
  EXPECT_TRUE(without.find("[history] days") != std::string::npos);
}

}  // namespace
