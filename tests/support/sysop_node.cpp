#include "tests/support/sysop_node.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "common/text.h"
#include "config/system_config.h"

namespace {

constexpr const char* kServiceUser = "65534";

std::string Ferrocfg() { return std::string(FERRO_BIN_DIR) + "/ferrocfg"; }

// What ferrocfg's BBS Options editor stored for a directory typed into it
// before it kept host paths as typed.
std::string AsTyped(const std::string& directory) {
  std::string out = UpperCase(directory);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
}

}  // namespace

std::vector<std::string> UplinkTic(const std::string& area, const std::string& file,
                                   const std::string& desc, bool with_crc) {
  std::vector<std::string> lines = {"Area " + area, "File " + file, "Desc " + desc,
                                    "From 2:250/100", "Origin 2:250/100"};
  if (with_crc) lines.push_back("Crc 1A2B3C4D");
  for (const char* line :
       {"Pw UPLINK", "Path 2:250/100 1772891100 Sat Mar  7 14:05:00 2026 UTC", "Seenby 2:250/100"})
    lines.push_back(line);
  return lines;
}

bool RunningAsRoot() { return geteuid() == 0; }

SysopNode::SysopNode() : bbs_(tmp_.Sub("tribbs")) {
  for (const char* d : {"in", "out", "netmail", "pass", "bad"}) MakeDirs(Sub(d));
  bbs_.AddArea("Utilities", "UTIL", true);
  bbs_.Write({0});
  settings_lines = "hub_mode = true\n";
  archivers =
      "zip_compress = \"PKZIP -a -ex\"\nzip_decompress = \"PKUNZIP -o\"\n"
      "arj_compress = \"ARJ a\"\narj_decompress = \"ARJ e /y\"\n"
      "lha_compress = \"LHA a /m\"\nlha_decompress = \"LHA e\"\n";
  areas =
      "[[areas]]\nname = \"FDNTEST\"\nbbs_area = 1\ndownlinks = [\"2:250/7\", \"2:250/8\"]\n"
      "use_aka = \"2:250/1\"\n\n"
      "[[areas]]\nname = \"PASSTHRU\"\nbbs_area = 0\ndownlinks = [\"2:250/7\", \"2:250/8\"]\n"
      "use_aka = \"2:250/1\"\n";
  nodes =
      "[[nodes]]\naddress = \"2:250/100\"\npassword = \"UPLINK\"\n\n"
      "[[nodes]]\naddress = \"2:250/7\"\npassword = \"DOWN7\"\n\n"
      "[[nodes]]\naddress = \"2:250/8\"\npassword = \"DOWN8\"\n";
}

void SysopNode::Import() {
  const std::string doc =
      "[settings]\nbbs_name = \"Sysop's Board\"\nsysop_name = \"A Sysop\"\n"
      "main_aka = \"" +
      main_aka +
      "\"\nlog_file = \"FERRO.LOG\"\n"
      "bbs_path = \"" +
      bbs_.node_directory() +
      "/\"\n"
      "inbound_path = \"" +
      Sub("in") +
      "/\"\n"
      "outbound_path = \"" +
      Sub("out") +
      "/\"\n"
      "netmail_path = \"" +
      Sub("netmail") +
      "/\"\n"
      "pass_through_path = \"" +
      Sub("pass") +
      "/\"\n"
      "bad_files_path = \"" +
      Sub("bad") + "/\"\n" + settings_lines +
      (archivers.empty() ? "" : "\n[archivers]\n" + archivers) + "\n" + areas + "\n" + nodes;
  WriteFileBytes(Sub("node.toml"), doc);
  RunResult r = RunProgramIn(dir(), Ferrocfg(), {"import", "node.toml"});
  ASSERT_EQ(r.exit_code, 0) << r.err << doc;
  if (!typed_into_ferrocfg) return;
  const std::string bytes = ReadFileBytes(Sub("TICBBS.DAT"));
  SystemConfig c = DecodeSystemConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (std::string* d : {&c.BbsPath, &c.NetmailPath, &c.InboundPath, &c.OutboundPath,
                         &c.BadFilesPath, &c.PassThroughPath})
    *d = AsTyped(*d);
  for (std::string* f : {&c.VirusScanner, &c.BulletinFile, &c.LogFile, &c.MagicFile})
    *f = UpperCase(*f);
  WriteFileBytes(Sub("TICBBS.DAT"), AsBytes(EncodeSystemConfig(c)));
}

void SysopNode::WriteSettings(const std::string& toml) const {
  WriteFileBytes(Sub("ferro.toml"), toml);
}

void SysopNode::LeaveToRoot(const std::string& relative, const std::string& mode) {
  if (!HostFileExists(Sub(relative))) WriteFileBytes(Sub(relative), "");
  left_to_root_.emplace_back(relative, mode);
  if (!RunningAsRoot())
    Shell("chmod " + std::string(mode == "600" ? "u-rw" : "u-w") + " '" + Sub(relative) + "'");
}

void SysopNode::GiveBack(const std::string& relative) {
  std::erase_if(left_to_root_, [&](const auto& f) { return f.first == relative; });
  if (!RunningAsRoot()) Shell("chmod u+rw '" + Sub(relative) + "'");
}

void SysopNode::Tic(const std::string& tic_name, const std::vector<std::string>& lines,
                    const std::string& file, const std::string& bytes) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFileBytes(Sub("in/" + tic_name), text);
  if (!file.empty()) WriteFileBytes(Sub("in/" + file), bytes);
}

std::string SysopNode::CopyAdapters() const {
  const std::string copy = Sub("adapters");
  Shell("rm -rf '" + copy + "' && cp -r '" + std::string(FERRO_SOURCE_DIR) + "/tools/adapters' '" +
        copy + "'");
  return copy;
}

std::vector<std::string> SysopNode::AsServiceUser() {
  if (!RunningAsRoot()) return {};
  // The service user owns the node; what was left to root stays root's.
  // WORK's contents are only ever made by runs as the user, and may still
  // be moving (a program a killed run left): they are passed over.
  const std::string user = kServiceUser;
  Shell("find '" + dir() + "' -path '" + dir() + "/WORK/*' -prune -o -exec chown -h " + user + ":" +
        user + " {} +");
  for (const auto& [f, mode] : left_to_root_)
    Shell("chown root:root '" + Sub(f) + "' && chmod " + mode + " '" + Sub(f) + "'");
  return {"setpriv", "--reuid=" + std::string(kServiceUser), "--regid=" + std::string(kServiceUser),
          "--clear-groups"};
}

RunResult SysopNode::Run(const std::vector<std::string>& args, const std::string& fake_time,
                         const std::vector<std::string>& env) {
  std::vector<std::string> full_env = {"LC_ALL=C"};
  full_env.insert(full_env.end(), env.begin(), env.end());
  std::vector<std::string> as_user = AsServiceUser();
  if (as_user.empty()) return RunProgramIn(dir(), FerroBinary(), args, full_env, fake_time);
  as_user.push_back(FerroBinary());
  as_user.insert(as_user.end(), args.begin(), args.end());
  return RunProgramIn(dir(), "setpriv", {as_user.begin() + 1, as_user.end()}, full_env, fake_time);
}

pid_t SysopNode::Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argv = AsServiceUser();
  argv.push_back(FerroBinary());
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> full_env = {"LC_ALL=C"};
  full_env.insert(full_env.end(), env.begin(), env.end());
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (chdir(dir().c_str()) != 0 || null < 0) _exit(127);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    for (std::string& e : full_env) putenv(e.data());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  return pid;
}

std::string SysopNode::StoredDirectory(const std::string& host_dir) const {
  return typed_into_ferrocfg ? AsTyped(host_dir + "/") : host_dir + "/";
}
