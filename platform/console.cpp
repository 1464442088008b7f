#include "platform/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/host_failure.h"
#include "platform/syscalls.h"

namespace {

// Code points of CP437 bytes 128..255.
const char16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t Cp437CodePoint(unsigned char byte) {
  return byte < 128 ? char32_t(byte) : char32_t(kHighHalf[byte - 128]);
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(out, Cp437CodePoint(c));
  return out;
}

bool LocaleIsUtf8() {
  const char* loc = std::setlocale(LC_CTYPE, "");
  if (!loc) return false;
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

namespace {

// The console that writes to standard output, for the flushes the platform
// makes before children, waits and reads.
Console* g_standard_output = nullptr;

}  // namespace

Console::Console() : utf8_(LocaleIsUtf8()), terminal_(isatty(1) == 1) { g_standard_output = this; }

Console::Console(std::string* capture) : capture_(capture) {}

Console::~Console() {
  Flush();
  if (g_standard_output == this) g_standard_output = nullptr;
}

void FlushConsoleOutput() {
  if (g_standard_output) g_standard_output->Flush();
}

namespace {

// Each byte as the console shows it: a control other than tab, CR and LF,
// or DEL, as "."; looked up, not tested, for every byte of every line.
constexpr std::array<char, 256> kShownByte = [] {
  std::array<char, 256> shown{};
  for (int u = 0; u < 256; ++u)
    shown[u] = (u < 32 && u != '\t' && u != '\r' && u != '\n') || u == 127 ? '.' : char(u);
  return shown;
}();

// With room for the line end that Line adds.
std::string ShowControls(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = kShownByte[static_cast<unsigned char>(text[i])];
  return out;
}

}  // namespace

void Console::Line(std::string_view text) {
  std::string bytes = ShowControls(text);
  if (!bytes.empty()) last_line_ = bytes;
  bytes += '\n';
  Emit(bytes);
}

void WriteDiagnostic(std::string_view line) {
  FlushConsoleOutput();
  std::string text = Cp437ToUtf8(line);
  text += '\n';
  // A diagnostic that cannot be written has nowhere else to go.
  ssize_t ignored = ::write(2, text.data(), text.size());
  (void)ignored;
}

void Console::Write(std::string_view text) { Emit(ShowControls(text)); }

void Console::WriteControl(std::string_view sequence) { Emit(sequence); }

void Console::ClearScreen() {
  if (terminal_ && !capture_) Emit("\x1b[2J\x1b[H");
}

void Console::Emit(std::string_view bytes) {
  if (capture_) {
    capture_->append(bytes);
    return;
  }
  std::string converted;
  // Below 128 the code page is ASCII, as most lines are whole.
  if (utf8_ && std::any_of(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    converted = Cp437ToUtf8(bytes);
    bytes = converted;
  }
  if (gathering_ > 0) {
    gathered_.append(bytes);
    piece_ends_.push_back({gathered_.size(), last_line_});
    if (gathered_.size() >= kGatherLimit) Flush();
    return;
  }
  if (Written out = WriteOut(bytes); !out.status) TellFailure(out.status.error().dos_error);
}

void Console::Flush() {
  if (gathered_.empty()) return;
  const Written out = WriteOut(gathered_);
  if (!out.status) {
    for (const PieceEnd& piece : piece_ends_) {
      if (piece.end > out.written) {
        last_line_ = piece.last_line;
        break;
      }
    }
  }
  // Cleared before the handler runs: it writes to standard error, which
  // flushes again.
  gathered_.clear();
  piece_ends_.clear();
  if (!out.status) TellFailure(out.status.error().dos_error);
}

Console::Written Console::WriteOut(std::string_view bytes) {
  Written out;
  while (out.written < bytes.size()) {
    ssize_t w = Sys().write(1, bytes.data() + out.written, bytes.size() - out.written);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      out.status = dos::HostFailure(dos::IoOp::kWrite, "standard output", errno);
      return out;
    }
    if (w == 0) {
      out.status = dos::DosFailure(dos::kDiskWriteError, "standard output");
      return out;
    }
    out.written += size_t(w);
  }
  return out;
}

void Console::TellFailure(dos::DosError dos_error) {
  if (on_failure_) on_failure_(dos_error);
}
