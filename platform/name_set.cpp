#include "platform/name_set.h"

#include "platform/dos_name.h"

namespace dos {

size_t NoCaseHash(std::string_view name) {
  size_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
  return h;
}

namespace {

// The name whose length bytes begin at `at` in a block of names.
std::string_view NameIn(std::string_view bytes, size_t at) {
  const size_t length = static_cast<unsigned char>(bytes[at]) |
                        (static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  return bytes.substr(at + 2, length);
}

}  // namespace

void NameSet::clear() {
  bytes_.clear();
  slots_.clear();
  live_ = used_slots_ = dead_bytes_ = 0;
}

std::string_view NameSet::NameAt(uint32_t slot_value) const {
  return NameIn(bytes_, slot_value - 2);
}

size_t NameSet::SlotOf(std::string_view name) const {
  if (slots_.empty()) return 0;
  const size_t mask = slots_.size() - 1;
  for (size_t i = NoCaseHash(name) & mask;; i = (i + 1) & mask) {
    const uint32_t v = slots_[i];
    if (v == kEmpty) return slots_.size();
    if (v != kGone && NameAt(v) == name) return i;
  }
}

bool NameSet::contains(std::string_view name) const { return SlotOf(name) < slots_.size(); }

void NameSet::Rebuild(size_t slots) {
  std::string old_bytes;
  old_bytes.swap(bytes_);
  std::vector<uint32_t> old_slots(slots, kEmpty);
  old_slots.swap(slots_);
  live_ = used_slots_ = dead_bytes_ = 0;
  bytes_.reserve(old_bytes.size());
  for (uint32_t v : old_slots) {
    if (v != kEmpty && v != kGone) insert(NameIn(old_bytes, v - 2));
  }
}

void NameSet::insert(std::string_view name) {
  if (name.size() > 0xFFFF) return;  // no file system has such a name
  // At most half the slots in use, names and gone ones together, so that
  // a probe stays short.
  if ((used_slots_ + 1) * 2 > slots_.size()) {
    size_t slots = 16;  // a power of two, three eighths used at most
    while ((live_ + 1) * 8 > slots * 3) slots *= 2;
    Rebuild(slots);
  }
  const size_t mask = slots_.size() - 1;
  size_t free_slot = slots_.size();
  size_t i = NoCaseHash(name) & mask;
  for (;; i = (i + 1) & mask) {
    const uint32_t v = slots_[i];
    if (v == kEmpty) break;
    if (v == kGone) {
      if (free_slot == slots_.size()) free_slot = i;
      continue;
    }
    if (NameAt(v) == name) return;
  }
  if (free_slot == slots_.size()) {
    free_slot = i;
    ++used_slots_;
  }
  const size_t at = bytes_.size();
  // Grown by half, not doubled: the block is most of a large listing.
  if (bytes_.capacity() < at + name.size() + 2) bytes_.reserve(at + at / 2 + name.size() + 2);
  bytes_ += static_cast<char>(name.size() & 0xFF);
  bytes_ += static_cast<char>(name.size() >> 8);
  bytes_.append(name);
  slots_[free_slot] = static_cast<uint32_t>(at + 2);
  ++live_;
}

bool NameSet::erase(std::string_view name) {
  const size_t slot = SlotOf(name);
  if (slot >= slots_.size()) return false;
  slots_[slot] = kGone;
  --live_;
  dead_bytes_ += name.size() + 2;
  // A directory whose files come and go (an inbound, an outbound the
  // mailer empties) would otherwise keep every name it ever held.
  if (dead_bytes_ > 4096 && dead_bytes_ > bytes_.size() / 2) Rebuild(slots_.size());
  return true;
}

std::string_view NameSet::SmallestSpelling(std::string_view name) const {
  std::string_view smallest;
  if (slots_.empty()) return smallest;
  const size_t mask = slots_.size() - 1;
  for (size_t i = NoCaseHash(name) & mask;; i = (i + 1) & mask) {
    const uint32_t v = slots_[i];
    if (v == kEmpty) return smallest;
    if (v == kGone) continue;
    std::string_view spelling = NameAt(v);
    if (EqualNoCase(spelling, name) && (smallest.empty() || spelling < smallest))
      smallest = spelling;
  }
}

std::vector<std::string> NameSet::All() const {
  std::vector<std::string> names;
  names.reserve(live_);
  for (uint32_t v : slots_)
    if (v != kEmpty && v != kGone) names.emplace_back(NameAt(v));
  return names;
}

}  // namespace dos
