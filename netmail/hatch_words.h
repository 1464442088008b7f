// The values of a hatch and how the command line fills them. Every word is
// looked at, the first one too: its first character is passed over (any
// "/" or "-" may lead), the second, in either case, picks the value, and
// the rest is the value.
//
//   /FC:\FILES\NEW.ZIP  file     (the last one wins)
//   -aMYECHO            area     (the last one wins)
//   /DNewFile           description (the last one wins)
//   /S1:100/5           the next destination, up to 30
//   SEND, /X..., /      ignored
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr size_t kHatchFileWidth = 60;
// The area is taken whole, up to a TIC line: hatching refuses a name no
// area record can hold rather than announce a cut one.
constexpr size_t kHatchAreaWidth = 250;
constexpr size_t kHatchDescWidth = 60;
constexpr size_t kHatchDestinationWidth = 20;
constexpr size_t kHatchDestinations = 30;

struct HatchValues {
  std::string file;
  std::string area;
  std::string desc;
  std::vector<std::string> destinations;  // as typed
};

HatchValues ParseHatchWords(const std::vector<std::string>& words);

// Adds a destination (cut to its width) while there is room; false once
// the list is full.
bool AddDestination(HatchValues* values, std::string_view text);
