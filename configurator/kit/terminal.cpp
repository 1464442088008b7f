#include "configurator/kit/terminal.h"

#include <cstdio>
#include <cstdlib>

#include "configurator/kit/keys.h"

void ScriptedTerminal::Type(std::string_view text) {
  for (unsigned char c : text) keys_.push_back(c);
}

int ScriptedTerminal::ReadKey() {
  while (!keys_.empty()) {
    int k = keys_.front();
    keys_.pop_front();
    if (k != kSnap) return k;
    shots_.push_back(shown_);
  }
  if (++after_end_ > 10000) {
    std::fputs("scripted terminal: the program keeps asking for keys\n", stderr);
    std::abort();
  }
  return key::kEsc;
}
