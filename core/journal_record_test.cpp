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
      header + "Done downlink 7\n",               // only two downlinks
      header + "TicFor 0\n",
      header + "Unknown line\n",
      std::string(header).replace(header.find("Downlink 2:250/200"), 18, "Downlink nowhere"),
  };
  for (const std::string& text : cases) EXPECT_FALSE(DecodeJournalRecord(text)) << text;
}

}  // namespace
