/*
 * Reads the area lists that the uplink records point to, and tells whether a list holds an area,
 * which uplink lists it first, and what tags each uplink offers. Lookups and offers both judge a
 * line with RaidLineNamesArea, so they agree on what a tag is. The uplink records are read again
 * at each call.
 */
#include "netmail/raid_area_list.h"

#include <algorithm>
#include <vector>

#include "common/dos_text_lines.h"
#include "common/text.h"
#include "config/list_records.h"
#include "config/record_file.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Text in column 9 alone does not rule a line out: "FOO     Games" has a blank in column 8, so the
// tag has ended and FOO matches.
bool RaidLineNamesArea(std::string_view line, std::string_view area) {
  constexpr size_t kTagWidth = 8;
  if (line.size() > kTagWidth && line[kTagWidth] != ' ' && line[kTagWidth] != '\t' &&
      line[kTagWidth - 1] != ' ')
    return false;
  // Only the line is upper-cased, so an area passed in lower case finds nothing.
  return UpperCase(TrimBlanks(line.substr(0, kTagWidth))) == area;
}

bool RaidListHasArea(std::string_view list_file, std::string_view area) {
  TextLineReader reader;
  if (!reader.Open(list_file)) return false;
  std::string line;
  bool found = false;
  while (!found && reader.Next(&line)) found = RaidLineNamesArea(line, area);
  reader.Close();
  return found;
}

namespace {

std::vector<UplinkRecord> Uplinks() {
  std::vector<std::vector<uint8_t>> records;
  std::vector<UplinkRecord> uplinks;
  if (!ReadAllRecords(kUplinkFileName, kUplinkRecordSize, &records)) return uplinks;
  for (const std::vector<uint8_t>& bytes : records)
    uplinks.push_back(DecodeUplinkRecord(bytes.data(), bytes.size()));
  return uplinks;
}

}  // namespace

bool UplinkCarriesArea(std::string_view area) { return UplinkListingArea(area).has_value(); }

std::optional<UplinkRecord> UplinkListingArea(std::string_view area) {
  for (const UplinkRecord& uplink : Uplinks())
    if (!uplink.AreaListFile.empty() && RaidListHasArea(uplink.AreaListFile, area)) return uplink;
  return std::nullopt;
}

std::vector<UplinkOffer> UplinkOffers() {
  std::vector<UplinkOffer> offers;
  for (const UplinkRecord& uplink : Uplinks()) {
    UplinkOffer offer{uplink, {}};
    TextLineReader reader;
    if (!uplink.AreaListFile.empty() && reader.Open(uplink.AreaListFile).ok()) {
      std::string line;
      while (reader.Next(&line)) {
        std::string tag = UpperCase(TrimBlanks(line.substr(0, std::min<size_t>(line.size(), 8))));
        // Tested against the whole line, so a longer tag cut to 8 characters is not offered.
        if (!tag.empty() && RaidLineNamesArea(line, tag)) offer.tags.push_back(tag);
      }
      reader.Close();
    }
    offers.push_back(std::move(offer));
  }
  return offers;
}
