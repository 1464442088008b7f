// The SEEN-BY and PATH lines of the TIC being handled: texts in arrival
// order, duplicates kept, each cut to the list's entry width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class AddressList {
 public:
  explicit AddressList(size_t entry_width) : width_(entry_width) {}

  void Add(std::string_view text) { entries_.emplace_back(text.substr(0, width_)); }
  void Clear() { entries_.clear(); }
  const std::vector<std::string>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  size_t width_;
  std::vector<std::string> entries_;
};

constexpr size_t kSeenByWidth = 50;
constexpr size_t kPathWidth = 100;
