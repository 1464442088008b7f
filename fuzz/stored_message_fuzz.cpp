// The stored-message reader on any message file: the robot's walk (find
// the messages to FERRO or ALLFIX, read header, addresses, subject and
// every line) ends, and every line keeps to its width.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "netmail/message_area.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = fuzz::ScratchDirectory() + "/NET";
    ::mkdir(d.c_str(), 0755);
    return d;
  }();
  // The first byte picks the width the lines are read with.
  if (size == 0) return 0;
  int width = 1 + data[0] % 254;
  fuzz::WriteHostFile(dir + "/1.MSG",
                      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  FixedClock clock(DosDateTime{2026, 3, 7, 6, 14, 5, 9, 0});
  std::unique_ptr<MessageArea> area;
  if (!OpenArea("F" + dir, clock, &area)) return 0;
  area->FindAddressedFirst("FERRO", "ALLFIX");
  int messages = 0;
  while (area->HasCurrent()) {
    fuzz::Check(++messages <= 2, "one message file is found once");
    area->GetDestination();
    area->GetOrigin();
    fuzz::Check(area->GetSubject().size() <= 71, "a subject keeps 71 characters");
    area->ReadHeader();
    size_t lines = 0;
    while (!area->AtEndOfText()) {
      std::string line = area->ReadLine(width);
      fuzz::Check(line.size() <= size_t(width), "a line keeps to its width", line);
      fuzz::Check(++lines <= size + 2, "reading the text ends");
    }
    area->FindAddressedNext();
  }
  // The raw lines too, control lines included.
  area->MoveFirst(1);
  if (area->HasCurrent()) {
    area->ReadHeader();
    size_t lines = 0;
    while (!area->AtEndOfText()) {
      std::string line = area->ReadRawLine(width);
      fuzz::Check(line.size() <= size_t(width), "a raw line keeps to its width", line);
      fuzz::Check(++lines <= size + 2, "reading the raw text ends");
    }
  }
  ReleaseArea(&area);
  return 0;
}
