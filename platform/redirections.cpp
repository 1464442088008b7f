/*
 * Cuts redirections out of a parameter text from left to right and files each under its handle,
 * whose active flag makes a second one for that handle fail.
 */
#include "platform/redirections.h"

#include <cstring>

namespace dos {

namespace {

// strchr also finds the terminating zero, so a NUL character ends a name too.
bool EndsName(char c) { return std::strchr(";,=+\"[]|<> \t", c) != nullptr; }

}  // namespace

bool ParseRedirections(std::string* text, Redirections* out) {
  std::string& t = *text;
  size_t i = 0;
  while ((i = t.find_first_of("<>", i)) != std::string::npos) {
    size_t start = i;
    Redirection* target;
    bool append = false;
    if (t[i] == '<') {
      target = &out->input;
      ++i;
    } else {
      ++i;
      // "&" counts only directly after the first ">": ">&>X" appends standard error to X, while
      // ">>&X" appends standard output to a file named "&X".
      if (i < t.size() && t[i] == '&') {
        target = &out->error;
        ++i;
      } else {
        target = &out->output;
      }
      if (i < t.size() && t[i] == '>') {
        append = true;
        ++i;
      }
    }
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    size_t name_start = i;
    while (i < t.size() && !EndsName(t[i])) ++i;
    if (i == name_start || target->active) return false;
    target->active = true;
    target->append = append;
    target->name = t.substr(name_start, i - name_start);
    t.erase(start, i - start);
    // The rest has moved left, so the scan resumes at the cut: "A <IN.TXT>OUT.TXT" is now "A
    // >OUT.TXT", with the next sign at index 2.
    i = start;
  }
  return true;
}

}  // namespace dos
