// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/history/HistoryRecord.h"

#include "HistorySample.h"
#include "RecordText.h"
#include "core/Path.h"
#include "engine/journal/SealedText.h"
#include "support/CaseName.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The Trash places that the record checks measure entries against: the home trash path and uid
// 1000, which volumeTrashUnder turns into ".Trash-1000".
const TrashPlaces places{"/home/u/.local/share/Trash", 1000};

TEST(HistoryRecord, ReadsBackWhatItWrote)
{
    const auto record = SampleHistory(places);
    const auto text = EncodeHistoryRecord(record);
    // Version 3 in the header is what the BadText rows edit to reach "another version" and "a
    // journal's header".
    EXPECT_TRUE(text.starts_with("QUILLORY-HISTORY 3 "));
    RunHistoryRecord read;
    ASSERT_TRUE(DecodeHistoryRecord(text, read));
    ExpectSameHistory(read, record);
    // An empty fault string means the decoded record passes every check that HistoryRecordFault
    // makes.
    EXPECT_EQ(HistoryRecordFault(read, places), "");
}

// Every single byte changed anywhere leaves one copy to read, and it reads as written.
TEST(HistoryRecord, ReadsTheIntactCopyPastAnyChangedByte)
{
    const auto text = EncodeHistoryRecord(SampleHistory(places));
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto changed = text;
        // XOR with 0x21 always changes the byte, since the mask is nonzero. Every position is
        // tried, headers and the seam between the two copies included.
        changed[at] = char(changed[at] ^ 0x21);
        RunHistoryRecord read;
        ASSERT_TRUE(DecodeHistoryRecord(changed, read)) << "changed at " << at;
        // Each read is compared with a fresh SampleHistory(places), so the sample must come out
        // the same on every call.
        ExpectSameHistory(read, SampleHistory(places));
    }
}

// Cut within its first copy, a text is refused; cut later, the first copy is whole.
TEST(HistoryRecord, ReadsATruncatedTextOnlyFromAWholeCopy)
{
    const auto text = EncodeHistoryRecord(SampleHistory(places));
    // Searching from index 1 skips the first copy's own header, so this finds where the second
    // copy begins.
    const auto secondCopy = text.find("QUILLORY-HISTORY", 1);
    // The two copies are equally long, so the second starts at exactly half the text.
    ASSERT_EQ(secondCopy, text.size() / 2);
    for (std::size_t size = 0; size < text.size(); ++size) {
        RunHistoryRecord read;
        // A cut at secondCopy leaves the whole first copy and reads; a cut one byte shorter is
        // refused.
        EXPECT_EQ(DecodeHistoryRecord(text.substr(0, size), read), size >= secondCopy)
            << "cut at " << size;
    }
}

TEST(HistoryRecord, AJournalIsNoHistoryAndAHistoryNoJournal)
{
    RunRecord run;
    // A run id of 16 lowercase hex digits, the form that the badRecords rows hold to; capitals or
    // a slash are refused there.
    run.runId = "0123456789abcdef";
    const auto journal = EncodeRunRecord(run);
    RunRecord readRun;
    ASSERT_TRUE(DecodeRunRecord(journal, readRun));
    RunHistoryRecord readHistory;
    EXPECT_FALSE(DecodeHistoryRecord(journal, readHistory));
    // Each decoder refuses the other's text in both directions, even when the text is otherwise
    // well formed.
    EXPECT_FALSE(DecodeRunRecord(EncodeHistoryRecord(SampleHistory(places)), readRun));
}

// A record that the first version kept, each file written whole with the identity the run
// left it with, can still be undone.
TEST(HistoryRecord, ReadsARecordOfTheFirstVersion)
{
    // Strings are written length-prefixed, e.g. "3:/d/". The line "p 1 5:/d/f1 5:/d/f2 7 101 3 43"
    // decodes to position 1, source /d/f1, target /d/f2 and a left identity of {7, 101, 3, 43}, as
    // the checks below expect.
    const std::string body = "i 16:0123456789abcdef 1\n"
                             "g 1:f 1 2 0 0: 3:/d/\n"
                             "f 3:/d/ 7 8 9\n"
                             "p 0 5:/d/f0 5:/d/f1 7 100 3 42\n"
                             "p 1 5:/d/f1 5:/d/f2 7 101 3 43\n"
                             "end\n";
    RunHistoryRecord read;
    // The body is sealed under version 1 so that the decoder takes the first version's grammar.
    ASSERT_TRUE(DecodeHistoryRecord(SealText("QUILLORY-HISTORY", 1, body), read));
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.files[1].position, 1u);
    EXPECT_EQ(read.files[1].source, "/d/f1");
    EXPECT_EQ(read.files[1].target, "/d/f2");
    EXPECT_EQ(read.files[1].left, (FileIdentity{7, 101, 3, 43}));
    EXPECT_EQ(HistoryRecordFault(read, places), "");
    // The same body sealed as version 3 is refused, so the version number picks which lines are
    // valid.
    EXPECT_FALSE(DecodeHistoryRecord(SealText("QUILLORY-HISTORY", 3, body), read));
}

struct BadText
{
    const char *name;
    std::string from, to;
};

// Each row replaces from with to in the encoded sample; each from text must be found there, or
// ChangeBothCopies yields the empty text the test refuses. The step row uses 18446744073709551615,
// the largest 64-bit unsigned value.
const BadText badTexts[] = {
    {.name = "another version", .from = "QUILLORY-HISTORY 3 ", .to = "QUILLORY-HISTORY 2 "},
    {.name = "a journal's header", .from = "QUILLORY-HISTORY 3 ", .to = "QUILLORY-RUN 3 "},
    {.name = "an unknown line", .from = "\nt 2 ", .to = "\nx 2 "},
    {.name = "an unknown extension kind", .from = " 7 4 0 0: ", .to = " 7 4 2 0: "},
    {.name = "a missing end", .from = "end\n", .to = "\n"},
    {.name = "a position that is no number", .from = "\nq 0 ", .to = "\nq x "},
    {.name = "a negative position", .from = "\nq 0 ", .to = "\nq -1 "},
    {.name = "a name longer than the text", .from = "\nq 0 0 7:", .to = "\nq 0 0 99999:"},
    {.name = "a position past the count", .from = "\nq 1 0 3:", .to = "\nq 2 0 3:"},
    {.name = "a step that no number fits",
     .from = "\nq 1 0 3:",
     .to = "\nq 18446744073709551615 0 3:"},
    {.name = "more bytes shared than the name before has",
     .from = "\nq 1 0 3:",
     .to = "\nq 1 9 3:"},
    {.name = "a file by its inode with no device", .from = "\nd ", .to = "\ne "},
    {.name = "no sources' folder", .from = "\ns 10:/photos \xff/\n", .to = "\ne 5\n"},
};

class HistoryTextRefused : public testing::TestWithParam<BadText>
{
};

TEST_P(HistoryTextRefused, IsNotRead)
{
    const auto &c = GetParam();
    // Both copies carry the change, so the fallback to an intact copy shown above cannot rescue
    // the text.
    const auto text = ChangeBothCopies(EncodeHistoryRecord(SampleHistory(places)), c.from, c.to,
                                       SealHistoryRecord);
    ASSERT_FALSE(text.empty());
    RunHistoryRecord read;
    EXPECT_FALSE(DecodeHistoryRecord(text, read));
    // A refused text also leaves no files in read, so a caller never sees part of a record.
    EXPECT_TRUE(read.files.empty());
}

INSTANTIATE_TEST_SUITE_P(HistoryRecord, HistoryTextRefused, testing::ValuesIn(badTexts),
                         CaseName<BadText>);

// The target the rule gives file's source at its position, as a consistent edit leaves it.
void retarget(const RunHistoryRecord &record, HistoryFile &file)
{
    // The number is Start plus the position. With Start 1, the file at position 2 gets number 3
    // from MakeNewFileName, inside destFolder.
    file.target =
        record.destFolder +
        MakeNewFileName(record.rule, record.rule.Start + std::int64_t(file.position), file.source);
}

// Sources in the home trash's files/ folder, one of them also named as a Trash entry.
void sourcesInTheTrash(RunHistoryRecord &r)
{
    // Moving the sources alone would leave wrong targets, so each file is retargeted. That way the
    // only fault left is a Trash entry that names a source.
    const auto files = places.homeTrash + "/files/";
    r.folders[0].path = files;
    for (auto &file : r.files) {
        file.source = files + std::string(baseName(file.source));
        retarget(r, file);
    }
    const auto name = std::string(baseName(r.files[1].source));
    // The info path is the source's name plus ".trashinfo" under info/, as a real home Trash entry
    // is laid out.
    r.trashed[0].entry = {places.homeTrash + "/info/" + name + ".trashinfo", r.files[1].source};
}

// The sample's volume trash, under its top folder spelled as given.
std::function<void(RunHistoryRecord &)> volumeTrashUnder(const std::string &top)
{
    return [top](RunHistoryRecord &r) {
        // For example, a top of "/media/usb stick/" gives "/media/usb stick/.Trash-1000". The top
        // is spelled exactly as given, with no cleanup.
        const auto trash = top + ".Trash-" + std::to_string(places.uid);
        r.trashed[1].entry = {trash + "/info/\xfe.trashinfo", trash + "/files/\xfe"};
    };
}

struct BadRecord
{
    const char *name;
    std::function<void(RunHistoryRecord &)> edit;
    // The exact fault string that HistoryRecordFault must return for the edited sample.
    std::string_view fault;
};

// Most edits that move a source or position retarget the file afterwards, so the record stays
// consistent except for the one fault named. Rows with several edits, such as the inode-alone row,
// need all of them to reach their fault.
const BadRecord badRecords[] = {
    {.name = "a run id with a slash",
     .edit = [](RunHistoryRecord &r) { r.runId = "01234567/9abcdef"; },
     .fault = "a run id of another form"},
    {.name = "a run id in capitals",
     .edit = [](RunHistoryRecord &r) { r.runId = "0123456789ABCDEF"; },
     .fault = "a run id of another form"},
    {.name = "no files",
     .edit = [](RunHistoryRecord &r) { r.files.clear(); },
     .fault = "a history without files"},
    {.name = "a target that leaves the folder",
     .edit = [](RunHistoryRecord &r) { r.files[1].target = r.destFolder + ".."; },
     .fault = "a target that is not a name"},
    {.name = "a target in a folder below the destination",
     .edit =
         [](RunHistoryRecord &r) {
             // The file name stays right, but it now sits in a folder below the destination.
             r.files[1].target = r.destFolder + "sub/" + std::string(baseName(r.files[1].target));
         },
     .fault = "a target that the settings do not name"},
    {.name = "a target of another number",
     .edit = [](RunHistoryRecord &r) { r.files[1].target = r.files[2].target; },
     .fault = "a target that the settings do not name"},
    {.name = "a relative destination",
     .edit =
         [](RunHistoryRecord &r) {
             // folders[1] is moved along and every target is rebuilt, so only the relative
             // destination is wrong.
             r.destFolder = "other/";
             r.folders[1].path = r.destFolder;
             for (auto &file : r.files)
                 retarget(r, file);
         },
     .fault = "a destination that is not absolute and plain"},
    {.name = "a source in another folder",
     .edit =
         [](RunHistoryRecord &r) {
             // Retargeting keeps the target consistent, so only the source's folder is wrong.
             r.files[1].source = "/elsewhere/12:x";
             retarget(r, r.files[1]);
         },
     .fault = "a source outside the source folder"},
    {.name = "a source that is the folder's parent",
     .edit =
         [](RunHistoryRecord &r) {
             // folderPrefix keeps the source's folder, so the source becomes that folder followed
             // by "..", a name that climbs out of it.
             r.files[1].source = std::string(folderPrefix(r.files[1].source)) + "..";
             retarget(r, r.files[1]);
         },
     .fault = "a source outside the source folder"},
    {.name = "a relative source folder",
     .edit =
         [](RunHistoryRecord &r) {
             for (auto &file : r.files) {
                 file.source = "photos/" + std::string(baseName(file.source));
                 retarget(r, file);
             }
             // The recorded folder matches the sources, so only its being relative is at fault.
             r.folders[0].path = "photos/";
         },
     .fault = "a source folder that is not absolute and plain"},
    {.name = "a position twice",
     .edit =
         [](RunHistoryRecord &r) {
             r.files[1].position = r.files[0].position;
             retarget(r, r.files[1]);
         },
     .fault = "positions out of order or twice"},
    {.name = "positions descending",
     .edit = [](RunHistoryRecord &r) { std::swap(r.files[0], r.files[1]); },
     .fault = "positions out of order or twice"},
    {.name = "a position past the last",
     .edit =
         [](RunHistoryRecord &r) {
             // Retargeted, so the target is what the rule gives for 4; only the position is past
             // the run's last.
             r.files[2].position = 4;
             retarget(r, r.files[2]);
         },
     .fault = "a position past the run's last"},
    {.name = "a position that no number fits",
     .edit =
         [](RunHistoryRecord &r) { r.files[2].position = std::numeric_limits<std::size_t>::max(); },
     .fault = "a position past the run's last"},
    {.name = "a negative count",
     .edit = [](RunHistoryRecord &r) { r.rule.Count = -3; },
     .fault = "a position past the run's last"},
    {.name = "a file left with no identity",
     .edit = [](RunHistoryRecord &r) { r.files[1].left = {}; },
     .fault = "a file left with no identity"},
    {.name = "a file known by its inode alone and no end to the run",
     .edit =
         [](RunHistoryRecord &r) {
             // Zeroing the size and the mtime leaves the inode as the only identity. That is a
             // fault only together with endedNs 0.
             r.files[1].left.size = 0;
             r.files[1].left.mtimeNs = 0;
             r.endedNs = 0;
         },
     .fault = "a file known by its inode alone and no end to the run"},
    {.name = "a target in the destination's parent",
     .edit =
         [](RunHistoryRecord &r) {
             // Every target is rebuilt with the "../" prefix, so each one stays consistent with
             // the rule yet lands in the destination's parent.
             r.rule.Prefix = "../" + r.rule.Prefix;
             for (auto &file : r.files)
                 retarget(r, file);
         },
     .fault = "a target that the settings do not name"},
    {.name = "a file left with no inode",
     .edit = [](RunHistoryRecord &r) { r.files[1].left.inode = 0; },
     .fault = "a file left with no identity"},
    {.name = "two files from one source",
     .edit =
         [](RunHistoryRecord &r) {
             r.files[1].source = r.files[0].source;
             retarget(r, r.files[1]);
         },
     .fault = "two files from one source"},
    {.name = "a folder of no source or target",
     .edit =
         [](RunHistoryRecord &r) {
             // "/home/u/" holds neither a source nor a target of the sample.
             r.folders.push_back({"/home/u/", {}});
         },
     .fault = "a folder that no source or target is in"},
    {.name = "a folder twice",
     .edit = [](RunHistoryRecord &r) { r.folders.push_back(r.folders[0]); },
     .fault = "a folder recorded twice"},
    {.name = "the destination not recorded",
     .edit = [](RunHistoryRecord &r) { r.folders.pop_back(); },
     .fault = "a folder of the run not recorded"},
    {.name = "a Trash entry outside a trash",
     .edit =
         [](RunHistoryRecord &r) {
             r.trashed[0].entry = {"/home/u/notes.txt", "/home/u/x"};
         },
     .fault = "a Trash entry outside a trash"},
    {.name = "a Trash info name without its suffix",
     .edit =
         [](RunHistoryRecord &r) {
             // This info name has no ".trashinfo" suffix and holds a newline.
             r.trashed[0].entry.infoPath = places.homeTrash + "/info/old\n9.jpg";
         },
     .fault = "a Trash entry outside a trash"},
    {.name = "another user's trash",
     .edit =
         [](RunHistoryRecord &r) {
             // ".Trash-1001" belongs to a uid other than places.uid, which is 1000.
             r.trashed[1].entry = {"/media/usb stick/.Trash-1001/info/\xfe.trashinfo",
                                   "/media/usb stick/.Trash-1001/files/\xfe"};
         },
     .fault = "a Trash entry outside a trash"},
    {.name = "a volume trash under a relative top folder",
     .edit = volumeTrashUnder("media/usb stick/"),
     .fault = "a Trash entry outside a trash"},
    {.name = "a volume trash under a top folder with a dot part",
     .edit = volumeTrashUnder("/media/./usb stick/"),
     .fault = "a Trash entry outside a trash"},
    {.name = "a volume trash under a top folder with a dot-dot part",
     .edit = volumeTrashUnder("/media/usb stick/x/../"),
     .fault = "a Trash entry outside a trash"},
    {.name = "a volume trash under a top folder with an empty part",
     .edit = volumeTrashUnder("/media//usb stick/"),
     .fault = "a Trash entry outside a trash"},
    {.name = "a Trash entry at a failed position",
     .edit = [](RunHistoryRecord &r) { r.trashed[0].position = 1; },
     .fault = "a Trash entry at no position of the run"},
    {.name = "two Trash entries for one target",
     .edit = [](RunHistoryRecord &r) { r.trashed[1].position = r.trashed[0].position; },
     .fault = "two Trash entries for one target"},
    {.name = "a Trash entry that is a source",
     .edit = sourcesInTheTrash,
     .fault = "a Trash entry at a file of the run"},
};

class HistoryRecordRefused : public testing::TestWithParam<BadRecord>
{
};

TEST_P(HistoryRecordRefused, HasItsFault)
{
    const auto &c = GetParam();
    auto record = SampleHistory(places);
    c.edit(record);
    // The strings are compared whole, so a row passes only with its own fault text.
    EXPECT_EQ(HistoryRecordFault(record, places), c.fault);
}

INSTANTIATE_TEST_SUITE_P(HistoryRecord, HistoryRecordRefused, testing::ValuesIn(badRecords),
                         CaseName<BadRecord>);

// The edits that a table row makes leave the rest sound: each row tests its own fault.
TEST(HistoryRecord, TheTableEditsAreSoundWhereTheyLeaveTheFault)
{
    auto record = SampleHistory(places);
    sourcesInTheTrash(record);
    // The first Trash entry is put back so that sources in the trash are not a fault on their own;
    // with a correctly spelled volume top added, the record must pass. This shows that each fault
    // in those rows comes from the one entry each row breaks.
    record.trashed[0].entry = SampleHistory(places).trashed[0].entry;
    volumeTrashUnder("/media/usb stick/")(record);
    EXPECT_EQ(HistoryRecordFault(record, places), "");
}

} // namespace
