// The names of one directory, looked up without regard to (ASCII) case.
//
// A kept listing of an outbound that a hub fills holds a hundred thousand
// TIC names; a node-based set of strings spends about 70 bytes on each.
// This one keeps the names' bytes one after another in one block and an
// open-addressed table of where each begins: about 23 bytes a name.
// A name may be there in several spellings ("a.tic" and "A.TIC"), each
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A hash of a name that ignores (ASCII) case: equal for "a.tic" and "A.TIC".
size_t NoCaseHash(std::string_view name);

class NameSet {
 public:
  void clear();
  size_t size() const { return live_; }

  // Adds the spelling `name` unless it is there already.
  void insert(std::string_view name);
  // Takes the spelling `name` away; false when it was not there.
  bool erase(std::string_view name);
  bool contains(std::string_view name) const;

  // The smallest spelling of `name` without regard to case, "" for none.
  std::string_view SmallestSpelling(std::string_view name) const;
  // Every name, in no set order.
  std::vector<std::string> All() const;

 private:
  static constexpr uint32_t kEmpty = 0;
  static constexpr uint32_t kGone = 1;  // a slot whose name was taken away

  std::string_view NameAt(uint32_t slot_value) const;
  // The slot of the spelling `name` exactly, or the table's size.
  size_t SlotOf(std::string_view name) const;
  void Rebuild(size_t slots);

  // Each name as two length bytes and its bytes; a slot holds its place + 2.
  std::string bytes_;
  std::vector<uint32_t> slots_;
  size_t live_ = 0;        // names in the set
  size_t used_slots_ = 0;  // slots not empty: names and gone ones
  size_t dead_bytes_ = 0;  // bytes of names taken away
};

}  // namespace dos
