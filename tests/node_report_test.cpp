// `ferro --report FILE` on a hub node that imported a few hundred files
// over some days: the page stands alone, tells what the history holds,
// and a real browser (Debian's chromium, headless) loads it and draws its
// charts.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/text.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

std::vector<std::string> TicFor(const std::string& area, const std::string& file) {
  return UplinkTic(area, file, "A file", /*with_crc=*/false);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs on four days, 75 imports each into the two areas, one TIC held.
void FillHistory(SysopNode& node) {
  node.Import();
  MakeDirs(node.Sub("binkd/outbound"));
  node.WriteSettings("[history]\ndays = 90\n[outbound]\nmode = \"bso\"\nroot = \"" +
                     node.Sub("binkd/outbound") + "\"\n");
  const char* days[] = {"2026-02-20 09:00:00", "2026-02-27 21:30:00", "2026-03-03 03:15:00",
                        "2026-03-07 14:05:09"};
  int n = 0;
  for (size_t d = 0; d < std::size(days); ++d) {
    for (int i = 0; i < 75; ++i, ++n) {
      const std::string file = "F" + std::to_string(n) + ".TXT";
      const std::string area = i % 3 == 0 ? "PASSTHRU" : "FDNTEST";
      node.Tic("T" + std::to_string(n) + ".TIC", TicFor(area, file), file,
               std::string(size_t(100 + 40 * i + 900 * d), 'x'));
    }
    if (d == 2) node.Tic("H.TIC", TicFor("NOSUCH", "NOSUCH.ZIP"), "NOSUCH.ZIP", "held");
    RunResult r = node.Run({}, days[d]);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err << node.Log();
  }
}

std::string Chromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// Headless Chromium with a profile of its own, nothing from the network.
RunResult RunChromium(const std::string& dir, std::vector<std::string> args) {
  const std::string profile = dir + "/chromium-profile";
  MakeDirs(profile);
  std::vector<std::string> words = {"--headless",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + profile,
                                    "--window-size=1200,1600"};
  // Its sandbox refuses root; as anyone else it stays on.
  if (geteuid() == 0) words.push_back("--no-sandbox");
  words.insert(words.end(), args.begin(), args.end());
  return RunProgramIn(dir, Chromium(), words, {"HOME=" + dir});
}

class NodeReport : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    node_ = new SysopNode;
    FillHistory(*node_);
    RunResult r = node_->Run({"--report", "report.html"}, "2026-03-08 10:00:00");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    page_ = ReadFileBytes(node_->Sub("report.html"));
  }
  static void TearDownTestSuite() {
    delete node_;
    node_ = nullptr;
  }
  static SysopNode* node_;
  static std::string page_;
};

SysopNode* NodeReport::node_ = nullptr;
std::string NodeReport::page_;

TEST_F(NodeReport, ThePageStandsAloneWithoutScriptOrOutsideResource) {
  ASSERT_FALSE(page_.empty());
  EXPECT_TRUE(page_.rfind("<!DOCTYPE html>", 0) == 0);
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link"})
    EXPECT_EQ(Count(page_, outside), 0u) << outside;
  // The only address is the SVG namespace, which names, not fetches.
  EXPECT_EQ(Count(page_, "http"), Count(page_, "xmlns=\"http://www.w3.org/2000/svg\""));
}

TEST_F(NodeReport, TellsWhatTheHistoryHolds) {
  EXPECT_EQ(Count(page_, "<svg"), 4u) << "per day in files and bytes, per area, per downlink";
  EXPECT_TRUE(Has(page_, "4 runs, 300 files imported")) << page_.substr(0, 2000);
  // One bar per day of the last four weeks, whether or not it had imports.
  EXPECT_TRUE(Has(page_, "<title>2026-02-20: 75</title>"));
  EXPECT_TRUE(Has(page_, "<title>2026-02-21: 0</title>"));
  EXPECT_TRUE(Has(page_, "<title>2026-03-07: 75</title>"));
  EXPECT_TRUE(Has(page_, "<title>FDNTEST: 200 files,"));
  EXPECT_TRUE(Has(page_, "<title>PASSTHRU: 100 files,"));
  EXPECT_TRUE(Has(page_, "<title>2:250/7: 300 files,"));
  EXPECT_TRUE(Has(page_, "<title>2:250/8: 300 files,"));
  EXPECT_TRUE(Has(page_, "<td>H.TIC</td>")) << page_;
  EXPECT_TRUE(Has(page_, "Area Not Found : NOSUCH"));
  EXPECT_EQ(Count(page_, "<td>IMPORT</td>"), 4u) << "the runs, slowest first";
}

// What the browser made of the page: its DOM, with the charts' bars, and
// a screenshot of the window, without an error from the page.
TEST_F(NodeReport, ABrowserLoadsThePageAndDrawsTheCharts) {
  if (Chromium().empty()) GTEST_SKIP() << "chromium is not installed (tools/setup.sh installs it)";
  const std::string url = "file://" + node_->Sub("report.html");
  RunResult dom = RunChromium(node_->dir(), {"--dump-dom", url});
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  EXPECT_EQ(Count(dom.out, "<svg"), 4u) << dom.out.substr(0, 2000);
  // 28 days twice, two areas, two downlinks.
  EXPECT_EQ(Count(dom.out, "<rect class=\"bar\""), 28u * 2 + 2 + 2);
  EXPECT_TRUE(Has(dom.out, "Files imported per day"));

  const std::string shot = node_->Sub("report.png");
  RunResult r =
      RunChromium(node_->dir(), {"--enable-logging=stderr", "--v=0", "--screenshot=" + shot, url});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A page's own errors come as console messages or failed loads.
  EXPECT_FALSE(Has(r.err, ":CONSOLE(")) << r.err;
  EXPECT_FALSE(Has(r.err, "net::ERR_")) << r.err;
  const std::string png = ReadFileBytes(shot);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&png](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 1200u);
  EXPECT_EQ(be32(20), 1600u);
  // A page of charts and tables, not a blank window: it does not compress to nothing.
  EXPECT_GT(png.size(), 20000u);
}

}  // namespace
