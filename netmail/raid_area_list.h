// The uplinks' area lists (TICLINK.DAT's AreaListFile, RAID format): one
// area per line, its tag in the first 8 columns, then its description.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/data_file_names.h"
#include "config/list_records.h"

// True when the line lists the area (upper case, trimmed): its first 8
// characters, trimmed and upper-cased, are the name. A tag that runs on
// past column 8 is longer than any tag the format holds and never matches,
// so "ABCDEFGH" is not found in the line "ABCDEFGHI Games".
bool RaidLineNamesArea(std::string_view line, std::string_view area);

// True when the text file lists the area; a file that cannot be opened
// lists nothing.
bool RaidListHasArea(std::string_view list_file, std::string_view area);

// True when the area list of any uplink in TICLINK.DAT lists the area.
// A missing TICLINK.DAT means no uplinks.
bool UplinkCarriesArea(std::string_view area);

// The first uplink of TICLINK.DAT whose area list lists the area.
std::optional<UplinkRecord> UplinkListingArea(std::string_view area);

// The tags each uplink's list offers (upper case, in list order), with the
// uplink: what "%AVAIL" answers.
struct UplinkOffer {
  UplinkRecord uplink;
  std::vector<std::string> tags;
};
std::vector<UplinkOffer> UplinkOffers();
