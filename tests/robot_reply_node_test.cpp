// The robot's reply on a node laid out as a sysop lays one out
// (tests/support/sysop_node.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/fido_address.h"
#include "netmail/netmail_compose.h"
#include "netmail/stored_message.h"
#include "tests/support/small_node.h"
#include "tests/support/sysop_node.h"

namespace {

// A request that asks for the area list on every one of its lines gets the
// first lines of the answer, in messages of at most 32 KB and 1 MB in all,
// the last saying how many lines were left out, and the request is done.
// Before, one message held the whole answer: 1,000,000 %LIST lines made a
// reply of 52 MB, and the run took 421 MB of memory.
TEST(RobotReplyNode, AListOnEveryLineGetsABoundedReply) {
  SysopNode node;
  node.areas += "allow_list = true\n";  // PASSTHRU, the last area
  node.Import();
  const size_t kRequestLines = 100000;
  StoredMessage request;
  request.from = "A Downlink";
  request.to = "ALLFIX";
  request.subject = "DOWN7";
  request.date_time = "07 Mar 26  14:00:00";
  request.origin = ParseAddress("2:250/7");
  request.destination = ParseAddress("2:250/1");
  request.text = "\x01INTL 2:250/1 2:250/7\r";
  for (size_t n = 0; n < kRequestLines; ++n) request.text += "%LIST\r";
  WriteFileBytes(node.Sub("netmail/1.msg"), EncodeStoredMessage(request));

  RunResult r = node.Run({"ALLFIX", "MGR"});
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000) << r.err;
  EXPECT_FALSE(HostFileExists(node.Sub("netmail/1.msg"))) << "the request is answered";
  std::vector<std::string> replies = ListDir(node.Sub("netmail"));
  ASSERT_GT(replies.size(), 1u);
  EXPECT_LE(replies.size(), kReplyBytes / kReplyMessageBytes);
  size_t total = 0, listed = 0;  // the answer's lines sent
  std::string last;
  for (size_t k = 1; k <= replies.size(); ++k) {
    const std::string bytes = ReadFileBytes(node.Sub("netmail/" + std::to_string(k + 1) + ".msg"));
    SCOPED_TRACE(std::to_string(k + 1) + ".msg");
    EXPECT_LE(bytes.size(), kReplyMessageBytes);
    total += bytes.size();
    StoredMessage m = DecodeStoredMessage(bytes);
    EXPECT_EQ(m.destination.node, 7);
    EXPECT_EQ(m.subject, "Request Compliance (" + std::to_string(k) + "/" +
                             std::to_string(replies.size()) + ")");
    // The answer's lines: between the opening lines and the closing three.
    const size_t begin = m.text.find(std::string(18, '-') + "\r") + 19;
    size_t lines = 0;
    for (size_t at = begin; at < m.text.size(); at = m.text.find('\r', at) + 1) ++lines;
    listed += lines - 3;
    last = m.text;
  }
  EXPECT_LE(total, kReplyBytes);
  listed -= 2;  // the last message's blank line and the line that tells the rest
  EXPECT_GT(listed, 20000u);
  // Each %LIST answers with five lines here.
  const std::string left_out = std::to_string(kRequestLines * 5 - listed);
  EXPECT_TRUE(Has(last, "\r" + left_out + " more lines left out: a reply holds at most 1 MB.\r"))
      << last.substr(last.size() - 200);
  EXPECT_TRUE(Has(node.Log(), "Reply Cut Short : 2:250/7 - " + left_out + " lines left out"))
      << node.Log();
}

}  // namespace
