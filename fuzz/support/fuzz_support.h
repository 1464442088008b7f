// Small helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The input as text, split at NUL bytes into at most `max_parts` pieces
// (the last piece keeps any further NULs).
std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, size_t max_parts);

// Stops the run with a message when a property of the code under test does
// not hold; libFuzzer then saves the input that broke it.
[[noreturn]] void Broken(const char* what, std::string_view detail = {});
inline void Check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) Broken(what, detail);
}

// A fresh directory made once per process, removed at exit. Targets name
// what they write there by its full path: the current directory stays, as
// libFuzzer reads and writes the corpus by names relative to it.
const std::string& ScratchDirectory();

// Writes bytes to a host file (outside the platform layer).
void WriteHostFile(const std::string& path, std::string_view bytes);

}  // namespace fuzz
