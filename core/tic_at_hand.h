// What the run knows of the TIC it is handling: made for each TIC, passed
// to the steps that use it, and gone with it.
#pragma once

#include <string>
#include <vector>

#include "config/list_records.h"
#include "core/dupe_history.h"
#include "platform/file_system.h"

struct TicAtHand {
  // The TIC file and the file it names as the first look at each found
  // them, for the later calls on the same file. The file's is cleared once
  // a step renamed or rewrote it.
  dos::EntryFacts tic_entry;
  dos::EntryFacts file_entry;
  // Its area's record, as it was when the TIC was taken.
  AreaRecord area;
  // Its SEENBY and PATH entries as they arrived.
  std::vector<std::string> seen_by;
  std::vector<std::string> path;
  // The file whose unpacking failed in the archive step: it is not
  // repacked from what came out of it.
  std::string failed_unpack;
  // The key the dupe check let through, recorded once the file is in its
  // area (empty when the check is off).
  DupeKey dupe_key;
};
