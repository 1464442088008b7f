// SplitName and its friends: the parts of a name put together give the
// name again, and the directory part ends with a separator when not empty.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "platform/dos_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view path(reinterpret_cast<const char*>(data), size);
  dos::NameParts p = dos::SplitName(path);
  fuzz::Check(p.drive + p.directory + p.name + p.extension == path, "the parts make the name");
  fuzz::Check(p.directory.empty() || dos::IsSeparator(p.directory.back()),
              "a directory part ends with its separator");
  fuzz::Check(p.extension.empty() || p.extension[0] == '.', "an extension starts with its dot");
  fuzz::Check(dos::DirectoryOf(path) + dos::NameAndExtension(path) == path,
              "directory and name make the name");
  return 0;
}
