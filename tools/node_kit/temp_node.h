// Test fixtures: a node in a fresh temporary directory, its data files,
// and runs of the built `ferro` binary in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/list_records.h"
#include "config/system_config.h"
#include "platform/clock.h"

// A temporary directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string Sub(const std::string& relative) const;

 private:
  std::string path_;
};

// Host-side helpers that do not go through the platform layer, so tests see
// the disk as it really is.
void WriteFileBytes(const std::string& host_path, const std::string& bytes);
std::string ReadFileBytes(const std::string& host_path);
bool HostFileExists(const std::string& host_path);
void MakeDirs(const std::string& host_path);
std::vector<std::string> ListDir(const std::string& host_path);  // sorted names

template <size_t N>
std::string AsBytes(const std::array<uint8_t, N>& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), N);
}

// The result of one run of a binary.
struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output, bytes as written
  std::string err;
};

// Runs `program` with `args` in `directory`, standard input from `input`,
// with extra environment entries ("NAME=value"), under
// `faketime "<time>"` when `fake_time` is not empty ("2026-03-07 14:05:09").
RunResult RunProgramIn(const std::string& directory, const std::string& program,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}, const std::string& fake_time = {},
                       const std::string& input = {});

// The built ferro binary.
std::string FerroBinary();

// A node directory with data files written from records.
class TestNode {
 public:
  TestNode();

  const std::string& dir() const { return tmp_.path(); }
  std::string Sub(const std::string& relative) const { return tmp_.Sub(relative); }

  SystemConfig config;
  std::vector<AreaRecord> areas;
  std::vector<NodeRecord> nodes;
  std::vector<UplinkRecord> uplinks;

  // Writes TICBBS.DAT, TICAREAS.DAT, and TICPASS.DAT / TICLINK.DAT when they
  // have records.
  void WriteDataFiles() const;

  // Runs ferro in the node directory with LC_ALL=C (raw CP437 output).
  RunResult Run(const std::vector<std::string>& args,
                const std::string& fake_time = "2026-03-07 14:05:09",
                const std::vector<std::string>& env = {}, const std::string& input = {}) const;

 private:
  TempDir tmp_;
};

AreaRecord MakeArea(const std::string& name, int16_t bbs_area = 0);

// TICAREAS.DAT (or another area file) holding these records.
void WriteAreaFile(const std::string& host_path, const std::vector<AreaRecord>& areas);

// A clock reading, with its day of the week.
DosDateTime DateTimeAt(int year, int month, int day, int hour, int minute, int second,
                       int hundredths = 0);

// Makes `dir` the current directory for the object's lifetime.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& dir);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::string previous_;
};
NodeRecord MakeNode(const std::string& address, const std::string& password);
