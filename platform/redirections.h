// Standard-handle redirections written in a parameter text, as the DOS
// command line reads them.
//
//   "<" standard input, ">" standard output, ">&" standard error; one more
//   ">" right after an output sign appends instead of replacing. Blanks and
//   tabs after the sign are skipped; the name runs up to the next of
//   ; , = + " [ ] | < > blank or tab. ("/" separates directories on this
//   host, so it belongs to the name.) Each redirection is cut out of the
//   text.
//
//   ABC.ZIP -z < FERRO.CMT     -> "ABC.ZIP -z "   stdin  FERRO.CMT
//   SCAN >>LOG.TXT X           -> "SCAN  X"       stdout LOG.TXT, append
//   A >& ERR.TXT               -> "A "            stderr ERR.TXT
//   A >                        -> malformed (no name)
//   A >X >Y                    -> malformed (stdout twice)
#pragma once

#include <string>

namespace dos {

struct Redirection {
  bool active = false;
  bool append = false;  // output only
  std::string name;     // DOS name of the file
};

struct Redirections {
  Redirection input, output, error;
};

// Takes the redirections out of *text. Answers false when one is malformed
// (*text is then unspecified).
bool ParseRedirections(std::string* text, Redirections* out);

}  // namespace dos
