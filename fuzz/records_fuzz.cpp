// Every record decoder on any bytes. The first byte picks the record; the
// rest is its bytes (short inputs read as zero-filled). Decoding what was
// encoded gives the same record again.
#include <array>

#include "config/list_records.h"
#include "config/system_config.h"
#include "fuzz/support/fuzz_support.h"

namespace {

template <typename Record, size_t N>
void RoundTrip(Record (*decode)(const uint8_t*, size_t),
               std::array<uint8_t, N> (*encode)(const Record&), const uint8_t* bytes, size_t n,
               const char* what) {
  if (n > N) n = N;
  Record first = decode(bytes, n);
  std::array<uint8_t, N> once = encode(first);
  Record second = decode(once.data(), once.size());
  std::array<uint8_t, N> twice = encode(second);
  fuzz::Check(once == twice, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* bytes = data + 1;
  size_t n = size - 1;
  switch (data[0] % 5) {
    case 0:
      RoundTrip(DecodeSystemConfig, EncodeSystemConfig, bytes, n, "SystemConfig round trip");
      break;
    case 1:
      RoundTrip(DecodeAreaRecord, EncodeAreaRecord, bytes, n, "AreaRecord round trip");
      break;
    case 2:
      RoundTrip(DecodeNodeRecord, EncodeNodeRecord, bytes, n, "NodeRecord round trip");
      break;
    case 3:
      RoundTrip(DecodeUplinkRecord, EncodeUplinkRecord, bytes, n, "UplinkRecord round trip");
      break;
    case 4:
      RoundTrip(DecodeArchiverCommands, EncodeArchiverCommands, bytes, n,
                "ArchiverCommands round trip");
      break;
  }
  return 0;
}
