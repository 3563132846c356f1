// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Journals that a person, a faulty program or a damaged disk changed: the recovery at the
// next start sets them aside whole and touches no file.
#include "MountNamespace.h"
#include "RecordText.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/run/RunSession.h"
#include "support/CaseName.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the length-prefixed form, such as "3:abc" for "abc", in which these tests find a string in
// the journal text, so that a replacement matches a whole field and not a stray substring.
std::string bytes(const std::string &text)
{
    return std::to_string(text.size()) + ":" + text;
}

// Spells an identity as its four numbers, each led by a space, so that a replacement swaps a whole
// identity in the journal text and not one matching number.
std::string identityText(const FileIdentity &id)
{
    return " " + std::to_string(id.device) + " " + std::to_string(id.inode) + " " +
           std::to_string(id.size) + " " + std::to_string(id.mtimeNs);
}

// A move of a and b into another folder whose name 1 an unrelated file bears, journalled
// and cut off before its first file operation; a user's file lies beside.
struct CutRun
{
    // Owns the temporary root that holds home, the folders and the state folder; every path below
    // lies inside it.
    TrashSandbox sandbox;
    std::string photos = sandbox.folder("photos");
    std::string other = sandbox.folder("other");
    std::string notes = sandbox.home() + "/notes.txt";
    // The recorded batch; its unrelated entry 0 is the Trash entry planned for other/1, which a's
    // new name collides with.
    RunRecord record;

    // Builds the files, records the move of a and b into other, and begins the session so that the
    // journal is written; keep() leaves it on disk after the session ends, as if the run had
    // stopped there.
    CutRun()
    {
        std::filesystem::create_directories(sandbox.home());
        WriteFile(photos + "/a", "ca");
        WriteFile(photos + "/b", "cb");
        WriteFile(other + "/1", "unrelated");
        WriteFile(notes, "the user's");
        const auto run = MakeDiskRun(photos, {"a", "b"}, other, true);
        PosixFileSystem fs;
        record = RecordBatch(run.settings, run.sources, fs);
        PosixRunSession session(fs);
        EXPECT_EQ(session.begin(record), 0);
        session.journal().keep();
    }

    std::string stateFolder() const { return sandbox.root() + "/state/quillory"; }
    // The journal's path is named by the run id, so an edit of the run id inside the text does not
    // change where recovery finds the file.
    std::string journal() const { return stateFolder() + "/run-" + record.runId + ".journal"; }
};

// A case gives either edit or replace; the test calls edit when it is set and replace otherwise.
struct BadJournal
{
    // Also serves as the test's name through CaseName.
    const char *name;
    // What the journal becomes; an empty result replaces nothing.
    std::function<std::string(const CutRun &, const std::string &text)> edit = {};
    // Or what is put in the journal's place.
    std::function<void(const CutRun &)> replace = {};
};

const BadJournal badJournals[] = {
    {.name = "a Trash info path that is a user's file",
     .edit =
         [](const CutRun &run, const std::string &text) {
             // The journal keeps two copies and recovery can finish from one intact copy, so each
             // edit changes both copies to leave no intact copy.
             return ChangeBothCopies(text, bytes(run.record.unrelated.at(0).entry.infoPath),
                                     bytes(run.notes));
         }},
    {.name = "a Trash entry beside a user's file",
     .edit =
         [](const CutRun &run, const std::string &text) {
             const auto &entry = run.record.unrelated.at(0).entry;
             // Moves both halves of the entry out of any trash: the info path becomes the user's
             // notes file and the file path a name beside it in home.
             return ChangeBothCopies(
                 ChangeBothCopies(text, bytes(entry.infoPath), bytes(run.notes)),
                 bytes(entry.filePath), bytes(run.sandbox.home() + "/x"));
         }},
    {.name = "a trash that is not at the top of a volume",
     .edit =
         [](const CutRun &run, const std::string &text) {
             const auto &entry = run.record.unrelated.at(0).entry;
             // A folder spelled like a volume trash, but placed inside home rather than at the top
             // of a volume.
             const auto trash = run.sandbox.home() + "/.Trash-" + std::to_string(::geteuid());
             return ChangeBothCopies(
                 ChangeBothCopies(text, bytes(entry.infoPath), bytes(trash + "/info/n.trashinfo")),
                 bytes(entry.filePath), bytes(trash + "/files/n"));
         }},
    {.name = "a target name that leaves the folder",
     .edit = [](const CutRun &,
                const std::string &text) { return ChangeBothCopies(text, " 1:1 ", " 2:.. "); }},
    {.name = "a target name with a slash",
     .edit = [](const CutRun &,
                const std::string &text) { return ChangeBothCopies(text, " 1:1 ", " 4:../1 "); }},
    {.name = "a changed folder line",
     .edit =
         [](const CutRun &run, const std::string &text) {
             // Only the line led by "f " changes here; the next case changes every occurrence of
             // the destination.
             return ChangeBothCopies(text, "f " + bytes(run.other + "/"),
                                     "f " + bytes(run.sandbox.home() + "/"));
         }},
    {.name = "a changed destination",
     .edit =
         [](const CutRun &run, const std::string &text) {
             return ChangeBothCopies(text, bytes(run.other + "/"), bytes(run.sandbox.home() + "/"));
         }},
    {.name = "a source identity taken from the unrelated file",
     .edit =
         [](const CutRun &run, const std::string &text) {
             // Swaps the first source's recorded identity for that of other/1, so the journal
             // claims the unrelated file as a source.
             return ChangeBothCopies(text, identityText(run.record.sourceIds.at(0)),
                                     identityText(run.record.unrelated.at(0).identity));
         }},
    {.name = "a run id that leaves the folder",
     .edit =
         [](const CutRun &run, const std::string &text) {
             // The replacement keeps the 15 that its own length needs: "x/../../../v/s9" has 15
             // bytes.
             return ChangeBothCopies(text, "i " + bytes(run.record.runId), "i 15:x/../../../v/s9");
         }},
    {.name = "a guard outside the groups",
     .edit =
         [](const CutRun &, const std::string &text) {
             // Only the last number of the first step line changes, to 5, which names no group.
             return ChangeBothCopies(text, "s 0 1 -1\n", "s 0 1 5\n");
         }},
    {.name = "a step on no position",
     .edit =
         [](const CutRun &, const std::string &text) {
             // Keeps -1 in the last field but changes the first two numbers to 2 and 0, the pair
             // this case names a step on no position.
             return ChangeBothCopies(text, "s 0 1 -1\n", "s 2 0 -1\n");
         }},
    {.name = "both copies cut short",
     .edit = [](const CutRun &,
                const std::string &text) { return text.substr(0, text.size() / 3); }},
    {.name = "a FIFO", .replace = [](const CutRun &run) { ::mkfifo(run.journal().c_str(), 0600); }},
    {.name = "a folder",
     .replace = [](const CutRun &run) { std::filesystem::create_directory(run.journal()); }},
    {.name = "a link to a user's file",
     .replace =
         [](const CutRun &run) { std::filesystem::create_symlink(run.notes, run.journal()); }},
};

class JournalRefusalTest : public testing::TestWithParam<BadJournal>
{
};

TEST_P(JournalRefusalTest, IsSetAsideAndNothingIsTouched)
{
    const auto &c = GetParam();
    CutRun run;
    const auto text = ReadFile(run.journal());
    // The journal is removed first so that replace can put a FIFO, a folder or a link at its path,
    // and so that edit writes a fresh file.
    std::filesystem::remove(run.journal());
    if (c.edit) {
        const auto changed = c.edit(run, text);
        // An edit whose pattern did not match would leave the journal intact and test nothing, so
        // an unchanged text stops the case.
        ASSERT_NE(changed, text);
        WriteFile(run.journal(), changed);
    } else {
        c.replace(run);
    }
    // Taken after the tampering, so that the comparison below sees only what recovery did.
    const auto before = TreeOf(run.sandbox.root());
    // Zero runs finished: a refused journal is not counted.
    EXPECT_EQ(RecoverCutOffRuns(), 0);
    auto after = TreeOf(run.sandbox.root());
    // TreeOf keys are paths relative to the sandbox root.
    const auto refused = "state/quillory/run-" + run.record.runId + ".journal.refused";
    const auto journal = "state/quillory/run-" + run.record.runId + ".journal";
    EXPECT_TRUE(after.count(refused)) << "not set aside";
    EXPECT_FALSE(after.count(journal));
    after.erase(refused);
    auto expected = before;
    expected.erase(journal);
    // Apart from the journal now sitting under its new name, the tree must match the snapshot
    // exactly.
    EXPECT_EQ(after, expected);
    // In the link case this reads the file the journal pointed at, so it also checks that recovery
    // wrote nothing through the link.
    EXPECT_EQ(ReadFile(run.notes), "the user's");
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalRefusalTest, testing::ValuesIn(badJournals),
                         CaseName<BadJournal>);

// A move onto a volume of its own over an unrelated file, journalled and cut off before its
// first file operation: the file's Trash entry lies in the volume's trash, whose top folder
// the journal then spells otherwise. Each spelling names that very folder, yet only a plain
// absolute one is taken.
struct TopFolderSpelling
{
    const char *name;
    // Given the sandbox root and the volume folder, returns the volume's top folder spelled with a
    // trailing slash.
    std::string (*spell)(const std::string &root, const std::string &volume);
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const TopFolderSpelling &c, std::ostream *os)
{
    *os << c.name;
}

const TopFolderSpelling topFolderSpellings[] = {
    {.name = "relative",
     .spell =
         [](const std::string &, const std::string &volume) {
             // Relative to the process's current folder, so this spelling resolves to the volume
             // only from there.
             return std::filesystem::relative(volume).string() + "/";
         }},
    {.name = "with a dot part",
     .spell = [](const std::string &root, const std::string &) { return root + "/./volume/"; }},
    {.name = "with a dot-dot part",
     .spell = [](const std::string &root,
                 const std::string &) { return root + "/photos/../volume/"; }},
    {.name = "with an empty part",
     .spell = [](const std::string &root, const std::string &) { return root + "//volume/"; }},
};

class VolumeTrashRefusalTest : public testing::TestWithParam<TopFolderSpelling>
{
};

TEST_P(VolumeTrashRefusalTest, IsSetAsideAndNothingIsTouched)
{
    // The tmpfs mount stays inside a forked child's own namespace and vanishes with it.
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        const auto photos = sandbox.folder("photos");
        const auto volume = sandbox.folder("volume");
        // Mounting needs privileges the run may lack; then the case is skipped with the reason.
        if (const auto why = MountTmpfs(volume, "1m"); !why.empty())
            GTEST_SKIP() << why;
        // Unmounts before the sandbox, which was declared earlier, removes the folder.
        const ScopedUnmount unmount(volume);
        WriteFile(photos + "/a", "ca");
        WriteFile(volume + "/1", "unrelated");
        const auto run = MakeDiskRun(photos, {"a"}, volume, true);
        PosixFileSystem fs;
        auto record = RecordBatch(run.settings, run.sources, fs);
        {
            PosixRunSession session(fs);
            ASSERT_EQ(session.begin(record), 0);
            session.journal().keep();
        }
        const auto trash = "/.Trash-" + std::to_string(::geteuid()) + "/";
        ASSERT_EQ(record.unrelated.size(), 1u);
        const auto entry = record.unrelated[0].entry;
        // Checks that the unrelated file's entry lies in the volume's own trash, so the respelling
        // below targets that trash.
        ASSERT_TRUE(entry.filePath.starts_with(volume + trash));
        const auto top = GetParam().spell(sandbox.root(), volume);
        const auto journal = sandbox.root() + "/state/quillory/run-" + record.runId + ".journal";
        const auto respelled = [&](const std::string &path) {
            // Keeps the part after the volume folder and its slash and puts the spelling in front:
            // with volume "/r/volume" and euid 1000, "/r/volume/.Trash-1000/files/1" under the
            // empty-part spelling becomes "/r//volume/.Trash-1000/files/1".
            return bytes(top + path.substr(volume.size() + 1));
        };
        const auto text = ReadFile(journal);
        const auto changed = ChangeBothCopies(
            ChangeBothCopies(text, bytes(entry.infoPath), respelled(entry.infoPath)),
            bytes(entry.filePath), respelled(entry.filePath));
        ASSERT_FALSE(changed.empty());
        WriteFile(journal, changed);
        const auto before = TreeOf(sandbox.root());
        EXPECT_EQ(RecoverCutOffRuns(), 0);
        auto after = TreeOf(sandbox.root());
        const auto refused = "state/quillory/run-" + record.runId + ".journal.refused";
        // The set-aside file must hold exactly the changed text, not a repaired or partial one.
        EXPECT_EQ(after[refused], changed) << "not set aside";
        after.erase(refused);
        auto expected = before;
        expected.erase("state/quillory/run-" + record.runId + ".journal");
        EXPECT_EQ(after, expected);
    });
}

INSTANTIATE_TEST_SUITE_P(TopFolders, VolumeTrashRefusalTest, testing::ValuesIn(topFolderSpellings),
                         CaseName<TopFolderSpelling>);

// One changed byte leaves the other copy, and the run is finished from it.
TEST(JournalRefusal, ADamagedCopyLeavesTheOtherToFinishTheRun)
{
    CutRun run;
    auto text = ReadFile(run.journal());
    // Flips one bit of the byte a quarter of the way in, which damages only one of the two copies.
    text[text.size() / 4] ^= 0x10;
    WriteFile(run.journal(), text);
    // One run finished from the intact copy.
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    // a and b arrive as 1 and 2; the unrelated 1 is gone from the folder, which leaves these two
    // files alone.
    EXPECT_EQ(FilesIn(run.other), (Files{{"1", "ca"}, {"2", "cb"}}));
    EXPECT_EQ(FilesIn(run.photos), Files{});
    // Only the finished run's record for an undo stays.
    auto state = FilesIn(run.stateFolder());
    // Drops the history files; everything else, the journal included, must be gone.
    std::erase_if(state, [](const auto &entry) { return entry.first.starts_with("history"); });
    EXPECT_EQ(state, Files{});
}

} // namespace
