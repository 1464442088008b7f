/*
 * Checks ParseRedirections from tables of texts: what remains of the text and which name each
 * handle got, then which texts are refused.
 */
#include "platform/redirections.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseRedirections, TakesEachRedirectionOutOfTheText) {
  // An empty in, out or err means that handle is not redirected, as an untouched Redirection has
  // an empty name.
  struct Case {
    const char* text;
    const char* rest;
    const char* in;
    const char* out;
    const char* err;
    bool append;
  } cases[] = {
      {"ABC.ZIP -z < FERRO.CMT", "ABC.ZIP -z ", "FERRO.CMT", "", "", false},
      {"SCAN >>LOG.TXT X", "SCAN  X", "", "LOG.TXT", "", true},
      {"A >& ERR.TXT", "A ", "", "", "ERR.TXT", false},
      {"A <IN.TXT>OUT.TXT", "A ", "IN.TXT", "OUT.TXT", "", false},
      {"A >\tC:\\LOG\\X.LOG;Y", "A ;Y", "", "C:\\LOG\\X.LOG", "", false},
      {"A >/tmp/out.txt", "A ", "", "/tmp/out.txt", "", false},
      {"NO SIGNS", "NO SIGNS", "", "", "", false},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Fresh for each case, since an active flag left over would make the next redirection of that
    // handle a duplicate.
    dos::Redirections r;
    ASSERT_TRUE(dos::ParseRedirections(&text, &r)) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
    EXPECT_EQ(r.input.name, c.in) << c.text;
    EXPECT_EQ(r.output.name, c.out) << c.text;
    EXPECT_EQ(r.error.name, c.err) << c.text;
    EXPECT_EQ(r.output.append, c.append) << c.text;
  }
}

TEST(ParseRedirections, MalformedTexts) {
  // In "A > |X" the blank is skipped and "|" ends the name at once, so it counts as missing.
  for (const char* text : {"A >", "A < ", "A >X >Y", "A <X <Y", "A >&", "A > |X"}) {
    std::string t = text;
    dos::Redirections r;
    EXPECT_FALSE(dos::ParseRedirections(&t, &r)) << text;
  }
}

}  // namespace
