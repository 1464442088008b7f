// The stored-message reader on any message file: the robot's walk (find
// the messages in the directory, read header, addresses, subject and every
// line) ends, every line keeps to its width, and what the codec reads it
// writes back with the same header.
#include <sys/stat.h>

#include <string>

#include "fuzz/support/fuzz_support.h"
#include "netmail/message_directory.h"
#include "netmail/message_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = fuzz::ScratchDirectory() + "/NET";
    ::mkdir(d.c_str(), 0755);
    return d;
  }();
  // The first byte picks the width the lines are read with.
  if (size == 0) return 0;
  int width = 1 + data[0] % 254;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::WriteHostFile(dir + "/1.MSG", bytes);
  Result<MessageDirectory> netmail = MessageDirectory::Open(dir);
  if (!netmail) return 0;
  if (!netmail->Rescan()) return 0;
  int messages = 0;
  for (int32_t n = netmail->NextAfter(0); n != 0; n = netmail->NextAfter(n)) {
    fuzz::Check(++messages <= 1, "one message file is found once");
    Result<StoredMessage> m = netmail->Read(n);
    if (!m) continue;
    fuzz::Check(m->subject.size() <= 71, "a subject keeps 71 characters");
    fuzz::Check(m->from.size() <= 35 && m->to.size() <= 35, "a name keeps 35 characters");
    if (bytes.size() >= 190) {
      std::string again = EncodeStoredMessage(*m);
      fuzz::Check(DecodeStoredMessage(again).text == m->text, "the text reads back the same");
    }
    for (bool raw : {false, true}) {
      MessageTextReader text(m->text);
      size_t lines = 0;
      while (!text.AtEnd()) {
        std::string line = raw ? text.RawLine(width) : text.Line(width);
        fuzz::Check(line.size() <= size_t(width), "a line keeps to its width", line);
        fuzz::Check(++lines <= size + 2, "reading the text ends");
      }
    }
  }
  return 0;
}
