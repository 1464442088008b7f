#include "fuzz/support/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, size_t max_parts) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    size_t nul = all.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(all.substr(0, nul));
    all.remove_prefix(nul + 1);
  }
  parts.push_back(all);
  return parts;
}

void Broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s [%.*s]\n", what, int(detail.size()), detail.data());
  std::abort();
}

namespace {

std::string g_scratch;

void RemoveScratch() {
  if (g_scratch.empty()) return;
  std::string cmd = "rm -rf '" + g_scratch + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}

}  // namespace

const std::string& ScratchDirectory() {
  if (g_scratch.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/ferro-fuzz-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    g_scratch = buf.data();
    std::atexit(RemoveScratch);
  }
  return g_scratch;
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  ::close(fd);
}

}  // namespace fuzz
