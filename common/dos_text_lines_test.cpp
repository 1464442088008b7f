#include "common/dos_text_lines.h"

#include <gtest/gtest.h>

#include "tools/node_kit/temp_node.h"

namespace {

std::vector<std::string> ReadLines(const std::string& bytes, size_t max_line = 255) {
  TempDir tmp;
  WriteFileBytes(tmp.Sub("LIST.TXT"), bytes);
  TextLineReader reader(max_line);
  EXPECT_TRUE(reader.Open(tmp.Sub("LIST.TXT")).ok());
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  EXPECT_EQ(reader.error(), dos::kOk);
  return lines;
}

// The same text split in memory.
std::vector<std::string> SplitLines(const std::string& bytes, size_t max_line = 255) {
  DosLineSplitter splitter(max_line);
  std::vector<std::string> lines;
  for (char c : bytes) {
    DosLineSplitter::Event e = splitter.Take(c);
    if (e == DosLineSplitter::Event::kLine) lines.push_back(splitter.line());
    if (e == DosLineSplitter::Event::kEndOfText) break;
  }
  if (splitter.Finish()) lines.push_back(splitter.line());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextLineReader, EveryDosLineEnd) {
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
      {"a\r\nb\x1a\r\nafter the end\r\n", {"a", "b"}},
      {"\x1a", {}},
      {"a\r\x1a", {"a"}},
      {"\r\n\n", {"", ""}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(ReadLines(bytes), lines) << bytes;
    EXPECT_EQ(SplitLines(bytes), lines) << bytes;
  }
}

TEST(TextLineReader, LongLinesAreCutAndLineEndsSpanBlocks) {
  // The CR is the last byte of the first 4096-byte block, its LF the first
  // of the next.
  std::string first(4095, 'a');
  EXPECT_EQ(ReadLines(first + "\r\nb"), (Lines{std::string(255, 'a'), "b"}));
  EXPECT_EQ(ReadLines(first + "\r\nb", 5000), (Lines{first, "b"}));
}

TEST(TextLineReader, AMissingFileCannotBeOpened) {
  TextLineReader reader;
  EXPECT_FALSE(reader.Open("/nonexistent/LIST.TXT").ok());
}

}  // namespace
