// The numbers present in a netmail directory, kept across the areas opened
// on it during one run, so that opening an area for each new message does
// not search a directory of thousands of messages every time.
//
// The directory stays the truth: a kept set is used only while the
// directory's modification time is the one it was taken at, and our own
// saves and deletes move that time along with the set. A change by another
// program changes the time, and the next open scans again. A change within
// the same tick of the directory's clock can leave the time as it was, so
// the kept set only ever chooses numbers for new messages, which Save
// re-checks against the directory and never stores over a file; a search
// for messages to read scans the directory afresh.
#pragma once

#include <string>

#include "netmail/stored_message.h"

// The numbers of the *.MSG files (ordinary and read-only) in the directory
// of that host path, from the kept set when it is still current, else by a
// scan. Error 3 when the directory cannot be searched.
int PresentNumbers(const std::string& host_dir, NumberSet* numbers);

// Always scans the directory (and keeps what it found).
int ScanNumbers(const std::string& host_dir, NumberSet* numbers);

// The directory's modification time, 0 when it cannot be read.
int64_t DirectoryStamp(const std::string& host_dir);

// After a change of our own to the directory (a composition file made or
// removed, message `added` saved, message `removed` deleted; 0 for none):
// when the kept set was current at `stamp_before`, it follows the change
// and takes the directory's new time; otherwise it is dropped.
void NoteOwnChange(const std::string& host_dir, int64_t stamp_before, int32_t added,
                   int32_t removed);
