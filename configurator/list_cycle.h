// The cycle every list-file editor runs: show the records in a pick list
// with an Add New entry last, edit the highlighted one on Enter, delete it
// on Alt+D, leave on F10 or Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "configurator/session.h"

enum class HintRow { kOnceOnRow23, kEveryTimeOnRow25 };

struct ListFile {
  const char* file;  // TICAREAS.DAT ...
  const char* temp;  // TICAREAS.$$$ ...
  size_t record_size;
  const char* title;    // " Areas " ...
  const char* add_new;  // "   Add New Area" ...
  const char* one;      // "Area", "Node", "Uplink": what Alt+D deletes
  HintRow hint;
  // The identifying text of a record, shown after three blanks.
  std::function<std::string(const std::vector<uint8_t>& record)> entry;
  // Runs the form on the record buffer and converts its texts into it;
  // answers whether the identifying text is not empty (only then is the
  // record written).
  std::function<bool(Session& session, std::vector<uint8_t>& record)> edit;
  // Where the highlight starts and where the last choice is kept
  // (zero-based); none when the list always starts on its first entry.
  int* remembered = nullptr;
};

// The keyboard hint, centred in attribute 7: "<F10> to Finish  <ALT-D>
// Delete Area" for `one` "Area".
std::string ListHint(const char* one);

// A data-file failure ends the cycle and is answered.
[[nodiscard]] Status RunListCycle(Session& session, const ListFile& list);
