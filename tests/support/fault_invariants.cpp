#include "tests/support/fault_invariants.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "bbs/replaced_entries.h"
#include "platform/dos_name.h"
#include "tests/support/message_bytes.h"
#include "tools/node_kit/temp_node.h"

namespace {

constexpr size_t kAreaRecord = 321;
constexpr size_t kNodeRecord = 120;
constexpr size_t kConferenceRecord = 1024;
constexpr size_t kHeaderRecord = 1024;
constexpr size_t kIndexRecord = 15;

std::string Leaf(const std::string& rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

std::string Parent(const std::string& rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

const std::string* Find(const Snapshot& s, const std::string& rel) {
  return s.count(rel) ? &s.at(rel) : nullptr;
}

// The file of that name in the directory, matched without regard to case.
const std::string* FindNoCase(const Snapshot& s, const std::string& dir, const std::string& leaf) {
  for (const auto& [rel, bytes] : s) {
    if (!rel.empty() && rel.back() == '/') continue;
    if (Parent(rel) == dir && dos::EqualNoCase(Leaf(rel), leaf)) return &bytes;
  }
  return nullptr;
}

bool HasSuffixNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         dos::EqualNoCase(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

// A file of fixed records: each record as before or as after, none torn.
void CheckRecords(const std::string& rel, size_t size, const Snapshot& before,
                  const Snapshot& after, const Snapshot& reference,
                  std::vector<std::string>* errors) {
  const std::string* now = Find(after, rel);
  const std::string* was = Find(before, rel);
  const std::string* ref = Find(reference, rel);
  if (!now) {
    if (was) errors->push_back(rel + " is gone");
    return;
  }
  if (now->size() % size != 0) {
    errors->push_back(rel + " ends in a torn record (" + std::to_string(now->size()) + " bytes)");
    return;
  }
  for (size_t off = 0; off < now->size(); off += size) {
    std::string rec = now->substr(off, size);
    bool as_before = was && off + size <= was->size() && was->compare(off, size, rec) == 0;
    bool as_after = ref && off + size <= ref->size() && ref->compare(off, size, rec) == 0;
    if (!as_before && !as_after)
      errors->push_back(rel + " record " + std::to_string(off / size + 1) +
                        " is neither as before nor as after");
  }
}

// A file that is only appended to: what was there stays, and what was
// added is a run of whole pieces (each ends with `end`).
void CheckAppended(const std::string& rel, const std::string& end, const Snapshot& before,
                   const Snapshot& after, std::vector<std::string>* errors) {
  const std::string* now = Find(after, rel);
  const std::string* was = Find(before, rel);
  if (!now) {
    if (was) errors->push_back(rel + " is gone");
    return;
  }
  std::string old = was ? *was : std::string();
  if (now->compare(0, old.size(), old) != 0) {
    errors->push_back(rel + " lost what it held");
    return;
  }
  std::string added = now->substr(old.size());
  if (!added.empty() &&
      (added.size() < end.size() || added.compare(added.size() - end.size(), end.size(), end) != 0))
    errors->push_back(rel + " ends in a partial entry");
}

// The files of the area directory `dir` that the run took away (a
// Replaces line), whose entries leave its listing and index.
std::vector<std::string> FilesGone(const std::string& dir, const Snapshot& before,
                                   const Snapshot& after) {
  std::vector<std::string> gone;
  for (const auto& [rel, bytes] : before)
    if (rel.rfind(dir + "/", 0) == 0 && rel.find('/', dir.size() + 1) == std::string::npos &&
        !Find(after, rel))
      gone.push_back(Leaf(rel));
  return gone;
}

// A listing: old text kept (less the entries of files the run took away),
// every added entry whole (it ends with the "Uploaded By" line).
void CheckListing(const std::string& rel, const Snapshot& before, const Snapshot& after,
                  std::vector<std::string>* errors) {
  const std::string* now = Find(after, rel);
  if (!now) return;
  const std::string* was = Find(before, rel);
  std::string old = was ? *was : std::string();
  const std::string dir = rel.substr(0, rel.rfind('/'));
  if (now->compare(0, old.size(), old) != 0)
    old = ListingWithout(old, FilesGone(dir, before, after));
  if (now->compare(0, old.size(), old) != 0) {
    errors->push_back(rel + " lost what it held");
    return;
  }
  std::string added = now->substr(old.size());
  if (added.empty()) return;
  const std::string tail = "Uploaded By: FERRO Version 2.50 Beta         \r\n";
  if (added.size() < tail.size() ||
      added.compare(added.size() - tail.size(), tail.size(), tail) != 0)
    errors->push_back(rel + " ends in a partial entry");
}

// An index: whole records, sorted, every old entry still there.
void CheckIndex(const std::string& rel, const Snapshot& before, const Snapshot& after,
                std::vector<std::string>* errors) {
  const std::string* now = Find(after, rel);
  const std::string* was = Find(before, rel);
  if (!now) {
    if (was) errors->push_back(rel + " is gone");
    return;
  }
  if (now->size() % kIndexRecord != 0) {
    errors->push_back(rel + " ends in a torn record");
    return;
  }
  std::multiset<std::string> have;
  std::string last_name;
  for (size_t off = 0; off < now->size(); off += kIndexRecord) {
    std::string rec = now->substr(off, kIndexRecord);
    have.insert(rec);
    std::string name = rec.substr(2);
    if (name < last_name) errors->push_back(rel + " is not in order");
    last_name = name;
  }
  if (was) {
    // Entries of files the run took away may go.
    const std::string kept =
        IndexWithout(*was, FilesGone(rel.substr(0, rel.rfind('/')), before, after));
    was = &kept;
    for (size_t off = 0; off + kIndexRecord <= was->size(); off += kIndexRecord) {
      auto it = have.find(was->substr(off, kIndexRecord));
      if (it == have.end()) {
        errors->push_back(rel + " lost an entry");
        break;
      }
      have.erase(it);
    }
  }
}

// A TIC under its final name: every line the writer puts in, to the last.
bool TicIsWhole(const std::string& text, const std::map<std::string, std::string>& passwords) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  if (text.find("Created By FERRO Version") == std::string::npos) return false;
  size_t to = text.find("\r\nTo ");
  if (to == std::string::npos) return false;
  size_t to_end = text.find("\r\n", to + 2);
  std::string to_text = text.substr(to + 5, to_end - to - 5);
  // The last line: "Pw ..." when the receiving node has a password.
  size_t last = text.rfind("\r\n", text.size() - 3);
  std::string last_line = text.substr(last == std::string::npos ? 0 : last + 2);
  auto it = passwords.find(to_text);
  bool wants_pw = it != passwords.end() && !it->second.empty();
  if (wants_pw) return last_line.rfind("Pw ", 0) == 0;
  return last_line.rfind("Seenby", 0) == 0;
}

// A stored message: a header and a text that ends with its zero byte.
bool MessageIsWhole(const std::string& bytes) { return bytes.size() > 190 && bytes.back() == '\0'; }

bool InGuarded(const std::string& rel) {
  for (const std::string& d : FaultNode::GuardedDirectories())
    if (Parent(rel) == d) return true;
  return false;
}

}  // namespace

bool IsTemporaryName(const std::string& leaf) {
  std::string up = dos::UpperAscii(leaf);
  return (up.rfind("~FERRO", 0) == 0 && HasSuffixNoCase(up, ".TMP")) || HasSuffixNoCase(up, ".$$$");
}

std::vector<std::string> CheckNodeInvariants(const FaultNode& node, const Snapshot& before,
                                             const Snapshot& after, const Snapshot& reference) {
  std::vector<std::string> errors;

  // Every arriving file is still in the inbound directory with its TIC, or
  // whole in one of its destinations.
  std::set<std::string> known_names;
  for (const ArrivingFile& f : node.arriving()) {
    known_names.insert(dos::UpperAscii(f.name));
    const std::string* in = FindNoCase(after, "IN", f.name);
    bool waiting = in && *in == f.bytes && FindNoCase(after, "IN", f.tic_name);
    bool placed = false;
    for (const std::string& d : f.destinations) {
      const std::string* there = FindNoCase(after, d, f.name);
      if (there && *there == f.bytes) placed = true;
    }
    if (!waiting && !placed)
      errors.push_back(f.name +
                       " is neither waiting in IN with its TIC nor whole in its destination");
  }

  const auto passwords = node.NodePasswords();
  // A file moved whole from elsewhere (a TIC to HOLD) is whole.
  std::set<std::string> earlier_contents;
  for (const auto& [rel, bytes] : before)
    if (!rel.empty() && rel.back() != '/') earlier_contents.insert(bytes);
  for (const auto& [rel, bytes] : after) {
    if (rel.empty() || rel.back() == '/') continue;
    std::string leaf = Leaf(rel);
    if (IsTemporaryName(leaf)) continue;
    const std::string* was = Find(before, rel);
    if (was && *was == bytes) continue;
    if (earlier_contents.count(bytes)) continue;
    // Files under final names in the guarded directories.
    if (InGuarded(rel)) {
      std::string up = dos::UpperAscii(leaf);
      if (known_names.count(up)) {
        bool whole = false;
        for (const ArrivingFile& f : node.arriving())
          if (dos::EqualNoCase(f.name, leaf) && f.bytes == bytes) whole = true;
        // The file that was there first and has been kept is whole too.
        if (!whole) errors.push_back(rel + " is a partial copy");
      } else if (HasSuffixNoCase(up, ".TIC")) {
        if (!TicIsWhole(bytes, passwords)) errors.push_back(rel + " is a partial TIC");
      } else if (up == "FILES.BBS" || up == "FILES.LST" || up == "FILES.IDX") {
        // checked below
      } else if (!Find(reference, rel)) {
        errors.push_back(rel + " is a file no undisturbed run writes");
      }
    }
    if (Parent(rel) == "NET" && HasSuffixNoCase(leaf, ".MSG") && !MessageIsWhole(bytes))
      errors.push_back(rel + " is a half-written message");
  }

  CheckRecords("TICAREAS.DAT", kAreaRecord, before, after, reference, &errors);
  CheckRecords("TICPASS.DAT", kNodeRecord, before, after, reference, &errors);
  // TICNODES.DAT holds the run's node list: each record as the undisturbed
  // run writes it, or, when a new password could not be stored in
  // TICPASS.DAT and so was not taken, as that node's record there now.
  if (Find(after, "TICNODES.DAT")) {
    Snapshot node_list = before;
    if (const std::string* pass = Find(after, "TICPASS.DAT")) node_list["TICNODES.DAT"] = *pass;
    CheckRecords("TICNODES.DAT", kNodeRecord, node_list, after, reference, &errors);
  }
  CheckRecords("TRIBBS/MWORK/MCONF.DAT", kConferenceRecord, before, after, reference, &errors);
  CheckRecords("TRIBBS/MWORK/FAREA.DAT", 4096, before, before, before, &errors);
  if (Find(after, "TRIBBS/MWORK/FAREA.DAT") &&
      *Find(after, "TRIBBS/MWORK/FAREA.DAT") != *Find(before, "TRIBBS/MWORK/FAREA.DAT"))
    errors.push_back("FAREA.DAT was changed");
  {
    const std::string* hdr = Find(after, "TRIBBS/MWORK/M0001.HDR");
    const std::string* old = Find(before, "TRIBBS/MWORK/M0001.HDR");
    if (hdr && (hdr->size() % kHeaderRecord != 0 || hdr->compare(0, old->size(), *old) != 0))
      errors.push_back("M0001.HDR is torn");
  }
  {
    const std::string* txt = Find(after, "TRIBBS/MWORK/M0001.TXT");
    const std::string* old = Find(before, "TRIBBS/MWORK/M0001.TXT");
    if (txt && txt->compare(0, old->size(), *old) != 0) errors.push_back("M0001.TXT lost text");
  }
  CheckListing("FILES/GAMES/FILES.BBS", before, after, &errors);
  CheckListing("PASS/FILES.LST", before, after, &errors);
  CheckIndex("FILES/GAMES/FILES.IDX", before, after, &errors);
  CheckAppended("MAGIC.LST", "\r\n", before, after, &errors);
  return errors;
}

namespace {

std::string ListingOf(const std::string& area_dir) {
  return area_dir == "PASS" ? "PASS/FILES.LST" : area_dir + "/FILES.BBS";
}

// How many entries of the listing begin with this file's name.
int EntriesFor(const std::string& listing, const std::string& name) {
  int count = 0;
  size_t pos = 0;
  std::string padded = name + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ');
  while (pos < listing.size()) {
    size_t end = listing.find("\r\n", pos);
    if (end == std::string::npos) end = listing.size();
    if (dos::EqualNoCase(std::string_view(listing).substr(pos, std::min(padded.size(), end - pos)),
                         padded))
      ++count;
    pos = end + 2;
  }
  return count;
}

}  // namespace

namespace {

int IndexEntriesFor(const std::string& index, const std::string& name) {
  int count = 0;
  for (size_t off = 0; off + kIndexRecord <= index.size(); off += kIndexRecord) {
    std::string rec = index.substr(off + 2, kIndexRecord - 2);
    rec = rec.substr(0, rec.find('\0'));
    while (!rec.empty() && rec.back() == ' ') rec.pop_back();  // names are filled to 12
    if (dos::EqualNoCase(rec, name)) ++count;
  }
  return count;
}

// The attaches in the netmail directory, by destination and what they
// carry: "250/101 GAME1.TXT", "250/101 a TIC".
std::map<std::string, int> AttachesOf(const Snapshot& s) {
  std::map<std::string, int> attaches;
  for (const auto& [rel, bytes] : s) {
    if (Parent(rel) != "NET" || !HasSuffixNoCase(rel, ".MSG") || !MessageIsWhole(bytes)) continue;
    if (!(Word(bytes, 186) & 0x0010)) continue;
    std::string subject = bytes.substr(72, 72);
    subject = Leaf(subject.substr(0, subject.find('\0')));
    std::string to = std::to_string(Word(bytes, 174)) + "/" + std::to_string(Word(bytes, 166));
    size_t topt = bytes.find("\x01TOPT ", 190);
    if (topt != std::string::npos)
      to += "." + bytes.substr(topt + 6, bytes.find('\r', topt) - topt - 6);
    attaches[to + " " + (HasSuffixNoCase(subject, ".TIC") ? std::string("a TIC") : subject)]++;
  }
  // The lines of the flow files in BSO count the same: "BSO/00fa0065.flo"
  // is 250/101, "BSO/00fa0067.pnt/00000001.flo" 250/103.1.
  for (const auto& [rel, bytes] : s) {
    if (rel.rfind("BSO/", 0) != 0 || rel.size() < 4 || rel.compare(rel.size() - 2, 2, "lo") != 0)
      continue;
    std::string to;
    const std::string leaf = Leaf(rel), parent = Leaf(Parent(rel));
    auto hex = [](const std::string& t) { return std::to_string(std::stoul(t, nullptr, 16)); };
    if (parent.size() == 12 && parent.compare(8, 4, ".pnt") == 0)
      to = hex(parent.substr(0, 4)) + "/" + hex(parent.substr(4, 4)) + "." + hex(leaf.substr(0, 8));
    else
      to = hex(leaf.substr(0, 4)) + "/" + hex(leaf.substr(4, 4));
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      at = end + 1;
      if (line.empty()) continue;
      std::string file = Leaf(line);
      attaches[to + " " + (HasSuffixNoCase(file, ".TIC") ? std::string("a TIC") : file)]++;
    }
  }
  return attaches;
}

}  // namespace

std::vector<std::string> CheckImportsComplete(const FaultNode& node, const Snapshot& after,
                                              const Snapshot& reference, int kills) {
  std::vector<std::string> errors;
  for (const ArrivingFile& f : node.arriving()) {
    for (const std::string& d : f.destinations) {
      const std::string* ref = Find(reference, ListingOf(d));
      if (!ref || EntriesFor(*ref, f.name) == 0) continue;
      const std::string* now = Find(after, ListingOf(d));
      int want = EntriesFor(*ref, f.name), have = now ? EntriesFor(*now, f.name) : 0;
      if (have != want)
        errors.push_back(f.name + " is listed " + std::to_string(have) + " times, not " +
                         std::to_string(want));
      const std::string* there = FindNoCase(after, d, f.name);
      if (!there || *there != f.bytes) errors.push_back(f.name + " is not whole in " + d);
      const std::string index = d + "/FILES.IDX";
      if (const std::string* ref_index = Find(reference, index)) {
        const std::string* now_index = Find(after, index);
        int want_i = IndexEntriesFor(*ref_index, f.name);
        int have_i = now_index ? IndexEntriesFor(*now_index, f.name) : 0;
        if (have_i != want_i)
          errors.push_back(f.name + " is indexed " + std::to_string(have_i) + " times, not " +
                           std::to_string(want_i));
      }
    }
  }
  std::map<std::string, int> want = AttachesOf(reference), have = AttachesOf(after);
  for (const auto& [what, count] : want) {
    int n = have.count(what) ? have.at(what) : 0;
    if (n < count) errors.push_back("attach missing: " + what);
    if (n > count + kills) errors.push_back("attach sent " + std::to_string(n) + " times: " + what);
  }
  for (const auto& [what, count] : have)
    if (!want.count(what)) errors.push_back("attach no undisturbed run sends: " + what);
  for (const auto& [rel, bytes] : after) {
    if (rel.empty() || rel.back() == '/') continue;
    if (IsTemporaryName(Leaf(rel))) errors.push_back("a temporary file is left: " + rel);
    if (Parent(rel) == "JOURNAL") errors.push_back("a journal record is left: " + rel);
    if (Parent(rel) == "IN" && HasSuffixNoCase(rel, ".TIC") && !Find(reference, rel))
      errors.push_back("an orphan TIC waits in the inbound: " + rel);
  }
  return errors;
}

std::vector<std::string> CheckRecoveredNode(const FaultNode& node, const Snapshot& before,
                                            const Snapshot& after, const Snapshot& reference) {
  std::vector<std::string> errors = CheckNodeInvariants(node, before, after, reference);
  for (const ArrivingFile& f : node.arriving()) {
    for (const std::string& d : f.destinations) {
      const std::string* now = Find(after, ListingOf(d));
      const std::string* ref = Find(reference, ListingOf(d));
      if (!ref || !now) continue;
      int want = EntriesFor(*ref, f.name);
      int have = EntriesFor(*now, f.name);
      if (have > want) errors.push_back(f.name + " is listed " + std::to_string(have) + " times");
    }
  }
  return errors;
}

std::vector<std::string> UnlistedAfterRecovery(const FaultNode& node, const Snapshot& after,
                                               const Snapshot& reference) {
  std::vector<std::string> unlisted;
  for (const ArrivingFile& f : node.arriving()) {
    for (const std::string& d : f.destinations) {
      const std::string* ref = Find(reference, ListingOf(d));
      if (!ref || EntriesFor(*ref, f.name) == 0 || !FindNoCase(after, d, f.name)) continue;
      const std::string* now = Find(after, ListingOf(d));
      if (!now || EntriesFor(*now, f.name) == 0) unlisted.push_back(f.name);
    }
  }
  return unlisted;
}

std::vector<std::string> CheckHistoryRows(const Snapshot& after) {
  std::vector<std::string> errors;
  sqlite3* db = nullptr;
  if (!Find(after, "HISTORY.DB")) return errors;  // killed before it was made
  // Read from a copy: a kill leaves a write-ahead log that only a writer
  // can take in, and the node must stay as the kill left it for the rerun.
  TempDir copy;
  for (const char* part : {"HISTORY.DB", "HISTORY.DB-wal"})
    if (const std::string* bytes = Find(after, part)) WriteFileBytes(copy.Sub(part), *bytes);
  const std::string name = copy.Sub("HISTORY.DB");
  if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    errors.push_back("HISTORY.DB does not open: " + std::string(sqlite3_errmsg(db)));
    sqlite3_close(db);
    return errors;
  }
  auto each = [&](const char* sql, auto row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      errors.push_back(std::string("HISTORY.DB does not read: ") + sqlite3_errmsg(db));
      return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto text = [stmt](int i) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      row(text(0), text(1));
    }
    sqlite3_finalize(stmt);
  };
  each("SELECT area, file FROM imports", [&](const std::string& area, const std::string& file) {
    bool moved = false;
    for (const auto& [rel, bytes] : after)
      if (rel.rfind("IN/", 0) != 0 && dos::EqualNoCase(Leaf(rel), file)) moved = true;
    if (!moved)
      errors.push_back("the history imported " + file + " into " + area +
                       ", but it is nowhere out of the inbound");
  });
  const std::map<std::string, int> attaches = AttachesOf(after);
  each("SELECT downlink, file FROM forwards",
       [&](const std::string& downlink, const std::string& file) {
         const std::string to = downlink.substr(downlink.find(':') + 1);
         bool sent = false;
         for (const auto& [what, n] : attaches)
           if (dos::EqualNoCase(what, to + " " + file)) sent = true;
         if (!sent)
           errors.push_back("the history forwarded " + file + " to " + downlink +
                            ", but the outbound has no attach of it for " + to);
       });
  sqlite3_close(db);
  return errors;
}

int MessagesInNetmail(const Snapshot& node) {
  int messages = 0;
  for (const auto& [rel, bytes] : node)
    if (Parent(rel) == "NET" && HasSuffixNoCase(rel, ".MSG")) ++messages;
  return messages;
}
