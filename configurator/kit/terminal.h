// Where the cell screen is shown and keys come from. The curses terminal
// drives a real one; the scripted terminal feeds keys from a list, so
// tests run the program's screens without a terminal.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "configurator/kit/screen.h"

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the terminal up to date with the screen.
  virtual void Present(const CellScreen& screen) = 0;
  // Waits for the next key.
  virtual int ReadKey() = 0;
  // Gives the terminal back to the line console (ends full-screen mode).
  // Safe to call more than once.
  virtual void Leave() = 0;
  // The rows it shows: kScreenRows, or kFewestRows (see LineOfRow).
  virtual int rows() const { return kScreenRows; }
};

// Keys from a queue. When the queue is empty every read answers Esc, which
// closes whatever is open, so a script that stops early still ends; a
// program that keeps reading long after that is stopped.
class ScriptedTerminal : public Terminal {
 public:
  // In a script: keeps the screen as it is shown at that point (see shots()).
  static constexpr int kSnap = 401;

  ScriptedTerminal() = default;
  ScriptedTerminal(std::initializer_list<int> keys) : keys_(keys) {}

  // Plays a terminal of `rows` rows (the screen kept is still the whole one).
  void SetRows(int rows) { rows_ = rows; }
  int rows() const override { return rows_; }

  void Keys(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }
  // Each character of the text as one typed key.
  void Type(std::string_view text);

  void Present(const CellScreen& screen) override { shown_ = screen; }
  int ReadKey() override;
  void Leave() override { left_ = true; }

  bool left() const { return left_; }
  // The screens kept by kSnap, in script order, and the one shown last.
  const std::vector<CellScreen>& shots() const { return shots_; }
  const CellScreen& shown() const { return shown_; }
  size_t pending() const { return keys_.size(); }

 private:
  std::deque<int> keys_;
  int after_end_ = 0;
  int rows_ = kScreenRows;
  CellScreen shown_;
  std::vector<CellScreen> shots_;
  bool left_ = false;
};
