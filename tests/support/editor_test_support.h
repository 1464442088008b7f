// Shared by the configurator's unit tests: a session on a scripted terminal
// in a fresh temporary directory that is the current directory meanwhile.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "configurator/kit/keys.h"
#include "configurator/session.h"
#include "tools/node_kit/temp_node.h"

class EditorTest : public testing::Test {
 protected:
  EditorTest() {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) previous_ = buf;
    if (chdir(dir.path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir.path();
  }
  ~EditorTest() override {
    if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
  }

  std::string Bytes(const std::string& name) const { return ReadFileBytes(dir.Sub(name)); }
  void Put(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(dir.Sub(name), bytes);
  }
  bool Exists(const std::string& name) const { return HostFileExists(dir.Sub(name)); }

  // Keys that move a form's highlight from where it is to item `n` and
  // choose it (the highlight stays on the chosen item between choices).
  void Choose(int n) {
    for (; form_item_ < n; ++form_item_) term.Keys({key::kDown});
    for (; form_item_ > n; --form_item_) term.Keys({key::kUp});
    term.Keys({key::kEnter});
  }
  // A form was left: the next one starts on its first item.
  void NewForm() { form_item_ = 1; }
  void Type(const std::string& text) {
    term.Type(text);
    term.Keys({key::kEnter});
  }
  void Snap() { term.Keys({ScriptedTerminal::kSnap}); }
  const CellScreen& Shot(size_t i) const { return term.shots().at(i); }

  TempDir dir;
  ScriptedTerminal term;
  Ui ui{term};
  Session session{ui};

 private:
  std::string previous_;
  int form_item_ = 1;
};

// The text of a row of a screen from a column, trailing blanks removed.
inline std::string TextAt(const CellScreen& s, int row, int col, int len) {
  std::string t = s.Text(row, col, len);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}
