// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderReader.h"

#include "controls/EInOutError.h"
#include "controls/FolderPath.h"
#include "controls/NameCollation.h"
#include "controls/NameOrder.h"
#include "support/CaseName.h"
#include "support/ExpectIoError.h"
#include "support/TempFolder.h"
#include "support/UnprivilegedChild.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

namespace {

// Leaves a Unix socket entry at path, since the bound name stays in the folder after the
// descriptor closes. The path is cut so that the zeroed last byte of sun_path ends it.
void makeSocket(const std::string &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);
}

class FolderReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One entry of each kind, all but the folders named *.txt so the mask never keeps them
        // out. Only regular files and links to them count as files, and hidden names are not
        // listed.
        folder.write("b.txt");
        folder.write("A.TXT");
        folder.write(".hidden.txt");
        folder.folder("sub");
        folder.folder(".hiddensub");
        folder.fifo("pipe.txt");
        makeSocket(folder / "socket.txt");
        // Making a device node needs privilege; its result goes unchecked, so the expectations
        // hold with or without it.
        mknod((folder / "null.txt").c_str(), S_IFCHR | 0644, makedev(1, 3)); // where allowed
        folder.link("b.txt", "link.txt");
        folder.link("sub", "linksub");
        folder.link("missing.txt", "dangling.txt");
        folder.link("pipe.txt", "pipelink.txt");
        // A link to itself cannot be resolved; it is left out rather than failing the read.
        folder.link("loop.txt", "loop.txt");
    }

    TempFolder folder;
    // This order puts A.TXT before b.txt whatever their case.
    NameOrder collation{QLocale("en_US")};
};

TEST_F(FolderReaderTest, ListsFilesAndLinksToFilesOnly)
{
    EXPECT_EQ(FolderReader().readFiles(folder.path(), "*.*", collation),
              (std::vector<std::string>{"A.TXT", "b.txt", "link.txt"}));
}

TEST_F(FolderReaderTest, ListsFoldersAndLinksToFoldersOnly)
{
    // .hiddensub is left out, and linksub sorts before sub.
    EXPECT_EQ(FolderReader().readFolders(folder.path(), collation),
              (std::vector<std::string>{"linksub", "sub"}));
}

// Some file systems give no entry type; each such entry is then looked up.
TEST_F(FolderReaderTest, ClassifiesEntriesOfUnknownTypeByLookingThemUp)
{
    // The reader takes its opendir and readdir. This readdir blanks d_type, so every entry must be
    // looked up, and the lists come out as they do when types are given.
    const FolderReader reader(::opendir, [](DIR *dir) {
        dirent *entry = ::readdir(dir);
        if (entry)
            entry->d_type = DT_UNKNOWN;
        return entry;
    });
    EXPECT_EQ(reader.readFiles(folder.path(), "*.*", collation),
              (std::vector<std::string>{"A.TXT", "b.txt", "link.txt"}));
    EXPECT_EQ(reader.readFolders(folder.path(), collation),
              (std::vector<std::string>{"linksub", "sub"}));
}

struct AppliesTheMaskPieceByPieceCase
{
    const char *name;
    QString mask;
    std::vector<std::string> expected;
};

// Each piece of a ;-separated mask is applied over the folder, so b.txt, matched by both pieces,
// appears twice. The whole result is sorted, and an empty mask lists nothing.
const AppliesTheMaskPieceByPieceCase AppliesTheMaskPieceByPieceCases[] = {
    {.name = "one piece", .mask = "b*", .expected = {"b.txt"}},
    {.name = "two pieces both matching list twice",
     .mask = "*.txt;b*",
     .expected = {"A.TXT", "b.txt", "b.txt", "link.txt"}},
    {.name = "nothing matches", .mask = "*.doc", .expected = {}},
    {.name = "empty mask", .mask = "", .expected = {}},
};

class AppliesTheMaskPieceByPiece
    : public FolderReaderTest,
      public ::testing::WithParamInterface<AppliesTheMaskPieceByPieceCase>
{
};

TEST_P(AppliesTheMaskPieceByPiece, Case)
{
    const AppliesTheMaskPieceByPieceCase &c = GetParam();
    EXPECT_EQ(FolderReader().readFiles(folder.path(), c.mask, collation), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FolderReaderTest, AppliesTheMaskPieceByPiece,
                         ::testing::ValuesIn(AppliesTheMaskPieceByPieceCases),
                         CaseName<AppliesTheMaskPieceByPieceCase>);

TEST(FolderReader, KeepsNamesThatAreNotUtf8SoTheirPathLeadsBack)
{
    TempFolder folder;
    folder.write("caf\xe9.txt", "latin-1 name");
    NameOrder order;
    const auto listed = FolderReader().readFiles(folder.path(), "*.txt", order);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "caf\xe9.txt");
    // \xe9 is not valid UTF-8. The listing keeps the raw bytes so joinPath still opens the file,
    // while decodedName shows the byte as the replacement character U+FFFD.
    EXPECT_EQ(decodedName(listed[0]), QString::fromUtf8("caf\xef\xbf\xbd.txt"));
    std::string content;
    // >> stops at the space, so only latin-1 is read.
    std::ifstream(joinPath(folder.path(), listed[0])) >> content;
    EXPECT_EQ(content, "latin-1");
}

TEST(FolderReader, FailsWithTheMessageOfTheSystemError)
{
    TempFolder folder;
    const std::string file = folder.write("plain.txt");
    struct Case
    {
        const char *name;
        std::string path;
        int injectedErrno; // 0: the real opendir
        const char *expected;
    };
    // The first three cases get their errors from the real opendir; the rest inject an errno. The
    // message for EIO carries its number.
    const Case cases[] = {
        {"removed folder", folder / "gone", 0, "File not found"},
        {"path through a file", file + "/sub", 0, "Invalid filename"},
        {"a file, not a folder", file, 0, "Invalid filename"},
        {"access denied to a folder that cannot be entered", folder / "locked", EACCES,
         "File access denied"},
        {"too many open files", folder.path(), EMFILE, "Too many open files"},
        {"drive not ready", folder.path(), EIO, "I/O error 5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FolderReader reader;
        if (c.injectedErrno) {
            // Fails as opendir does, returning null with errno set.
            reader = FolderReader([&c](const char *) -> DIR * {
                errno = c.injectedErrno;
                return nullptr;
            });
        }
        NameOrder order;
        // Reading and checking report each error with the same message.
        EXPECT_IO_ERROR(reader.readFiles(c.path, "*.*", order), c.expected);
        EXPECT_IO_ERROR(reader.checkFolder(c.path), c.expected);
    }
}

// A folder that may be entered but not listed is no error: its search finds nothing.
TEST(FolderReader, AFolderThatCanBeEnteredButNotListedHoldsNothing)
{
    TempFolder folder;
    folder.write("inside.txt");
    folder.folder("sub");
    // Both permission errno values are tried; on a folder that exists, either one reads as an
    // empty folder and checkFolder passes.
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(error);
        const FolderReader reader([error](const char *) -> DIR * {
            errno = error;
            return nullptr;
        });
        NameOrder order;
        EXPECT_TRUE(reader.entries(folder.path()).empty());
        EXPECT_TRUE(reader.readFiles(folder.path(), "*.*", order).empty());
        EXPECT_TRUE(reader.readFolders(folder.path(), order).empty());
        EXPECT_NO_THROW(reader.checkFolder(folder.path()));
    }
}

// Mode 0311 lets others enter a folder but not list it; a folder of mode 0000 cannot be
// entered at all. Checked as an unprivileged user, for whom the bits apply.
TEST(FolderReader, RealPermissionBitsDecideBetweenAnEmptyFolderAndAnError)
{
    TempFolder folder;
    const std::string unlisted = folder.folder("unlisted");
    const std::string locked = folder.folder("locked");
    folder.write("unlisted/inside.txt");
    // 0711 on the parent lets the unprivileged user pass through to the two subfolders.
    ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(unlisted.c_str(), 0311), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);

    const int result = unprivileged::run([&] {
        const FolderReader reader;
        if (!reader.entries(unlisted).empty())
            return 1;
        // checkFolder must not throw on the unlisted folder; an error escaping here ends the run
        // with 126.
        reader.checkFolder(unlisted);
        try {
            reader.entries(locked);
            return 2;
        } catch (const EInOutError &error) {
            return error.errorCode() == EACCES ? 0 : 3;
        }
    });
    // Modes are restored so the temporary folder can be removed.
    chmod(unlisted.c_str(), 0755);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(result, 0) << "1: the unlisted folder listed something, 2: the locked one "
                            "opened, 3: another error, 126: an error escaped";
}

TEST(FolderReader, AnErrorPartWayThroughTheFolderFailsTheWholeRead)
{
    TempFolder folder;
    for (int i = 0; i < 10; ++i)
        folder.write("f" + std::to_string(i));
    int calls = 0;
    std::size_t keptBeforeError = 0;
    // Passes the first six calls through, then fails as readdir does, with null and errno set.
    // With ten files plus . and .., that comes before the end of the folder.
    const FolderReader reader(::opendir, [&calls](DIR *dir) -> dirent * {
        if (++calls <= 6)
            return ::readdir(dir);
        errno = EIO;
        return nullptr;
    });
    // The callback is told how many entries were kept. A positive count shows the error came after
    // real progress, yet the read as a whole still throws.
    EXPECT_IO_ERROR(
        reader.entries(folder.path(), [&](std::size_t kept) { keptBeforeError = kept; }),
        "I/O error 5");
    EXPECT_GT(keptBeforeError, 0u);
}

TEST(FolderReader, SelectFilesSortsWhatMatches)
{
    std::vector<FolderEntry> entries{{"img2.jpg", EntryKind::File},
                                     {"img10.jpg", EntryKind::File},
                                     {"img3.jpg", EntryKind::Folder},
                                     {"IMG1.JPG", EntryKind::File}};
    NameOrder order(QLocale("ru_RU"));
    // img3.jpg is a folder and is dropped, and the mask matches IMG1.JPG whatever its case. img10
    // sorts before img2, so numbers are compared as characters.
    EXPECT_EQ(FolderReader::selectFiles(entries, "*.jpg", order),
              (std::vector<std::string>{"IMG1.JPG", "img10.jpg", "img2.jpg"}));
}

} // namespace
