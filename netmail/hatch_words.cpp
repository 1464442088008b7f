#include "netmail/hatch_words.h"

#include "common/text.h"

bool AddDestination(HatchValues* values, std::string_view text) {
  if (values->destinations.size() >= kHatchDestinations) return false;
  values->destinations.push_back(CutTo(text, kHatchDestinationWidth));
  return true;
}

HatchValues ParseHatchWords(const std::vector<std::string>& words) {
  HatchValues values;
  for (const std::string& word : words) {
    if (word.size() < 2) continue;
    std::string_view value = std::string_view(word).substr(2);
    switch (word[1]) {
      case 'F':
      case 'f':
        values.file = CutTo(value, kHatchFileWidth);
        break;
      case 'A':
      case 'a':
        values.area = CutTo(value, kHatchAreaWidth);
        break;
      case 'D':
      case 'd':
        values.desc = CutTo(value, kHatchDescWidth);
        break;
      case 'S':
      case 's':
        AddDestination(&values, value);
        break;
      default:
        break;
    }
  }
  return values;
}
