// The text form of the data files on any document. One that is taken
// without mistakes, written out again and read back, gives the same record
// bytes; and any record bytes written out read back as themselves.
#include <string>
#include <string_view>

#include "config/data_text.h"
#include "fuzz/support/fuzz_support.h"

namespace {

template <class Rec>
std::string BytesOf(const std::optional<std::vector<Rec>>& list) {
  std::string out;
  if (list)
    for (const Rec& r : *list) {
      auto b = record::EncodeRecord(r);
      out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
  return out;
}
template <class Rec>
std::string BytesOf(const std::optional<Rec>& r) {
  if (!r) return {};
  auto b = record::EncodeRecord(*r);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}
std::string BytesOf(const DataFiles& f) {
  return BytesOf(f.settings) + "|" + BytesOf(f.archivers) + "|" + BytesOf(f.areas) + "|" +
         BytesOf(f.nodes) + "|" + BytesOf(f.uplinks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadDataText first = ParseDataText(text);
  if (first.errors.empty()) {
    ReadDataText second = ParseDataText(FormatDataText(first.files, Passwords::kIncluded));
    fuzz::Check(second.errors.empty(), "a written document reads without mistakes");
    fuzz::Check(BytesOf(first.files) == BytesOf(second.files), "document round trip");
  }
  // The input as the bytes of one record of each kind.
  DataFiles raw;
  raw.settings = record::DecodeRecord<SystemConfig>(data, size);
  raw.archivers = record::DecodeRecord<ArchiverCommands>(data, size);
  raw.areas = std::vector<AreaRecord>{record::DecodeRecord<AreaRecord>(data, size)};
  raw.nodes = std::vector<NodeRecord>{record::DecodeRecord<NodeRecord>(data, size)};
  raw.uplinks = std::vector<UplinkRecord>{record::DecodeRecord<UplinkRecord>(data, size)};
  ReadDataText back = ParseDataText(FormatDataText(raw, Passwords::kIncluded));
  fuzz::Check(back.errors.empty(), "written records read without mistakes");
  fuzz::Check(BytesOf(raw) == BytesOf(back.files), "record bytes round trip");
  return 0;
}
