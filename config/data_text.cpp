#include "config/data_text.h"

// toml++ header-only and without exceptions, as for the host settings.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "config/toml_guard.h"
#include "platform/console.h"

namespace {

// --- texts between CP437 bytes and the document's UTF-8 ---

std::string Quoted(std::string_view cp437) {
  std::string out = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// UTF-8 (valid: toml++ checked it) to CP437; false when a character has no
// CP437 byte.
bool ToCp437(std::string_view utf8, std::string* out) {
  static const std::map<char32_t, unsigned char> kBytes = [] {
    std::map<char32_t, unsigned char> m;
    for (int b = 128; b < 256; ++b)
      m[Cp437CodePoint(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    return m;
  }();
  out->clear();
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > 1) {
      cp = c & (0x3F >> (n - 1));
      for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    }
    i += n;
    if (cp < 0x80) {
      out->push_back(char(cp));
      continue;
    }
    auto it = kBytes.find(cp);
    if (it == kBytes.end()) return false;
    out->push_back(char(it->second));
  }
  return true;
}

std::string Hex(const uint8_t* b, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 15];
  }
  return out;
}

bool FromHex(std::string_view text, uint8_t* b, size_t n) {
  if (text.size() != 2 * n) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < n; ++i) {
    int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    b[i] = uint8_t(hi * 16 + lo);
  }
  return true;
}

template <class T>
int64_t AsNumber(T v) {
  if constexpr (std::is_enum_v<T>)
    return int64_t(static_cast<std::underlying_type_t<T>>(v));
  else
    return int64_t(v);
}

// --- writing ---

// Writes one `name = value` line per field.
struct FieldWriter {
  std::string& out;
  Passwords passwords;
  void Text(std::string_view name, size_t, size_t, const std::string& s, Secret secret) {
    if (secret == Secret::kYes && passwords == Passwords::kLeftOut) return;
    out += std::string(name) + " = " + Quoted(s) + "\n";
  }
  template <class T>
  void Number(std::string_view name, size_t, const T& v) {
    out += std::string(name) + " = " + std::to_string(AsNumber(v)) + "\n";
  }
  void Flag(std::string_view name, size_t, const bool& v) {
    out += std::string(name) + " = " + (v ? "true" : "false") + "\n";
  }
  void Address(std::string_view name, size_t, const FidoAddress& a) {
    out += std::string(name) + " = " + Quoted(FormatAddress(a)) + "\n";
  }
  template <size_t N>
  void Addresses(std::string_view name, size_t, const std::array<FidoAddress, N>& list) {
    size_t used = N;
    while (used > 0 && list[used - 1].IsEmpty()) --used;
    out += std::string(name) + " = [";
    for (size_t i = 0; i < used; ++i) out += (i ? ", " : "") + Quoted(FormatAddress(list[i]));
    out += "]\n";
  }
};

// Blanks the passwords of a record and their bytes.
struct SecretBlanker {
  uint8_t* b;
  void Text(std::string_view, size_t off, size_t k, std::string& s, Secret secret) {
    if (secret != Secret::kYes) return;
    s.clear();
    std::fill(b + off, b + off + k + 1, uint8_t(0));
  }
  template <class T>
  void Number(std::string_view, size_t, T&) {}
  void Flag(std::string_view, size_t, bool&) {}
  void Address(std::string_view, size_t, FidoAddress&) {}
  template <size_t N>
  void Addresses(std::string_view, size_t, std::array<FidoAddress, N>&) {}
};

// Clears the addresses that read as none (zone 0): the document writes
// them as "", and "" over no raw bytes is all zeros.
struct NoneCleared {
  template <class T>
  void Text(std::string_view, size_t, size_t, T&, Secret) {}
  template <class T>
  void Number(std::string_view, size_t, T&) {}
  void Flag(std::string_view, size_t, bool&) {}
  void Address(std::string_view, size_t, FidoAddress& a) {
    if (a.IsEmpty()) a = FidoAddress{};
  }
  template <size_t N>
  void Addresses(std::string_view, size_t, std::array<FidoAddress, N>& list) {
    for (FidoAddress& a : list)
      if (a.IsEmpty()) a = FidoAddress{};
  }
};

template <class Rec>
void WriteRecord(std::string& out, const std::string& header, Rec r, Passwords passwords) {
  out += header + "\n";
  r.raw = record::EncodeRecord(r);  // the bytes the file gets for it
  if (passwords == Passwords::kLeftOut) {
    SecretBlanker blank{r.raw.data()};
    DescribeFields(r, blank);
  }
  FieldWriter writer{out, passwords};
  DescribeFields(r, writer);
  // The bytes the fields alone give on import; the record's own bytes
  // travel in `raw` only when they differ.
  Rec plain = r;
  plain.raw.fill(0);
  NoneCleared clear;
  DescribeFields(plain, clear);
  if (record::EncodeRecord(plain) != r.raw)
    out += "raw = \"" + Hex(r.raw.data(), r.raw.size()) + "\"\n";
}

// --- reading ---

// Kept out of line: inlined into its callers, GCC's -Wnull-dereference
// takes a table's iterator for a pointer that may be null.
[[gnu::noinline]] int LineOf(const toml::node& n) { return int(n.source().begin.line); }

// Lays the fields a table gives over a record decoded from its raw bytes.
struct FieldReader {
  const toml::table& table;
  std::vector<TextNote>& errors;
  std::set<std::string> known;
  bool secret_given = false;

  const toml::node* Take(std::string_view name) {
    known.insert(std::string(name));
    return table.get(name);
  }
  void Error(const toml::node& n, std::string_view name, const std::string& what) {
    errors.push_back({LineOf(n), std::string(name) + ": " + what});
  }
  void Text(std::string_view name, size_t, size_t k, std::string& s, Secret secret) {
    const toml::node* n = Take(name);
    if (!n) return;
    if (secret == Secret::kYes) secret_given = true;
    const auto* v = n->as_string();
    if (!v) return Error(*n, name, "must be a text");
    std::string bytes;
    if (!ToCp437(v->get(), &bytes))
      return Error(*n, name, "has a character the DOS code page (437) lacks");
    if (bytes.size() > k)
      return Error(*n, name,
                   "is " + std::to_string(bytes.size()) + " characters, the field holds " +
                       std::to_string(k));
    s = bytes;
  }
  template <class T>
  void Number(std::string_view name, size_t, T& v) {
    const toml::node* n = Take(name);
    if (!n) return;
    const auto* i = n->as_integer();
    int64_t low = std::is_signed_v<T> && !std::is_enum_v<T> ? -32768 : 0;
    int64_t high = std::is_signed_v<T> && !std::is_enum_v<T> ? 32767 : 65535;
    if (!i || i->get() < low || i->get() > high)
      return Error(
          *n, name,
          "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    v = record::FromStoredBits<T>(uint16_t(i->get()));
  }
  void Flag(std::string_view name, size_t, bool& v) {
    const toml::node* n = Take(name);
    if (!n) return;
    const auto* b = n->as_boolean();
    if (!b) return Error(*n, name, "must be true or false");
    v = b->get();
  }
  // "" is no address (zone 0).
  bool ReadOne(const toml::node& n, std::string_view name, FidoAddress* a) {
    const auto* v = n.as_string();
    if (!v) {
      Error(n, name, "must be an address in quotes, such as \"2:250/100\"");
      return false;
    }
    if (v->get().empty()) {
      *a = FidoAddress{};
      return true;
    }
    std::optional<FidoAddress> read = ReadAddress(v->get());
    if (!read) {
      Error(n, name, "\"" + v->get() + "\" is not an address");
      return false;
    }
    *a = *read;
    return true;
  }
  void Address(std::string_view name, size_t, FidoAddress& a) {
    const toml::node* n = Take(name);
    if (!n) return;
    FidoAddress read;
    // An empty address over a raw one that already reads as none keeps it.
    if (ReadOne(*n, name, &read) && !(read.IsEmpty() && a.IsEmpty())) a = read;
  }
  template <size_t N>
  void Addresses(std::string_view name, size_t, std::array<FidoAddress, N>& list) {
    const toml::node* n = Take(name);
    if (!n) return;
    const toml::array* items = n->as_array();
    if (!items) return Error(*n, name, "must be a list of addresses");
    if (items->size() > N)
      return Error(*n, name,
                   "has " + std::to_string(items->size()) + " addresses, the record holds " +
                       std::to_string(N));
    for (size_t i = 0; i < N; ++i) {
      FidoAddress read;
      if (i < items->size() && !ReadOne((*items)[i], name, &read)) continue;
      // A free slot keeps what the raw bytes hold there when they read as free.
      if (read.IsEmpty() && list[i].IsEmpty()) continue;
      list[i] = read;
    }
  }
};

template <class Rec>
std::optional<Rec> ReadRecord(const toml::table& table, std::string_view part, ReadDataText& read,
                              bool* secret_given) {
  size_t errors_before = read.errors.size();
  Rec r;
  if (const toml::node* raw = table.get("raw")) {
    const auto* text = raw->as_string();
    if (!text || !FromHex(text->get(), r.raw.data(), r.raw.size()))
      read.errors.push_back({LineOf(*raw), "raw: must be the record's " +
                                               std::to_string(r.raw.size()) + " bytes as " +
                                               std::to_string(2 * r.raw.size()) + " hex digits"});
  }
  auto raw = r.raw;
  r = record::DecodeRecord<Rec>(raw.data(), raw.size());
  FieldReader reader{table, read.errors, {"raw"}};
  DescribeFields(r, reader);
  for (const auto& [key, value] : table)
    if (!reader.known.count(std::string(key.str())))
      read.errors.push_back(
          {LineOf(value), std::string(part) + ": no field is called " + std::string(key.str())});
  if (secret_given) *secret_given = reader.secret_given;
  if (read.errors.size() != errors_before) return std::nullopt;
  return r;
}

template <class Rec>
void ReadList(const toml::node& node, std::string_view part, ReadDataText& read,
              std::optional<std::vector<Rec>>& out, std::vector<bool>* secrets) {
  const toml::array* list = node.as_array();
  if (!list) {
    read.errors.push_back(
        {LineOf(node), std::string(part) + ": must be written as [[" + std::string(part) + "]]"});
    return;
  }
  out.emplace();
  for (const toml::node& item : *list) {
    const toml::table* t = item.as_table();
    if (!t) {
      read.errors.push_back({LineOf(item), std::string(part) + ": each entry must be a table"});
      continue;
    }
    bool secret = false;
    if (std::optional<Rec> r = ReadRecord<Rec>(*t, part, read, &secret)) out->push_back(*r);
    if (secrets) secrets->push_back(secret);
  }
}

// Copies the password bytes of `from` into `to`.
struct SecretCopier {
  const uint8_t* from;
  uint8_t* to;
  void Text(std::string_view, size_t off, size_t k, const std::string&, Secret secret) {
    if (secret == Secret::kYes) std::copy(from + off, from + off + k + 1, to + off);
  }
  template <class T>
  void Number(std::string_view, size_t, const T&) {}
  void Flag(std::string_view, size_t, const bool&) {}
  void Address(std::string_view, size_t, const FidoAddress&) {}
  template <size_t N>
  void Addresses(std::string_view, size_t, const std::array<FidoAddress, N>&) {}
};

template <class Rec>
void KeepPasswords(const std::optional<std::vector<Rec>>& held,
                   std::optional<std::vector<Rec>>& read, const std::vector<bool>& given) {
  if (!read) return;
  for (size_t i = 0; i < read->size(); ++i) {
    if (i < given.size() && given[i]) continue;
    Rec& r = (*read)[i];
    if (!held) continue;
    for (const Rec& h : *held) {
      if (!SameAddress(h.Address, r.Address)) continue;
      auto bytes = record::EncodeRecord(r);
      auto held_bytes = record::EncodeRecord(h);
      SecretCopier copy{held_bytes.data(), bytes.data()};
      DescribeFields(r, copy);
      r = record::DecodeRecord<Rec>(bytes.data(), bytes.size());
      break;
    }
  }
}

void SortByLine(std::vector<TextNote>& notes);

}  // namespace

std::string FormatDataText(const DataFiles& files, Passwords passwords) {
  std::string out =
      "# Ferro's data files (ferrocfg export). Texts are as stored; addresses\n"
      "# are zone:net/node.point, \"\" for none. raw, where present, is the whole\n"
      "# record in hex; the fields are laid over it on import.\n";
  if (passwords == Passwords::kLeftOut)
    out += "# Passwords are left out; an import keeps the ones the files hold.\n";
  if (files.settings) WriteRecord(out, "\n[settings]", *files.settings, passwords);
  if (files.archivers) WriteRecord(out, "\n[archivers]", *files.archivers, passwords);
  if (files.areas)
    for (const AreaRecord& r : *files.areas) WriteRecord(out, "\n[[areas]]", r, passwords);
  if (files.nodes)
    for (const NodeRecord& r : *files.nodes) WriteRecord(out, "\n[[nodes]]", r, passwords);
  if (files.uplinks)
    for (const UplinkRecord& r : *files.uplinks) WriteRecord(out, "\n[[uplinks]]", r, passwords);
  return out;
}

ReadDataText ParseDataText(std::string_view text) {
  ReadDataText read;
  if (int line = LineOfNonAsciiOutsideStrings(text)) {
    read.errors.push_back({line, "a character outside quotes must be ASCII"});
    return read;
  }
  toml::parse_result parsed = toml::parse(text);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    read.errors.push_back({int(e.source().begin.line), std::string(e.description())});
    return read;
  }
  const toml::table& doc = parsed.table();
  for (const auto& [key, node] : doc) {
    std::string_view name = key.str();
    if (name == "settings" || name == "archivers") {
      const toml::table* t = node.as_table();
      if (!t) {
        read.errors.push_back(
            {LineOf(node), std::string(name) + ": must be a table, [" + std::string(name) + "]"});
        continue;
      }
      if (name == "settings")
        read.files.settings = ReadRecord<SystemConfig>(*t, name, read, nullptr);
      else
        read.files.archivers = ReadRecord<ArchiverCommands>(*t, name, read, nullptr);
    } else if (name == "areas") {
      ReadList(node, name, read, read.files.areas, nullptr);
    } else if (name == "nodes") {
      ReadList(node, name, read, read.files.nodes, &read.node_password_given);
    } else if (name == "uplinks") {
      ReadList(node, name, read, read.files.uplinks, &read.uplink_password_given);
    } else {
      read.errors.push_back({LineOf(node), "no part is called " + std::string(name) +
                                               " (settings, archivers, areas, nodes, uplinks)"});
    }
  }
  // Two areas of one name are allowed, as in the files; only the first is
  // the one a TIC finds.
  if (read.files.areas && read.errors.empty()) {
    std::map<std::string, size_t> seen;
    const toml::array* list = doc.get("areas")->as_array();
    for (size_t i = 0; i < read.files.areas->size(); ++i) {
      const std::string& name = (*read.files.areas)[i].AreaName;
      if (name.empty()) continue;
      int line = LineOf(*list->get(i));
      auto [at, fresh] = seen.emplace(name, i);
      if (!fresh)
        read.warnings.push_back(
            {line, "areas: " + name + " is there twice; a TIC finds the first"});
    }
  }
  SortByLine(read.errors);
  SortByLine(read.warnings);
  return read;
}

namespace {
void SortByLine(std::vector<TextNote>& notes) {
  std::stable_sort(notes.begin(), notes.end(),
                   [](const TextNote& a, const TextNote& b) { return a.line < b.line; });
}
}  // namespace

void KeepHeldPasswords(const DataFiles& held, ReadDataText& read) {
  KeepPasswords(held.nodes, read.files.nodes, read.node_password_given);
  KeepPasswords(held.uplinks, read.files.uplinks, read.uplink_password_given);
}
