#include "core/journal_record.h"

#include <gtest/gtest.h>

namespace {

JournalRecord Sample() {
  JournalRecord r;
  r.tic_name = "A.TIC";
  r.area_number = 3;
  r.directory = "/srv/fido/files/util\\";
  r.use_aka = ParseAddress("2:250/1");
  r.tic.Area = "FDNUTIL";
  r.tic.File = "GAME.ZIP";
  r.tic.Desc = "  A game, with blanks  ";
  r.tic.Crc = "1A2B3C4D";
  r.tic.From = "2:250/100@fidonet";
  r.tic.Replaces = "GAME*.ZIP";
  r.tic.Size = "4096";
  r.tic.HasSize = true;
  r.tic.Passed = {{"LDESC", "LDesc First line"}, {"LFILE", "Lfile game.zip"}};
  r.seen_by = {" 2:250/100", " 2:250/101"};
  r.path = {"2:250/100 1772891100 Sat Mar 07 14:05:00 2026 UTC+0000"};
  r.downlinks = {{ParseAddress("2:250/200"), {}, false}, {ParseAddress("1:100/5.3"), {}, false}};
  r.forward = true;
  return r;
}

TEST(JournalRecord, TheHeaderReadsBackAsItWasWritten) {
  JournalRecord r = Sample();
  Result<JournalRecord> back = DecodeJournalRecord(EncodeJournalHeader(r));
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(back->tic_name, "A.TIC");
  EXPECT_EQ(back->area_number, 3);
  EXPECT_EQ(back->directory, r.directory);
  EXPECT_TRUE(SameAddress(back->use_aka, r.use_aka));
  EXPECT_EQ(back->tic.Desc, r.tic.Desc);
  EXPECT_EQ(back->tic.From, r.tic.From);
  EXPECT_EQ(back->tic.Replaces, r.tic.Replaces);
  EXPECT_TRUE(back->tic.HasSize);
  EXPECT_EQ(back->tic.Size, "4096");
  ASSERT_EQ(back->tic.Passed.size(), 2u);
  EXPECT_EQ(back->tic.Passed[1].keyword, "LFILE");
  EXPECT_EQ(back->tic.Passed[1].line, "Lfile game.zip");
  EXPECT_EQ(back->seen_by, r.seen_by);
  EXPECT_EQ(back->path, r.path);
  ASSERT_EQ(back->downlinks.size(), 2u);
  EXPECT_TRUE(SameAddress(back->downlinks[1].address, ParseAddress("1:100/5.3")));
  EXPECT_TRUE(back->forward);
  EXPECT_FALSE(back->moved);
  EXPECT_FALSE(back->Finished());
}

TEST(JournalRecord, MarksSayWhatIsDoneAndACutMarkIsNotDone) {
  std::string text = EncodeJournalHeader(Sample()) + StepMarkLine(ImportStep::kMoved) +
                     StepMarkLine(ImportStep::kListed) + TicForMarkLine(1, "TI050937.TIC") +
                     DownlinkDoneMarkLine(1) + "Done ind";  // the last write was cut
  Result<JournalRecord> r = DecodeJournalRecord(text);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_TRUE(r->moved);
  EXPECT_TRUE(r->listed);
  EXPECT_FALSE(r->indexed);
  EXPECT_FALSE(r->downlinks[0].done);
  EXPECT_TRUE(r->downlinks[1].done);
  EXPECT_EQ(r->downlinks[1].tic_name, "TI050937.TIC");

  for (ImportStep s : {ImportStep::kIndexed, ImportStep::kTicDeleted, ImportStep::kMagic})
    text = text.substr(0, text.rfind('\n') + 1) + StepMarkLine(s);
  text += DownlinkDoneMarkLine(0);
  Result<JournalRecord> all = DecodeJournalRecord(text);
  ASSERT_TRUE(all) << all.error().text;
  EXPECT_TRUE(all->Finished());
}

TEST(JournalRecord, WhatDoesNotReadIsAFailureNeverAGuess) {
  const std::string header = EncodeJournalHeader(Sample());
  const std::string cases[] = {
      "",
      "garbage\n",
      header.substr(0, header.find("Downlink")),  // no end of header
      header + "Done flying\n",
      header + "Done downlink 7\n",  // only two downlinks
      header + "TicFor 0\n",
      header + "Unknown line\n",
      std::string(header).replace(header.find("Downlink 2:250/200"), 18, "Downlink nowhere"),
  };
  for (const std::string& text : cases) EXPECT_FALSE(DecodeJournalRecord(text)) << text;
}

// What reads of a damaged record: the fields and marks before its first
// line that does not read, and whether that is enough to finish it.
TEST(JournalRecord, ADamagedRecordReadsAsFarAsItGoes) {
  const std::string header = EncodeJournalHeader(Sample());
  const std::string marks = StepMarkLine(ImportStep::kMoved) + TicForMarkLine(0, "TI000001.TIC") +
                            DownlinkDoneMarkLine(0);
  struct Case {
    const char* what;
    std::string text;
    bool finishable;
    size_t downlinks;
    bool first_sent;
  } cases[] = {
      {"empty", "", false, 0, false},
      {"garbage", "\x01\xfe\nmore\n", false, 0, false},
      {"cut before the fixed fields end", header.substr(0, header.find("FileSize")), false, 0,
       false},
      {"cut in the second downlink", header.substr(0, header.find("Downlink 1:100") + 12), true, 1,
       false},
      {"garbage among the marks", header + marks + "x\n" + DownlinkDoneMarkLine(1), true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DecodeJournalRecord(c.text));
    ReadablePart part = DecodeReadablePart(c.text);
    EXPECT_EQ(part.finishable, c.finishable);
    ASSERT_EQ(part.record.downlinks.size(), c.downlinks);
    if (c.downlinks > 0) {
      EXPECT_EQ(part.record.downlinks[0].done, c.first_sent);
    }
    if (c.downlinks > 1) {
      EXPECT_FALSE(part.record.downlinks[1].done);
    }
  }
}

// The marks of a record rebuilt from what reads: the same steps done.
TEST(JournalRecord, TheMarksOfARecordReadBack) {
  JournalRecord r = Sample();
  r.moved = r.listed = true;
  r.downlinks[0].tic_name = "TI000001.TIC";
  r.downlinks[0].done = true;
  r.downlinks[1].tic_name = "TI000002.TIC";
  Result<JournalRecord> back = DecodeJournalRecord(EncodeJournalHeader(r) + EncodeJournalMarks(r));
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_TRUE(back->moved && back->listed);
  EXPECT_FALSE(back->indexed || back->magic || back->tic_deleted);
  EXPECT_TRUE(back->downlinks[0].done);
  EXPECT_EQ(back->downlinks[1].tic_name, "TI000002.TIC");
  EXPECT_FALSE(back->downlinks[1].done);
}

}  // namespace

namespace {

// A record is a file other users may read: the sender's password is not
// kept in it. One written before that rule still reads.
TEST(JournalRecord, CarriesNoPasswordAndAnOldOneWithItStillReads) {
  JournalRecord r = Sample();
  r.tic.Pw = "UPLINKSECRET";
  const std::string text = EncodeJournalHeader(r);
  EXPECT_EQ(text.find("UPLINKSECRET"), std::string::npos) << text;
  std::string old = text;
  old.insert(old.find("\nAreaNumber ") + 1, "Pw UPLINKSECRET\n");
  Result<JournalRecord> back = DecodeJournalRecord(old);
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(back->tic.Pw, "");
  EXPECT_EQ(back->tic.File, "GAME.ZIP");
}

// The dupe-history row of an import is a step like the others: its key
// and time read back, and the record is not finished until it is marked.
// A key that does not read is a failure, not a row for another file.
TEST(JournalRecord, TheDupeRowIsAStepOfItsOwn) {
  JournalRecord r = Sample();
  r.dupe_key = {"FDNUTIL", "GAME WITH BLANKS.ZIP", 0x0A2B3C4D};
  r.dupe_time = 1772891109;
  std::string text = EncodeJournalHeader(r);
  for (ImportStep s : {ImportStep::kMoved, ImportStep::kListed, ImportStep::kIndexed,
                       ImportStep::kTicDeleted, ImportStep::kMagic})
    text += StepMarkLine(s);
  text += DownlinkDoneMarkLine(0) + DownlinkDoneMarkLine(1);
  Result<JournalRecord> back = DecodeJournalRecord(text);
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(back->dupe_key.area, "FDNUTIL");
  EXPECT_EQ(back->dupe_key.file, "GAME WITH BLANKS.ZIP");
  EXPECT_EQ(back->dupe_key.crc, 0x0A2B3C4Du);
  EXPECT_EQ(back->dupe_time, 1772891109);
  EXPECT_FALSE(back->Finished());
  Result<JournalRecord> done = DecodeJournalRecord(text + StepMarkLine(ImportStep::kDupeRecorded));
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_TRUE(done->Finished());
  EXPECT_EQ(EncodeJournalRecord(*done), EncodeJournalHeader(r) + EncodeJournalMarks(*done));
  // Without a key (a record from before), there is no row to wait for.
  const std::string marks = text.substr(text.find("--\n") + 3);
  EXPECT_TRUE(DecodeJournalRecord(EncodeJournalHeader(Sample()) + marks)->Finished());

  const std::string header = EncodeJournalHeader(r);
  const size_t key = header.find("DupeKey ");
  for (const char* bad : {"DupeKey 0A2B3C4 1772891109", "DupeKey 0A2B3C4D", "DupeKey 0A2B3C4D x",
                          "DupeKey 0A2B3G4D 1772891109"}) {
    std::string text_bad = header;
    text_bad.replace(key, header.find('\n', key) - key, bad);
    EXPECT_FALSE(DecodeJournalRecord(text_bad)) << bad;
  }
}

}  // namespace

namespace {

// The quick answer to "is it finished" agrees with the whole reading on
// every record below: finished, not finished, and ones that do not read.
TEST(JournalRecord, WhetherFinishedReadsAsTheWholeRecordDoes) {
  JournalRecord keyed = Sample();
  keyed.dupe_key = {"FDNUTIL", "GAME.ZIP", 0x0A2B3C4D};
  std::string all_steps;
  for (ImportStep s : {ImportStep::kMoved, ImportStep::kListed, ImportStep::kIndexed,
                       ImportStep::kTicDeleted, ImportStep::kMagic})
    all_steps += StepMarkLine(s);
  const std::string both = DownlinkDoneMarkLine(0) + DownlinkDoneMarkLine(1);
  const std::string header = EncodeJournalHeader(Sample());
  const std::string cases[] = {
      header + all_steps + both,
      header + all_steps + DownlinkDoneMarkLine(1),
      header + all_steps + TicForMarkLine(0, "TI050937.TIC") + both,
      header + StepMarkLine(ImportStep::kMoved) + both,
      header + all_steps + both + "Done ind",  // a last mark cut short
      EncodeJournalHeader(keyed) + all_steps + both,
      EncodeJournalHeader(keyed) + all_steps + both + StepMarkLine(ImportStep::kDupeRecorded),
      header + all_steps + both + "Done flying\n",
      header + all_steps + "Done downlink 2\n",
      header.substr(0, header.find("Downlink")),
      "garbage\n",
      "",
  };
  for (const std::string& text : cases) {
    Result<JournalRecord> whole = DecodeJournalRecord(text);
    Result<bool> finished = JournalRecordFinished(text);
    ASSERT_EQ(finished.ok(), whole.ok()) << text;
    if (whole) {
      EXPECT_EQ(*finished, whole->Finished()) << text;
    } else {
      EXPECT_EQ(finished.error().text, whole.error().text);
    }
    // The same from the header's progress with the marks done on it, as
    // the store keeps it (its marks are whole lines of its own).
    const size_t marks_at = text.find("--\n");
    if (!whole || marks_at == std::string::npos || text.back() != '\n') continue;
    Result<JournalRecord> head = DecodeJournalRecord(text.substr(0, marks_at + 3));
    ASSERT_TRUE(head) << text;
    JournalRecord progress = ProgressOf(*head);
    ASSERT_TRUE(ApplyJournalMarks(text.substr(marks_at + 3), &progress)) << text;
    EXPECT_EQ(progress.Finished(), whole->Finished()) << text;
  }
  JournalRecord progress = ProgressOf(Sample());
  EXPECT_FALSE(ApplyJournalMarks("Done flying\n", &progress));
  EXPECT_FALSE(ApplyJournalMarks("Done downlink 2\n", &progress));
}

}  // namespace
