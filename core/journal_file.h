// A journal file: the records one run begun one after another, in one file,
// so that a hub's thousand TICs make one file of the journal and not a
// thousand (each file made and removed costs the file system far more than
// the lines in it).
//
// The file NNNNNNNN.JNL holds record NNNNNNNN as a record alone is written
// (journal_record.h): its lines as they are. Each record begun after it
// while it was open has its lines written as "@MMMMMMMM " and the line, its
// own number in front; so does every mark of it. A record done with while
// others in its file are not gets the line "@MMMMMMMM ~". The file goes
// once every record in it is done with.
//
//   FERRO JOURNAL 1
//   Tic A.TIC
//   ...
//   --
//   Done moved
//   @00000043 FERRO JOURNAL 1
//   @00000043 Tic B.TIC
//   ...
//   Done downlink 0
//   @00000043 Done moved
//   @00000042 ~
//
// These are pure: text in, values out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JournalFileRecord {
  uint32_t number = 0;
  std::string text;  // its lines, as a record alone would hold them
};

struct JournalFileContents {
  // The records not done with, in the order of their first line; the
  // file's own record first when it is there.
  std::vector<JournalFileRecord> records;
  // Every number the file names, done with or not: none is given again.
  uint32_t highest_number = 0;
  // The length of the whole lines: a last line cut short (a write that
  // stopped) is left out of every record, and is cut off before the next
  // line is added.
  uint64_t whole_length = 0;
  // That cut line and the record it belongs to (the file's own when its
  // prefix was cut too), for a record set aside as it was read.
  std::string cut_line;
  uint32_t cut_owner = 0;
};

// The records in file `own`'s text. A record after the file's own that has
// no whole header is one whose beginning was cut short: nothing was done
// for it, and it is left out.
JournalFileContents SplitJournalFile(uint32_t own, std::string_view text);

// `lines` (whole lines) as the file `own` holds them for record `number`.
std::string JournalFileLines(uint32_t own, uint32_t number, std::string_view lines);

// The line that says record `number` is done with.
std::string DoneWithLine(uint32_t number);

// File `own`'s whole lines without those of record `number`.
std::string JournalFileWithout(uint32_t own, std::string_view text, uint32_t number);
