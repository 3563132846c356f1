// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TDirectoryListBox.h"

#include "controls/FolderPath.h"
#include "controls/TFileListBox.h"
#include "support/BoxAnswerer.h"
#include "support/ExpectIoError.h"
#include "support/TempFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Collects each row's text in order, so a test can compare the whole list, parent chain and
// subfolders together, in one check.
std::vector<QString> entriesOf(const TDirectoryListBox &list)
{
    std::vector<QString> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text());
    return texts;
}

// Fixture that builds a temporary tree with visible folders b, A and c (holding deep), a hidden
// .hidden, a file at the top and one inside b, and a link to b; the directory list is pointed at
// it and coupled to a file list.
class TDirectoryListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"b", "A", "c/deep", ".hidden"})
            folder.folder(name);
        folder.write("file.txt");
        folder.write("b/in-b.txt");
        // The link is expected among the subfolders, after c.
        folder.link("b", "link");
        dirList.setDirectory(folder.path());
        // ensureRead makes the coupled file list read now, so spies created later count only reads
        // caused by moves.
        dirList.setFileList(&fileList);
        fileList.ensureRead();
        dirList.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dirList));
    }

    // Gives -1 when no row has exactly that text.
    int rowOf(const QString &text) const
    {
        const auto found = dirList.findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : dirList.row(found.first());
    }
    // Double-clicks the row's centre on the viewport, the widget that receives the list's mouse
    // events.
    void doubleClick(int row)
    {
        const QRect rect = dirList.visualItemRect(dirList.item(row));
        QTest::mouseDClick(dirList.viewport(), Qt::LeftButton, {}, rect.center());
    }

    TempFolder folder;
    TDirectoryListBox dirList;
    TFileListBox fileList;
    // Rows from the root down to the temporary folder: rows 0 to depth-1 are that chain, the
    // current folder being depth-1 and its parent depth-2, and subfolders follow. It is declared
    // after folder, so folder already exists when this is computed.
    int depth = int(folderChain(folder.path()).size());
};

TEST(TDirectoryListBox, StartsInTheWorkingFolder)
{
    TDirectoryListBox list;
    // A list given no directory starts in std::filesystem::current_path.
    EXPECT_EQ(list.Directory(), std::filesystem::current_path().string());
}

TEST_F(TDirectoryListBoxTest, ShowsRootChainThenSortedVisibleSubfolders)
{
    // Expected: "/", each chain step's name except the root, then A, b, c and link in that order,
    // with .hidden left out.
    std::vector<QString> expected{"/"};
    for (const auto &step : folderChain(folder.path()))
        if (step.path != "/")
            expected.push_back(QString::fromStdString(step.name));
    for (const char *sub : {"A", "b", "c", "link"})
        expected.push_back(sub);
    EXPECT_EQ(entriesOf(dirList), expected);
    EXPECT_EQ(dirList.currentRow(), depth - 1);
    EXPECT_EQ(dirList.entryPath(0), "/");
    EXPECT_EQ(dirList.entryPath(depth - 2), normalFolder(folder.path() + "/.."));
    EXPECT_EQ(dirList.entryPath(rowOf("b")), folder / "b");
}

TEST_F(TDirectoryListBoxTest, KeepsTheCurrentFolderInView)
{
    // An 84-pixel list seven levels deeper puts the current row past the first view; the wait
    // polls until scrolling brings its centre in.
    dirList.resize(148, 84);
    dirList.setDirectory(folder.folder("d1/d2/d3/d4/d5/d6/d7"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return dirList.viewport()->rect().contains(
            dirList.visualItemRect(dirList.currentItem()).center());
    }));
}

TEST_F(TDirectoryListBoxTest, DoubleClickOpensASubfolderAndReadsTheFileList)
{
    // One spy per list: a double-click should give exactly one move and one file-list read.
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    doubleClick(rowOf("b"));
    EXPECT_EQ(dirList.Directory(), folder / "b");
    EXPECT_EQ(fileList.Directory(), folder / "b");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(fileList.count(), 1);
    EXPECT_EQ(dirList.currentItem()->text(), "b");
    // b has no subfolders, so the list is the chain down to b: depth+1 rows.
    EXPECT_EQ(dirList.count(), depth + 1);
}

TEST_F(TDirectoryListBoxTest, ASingleClickOnlySelects)
{
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    const int row = rowOf("c");
    // A single click changes the current row without entering it or emitting changed.
    QTest::mouseClick(dirList.viewport(), Qt::LeftButton, {},
                      dirList.visualItemRect(dirList.item(row)).center());
    EXPECT_EQ(dirList.currentRow(), row);
    EXPECT_EQ(dirList.Directory(), folder.path());
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(TDirectoryListBoxTest, EnterOpensTheSelectedEntry)
{
    // Row depth-2 is the parent; Return opens it and the file list follows. Row 0 is the root,
    // opened with the keypad Enter, after which the count is the root row plus the root's
    // subfolders as a FolderReader reads them.
    dirList.setCurrentRow(depth - 2);
    QTest::keyClick(&dirList, Qt::Key_Return);
    EXPECT_EQ(dirList.Directory(), normalFolder(folder.path() + "/.."));
    EXPECT_EQ(fileList.Directory(), dirList.Directory());

    dirList.setCurrentRow(0);
    QTest::keyClick(&dirList, Qt::Key_Enter);
    EXPECT_EQ(dirList.Directory(), "/");
    NameOrder order;
    EXPECT_EQ(dirList.count(), 1 + int(FolderReader().readFolders("/", order).size()));
}

TEST_F(TDirectoryListBoxTest, TheCurrentFolderOrAnEqualPathChangesNothing)
{
    // Re-opening the current row, a trailing slash, a path through b/.. and an empty string each
    // leave the list as it is.
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    const QListWidgetItem *first = dirList.item(0);
    doubleClick(depth - 1);
    dirList.setDirectory(folder.path() + "/");
    dirList.setDirectory(folder.path() + "/b/..");
    dirList.setDirectory("");
    // Same item pointer: the rows were not recreated.
    EXPECT_EQ(dirList.item(0), first); // not rebuilt
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(read.count(), 0);
}

TEST_F(TDirectoryListBoxTest, TheFileListIsReadOnlyWhenItsFolderChanges)
{
    // The file list is already in c, so the move emits changed once and the file list does not
    // read again.
    fileList.setDirectory(folder / "c");
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    dirList.setDirectory(folder / "c");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(read.count(), 0);
}

// On a volume that tells letter case apart these are two folders with different files.
TEST_F(TDirectoryListBoxTest, FoldersThatDifferOnlyInCaseAreDifferentFolders)
{
    // Photos holds one file and photos two; moving between them must read again and list only the
    // lower-case folder's two files.
    folder.write("Photos/upper.jpg");
    folder.write("photos/lower.jpg");
    folder.write("photos/lower2.jpg");
    dirList.setDirectory(folder / "Photos");
    QSignalSpy read(&fileList, &TFileListBox::changed);
    dirList.setDirectory(folder / "photos");
    EXPECT_EQ(dirList.Directory(), folder / "photos");
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(fileList.fullPaths(), (std::vector<std::string>{folder / "photos/lower.jpg",
                                                              folder / "photos/lower2.jpg"}));
}

TEST_F(TDirectoryListBoxTest, AFolderThatCannotBeEnteredChangesNothing)
{
    // Removed after the list was built, so the row remains while entering it fails with ENOENT.
    std::filesystem::remove(folder / "A");
    // The same stale row is opened by double-click and by Return; each pass repeats every check.
    struct Case
    {
        const char *name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"double-click", [&] { doubleClick(rowOf("A")); }},
        {"Enter",
         [&] {
             dirList.setCurrentRow(rowOf("A"));
             QTest::keyClick(&dirList, Qt::Key_Return);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
        QSignalSpy read(&fileList, &TFileListBox::changed);
        // Snapshot to show the rows are untouched afterwards.
        const std::vector<QString> before = entriesOf(dirList);
        {
            // The error is shown in the error box and goes no further.
            BoxAnswerer closer;
            // BoxAnswerer lives in this inner block only, so the checks after it run once the box
            // is over.
            c.open();
            ASSERT_EQ(closer.boxes().size(), 1u);
            EXPECT_EQ(closer.boxes().front().text, QStringLiteral("File not found."));
        }
        EXPECT_EQ(dirList.Directory(), folder.path());
        EXPECT_EQ(fileList.Directory(), folder.path());
        EXPECT_EQ(entriesOf(dirList), before);
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(read.count(), 0);
    }
}

// The file list reads the folder at the moment this list has enumerated it: that one
// enumeration serves both, and the file list only enters the folder.
TEST_F(TDirectoryListBoxTest, AMoveEnumeratesTheFolderOnceForBothLists)
{
    int folderListReads = 0, fileListReads = 0;
    // Builds a FolderReader that opens with ::opendir and counts each readdir call into calls,
    // captured by reference; both counters are locals of the test and outlive the readers.
    const auto counting = [](int &calls) {
        return FolderReader(::opendir, [&calls](DIR *dir) {
            ++calls;
            return ::readdir(dir);
        });
    };
    dirList.setFolderReader(counting(folderListReads));
    fileList.setFolderReader(counting(fileListReads));
    QSignalSpy read(&fileList, &TFileListBox::changed);
    doubleClick(rowOf("b"));
    EXPECT_GT(folderListReads, 0);
    // The file list did no readdir yet lists in-b.txt, so it used the directory list's
    // enumeration.
    EXPECT_EQ(fileListReads, 0);
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(fileList.fullPaths(), std::vector<std::string>{folder / "b/in-b.txt"});
}

// The file list reads the folder after this list has: it can still fail then.
TEST_F(TDirectoryListBoxTest, AFileListThatCannotFollowMovesTheFolderListBack)
{
    // Every opendir by the file list fails with EIO, while the directory list reads normally, so
    // the failure comes after the directory list has already enumerated b.
    fileList.setFolderReader(FolderReader([](const char *) -> DIR * {
        errno = EIO;
        return nullptr;
    }));
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    const std::vector<QString> before = entriesOf(dirList);
    // The I/O error reaches the caller as "I/O error 5" (EIO on Linux has no text of its own); the
    // checks after it show both lists back where they were, rows and current row included, with no
    // signals.
    EXPECT_IO_ERROR(dirList.setDirectory(folder / "b"), "I/O error 5");
    EXPECT_EQ(dirList.Directory(), folder.path());
    EXPECT_EQ(fileList.Directory(), folder.path());
    EXPECT_EQ(entriesOf(dirList), before);
    EXPECT_EQ(dirList.currentRow(), depth - 1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(read.count(), 0);
}

// A folder that can be entered but not listed (mode 0311) opens, empty: no subfolders, no files.
TEST_F(TDirectoryListBoxTest, AFolderThatCanBeEnteredButNotListedOpensEmpty)
{
    const std::string unlisted = folder / "b";
    // Denies listing b alone with EACCES and opens every other path with the real opendir.
    const auto listingDenied = [unlisted](const char *path) -> DIR * {
        if (path == unlisted) {
            errno = EACCES;
            return nullptr;
        }
        return ::opendir(path);
    };
    dirList.setFolderReader(FolderReader(listingDenied));
    fileList.setFolderReader(FolderReader(listingDenied));
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    {
        BoxAnswerer closer;
        doubleClick(rowOf("b"));
        // No box: a folder that cannot be listed is entered rather than reported.
        EXPECT_TRUE(closer.boxes().empty());
    }
    EXPECT_EQ(dirList.Directory(), unlisted);
    EXPECT_EQ(dirList.count(), depth + 1) << "the chain down to it, no subfolders";
    EXPECT_EQ(fileList.Directory(), unlisted);
    EXPECT_EQ(fileList.count(), 0);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(read.count(), 1);
}

TEST_F(TDirectoryListBoxTest, ASubfolderNameThatIsNotUtf8Opens)
{
    // The name ends in a byte that is not valid UTF-8; moving to b and back rebuilds the list so
    // the new folder shows, with the replacement character in its row text, while openEntry enters
    // it by the original bytes.
    folder.folder("caf\xe9");
    dirList.setDirectory(folder / "b");
    dirList.setDirectory(folder.path());
    const int row = rowOf(QString::fromUtf8("caf\xef\xbf\xbd"));
    ASSERT_GE(row, 0);
    dirList.openEntry(row);
    EXPECT_EQ(dirList.Directory(), folder / "caf\xe9");
}

} // namespace

namespace {

// Rows of 16 pixels, five of them whole in the list's 84 pixels, like the platform's list
// with ItemHeight 16 and IntegralHeight.
TEST_F(TDirectoryListBoxTest, ShowsWholeRowsOfSixteenPixels)
{
    dirList.resize(148, 84);
    // Checked both at the fixture's folder and seven levels deeper, where the list must scroll.
    for (const std::string &deep : {folder.path(), folder.folder("d1/d2/d3/d4/d5/d6/d7")}) {
        SCOPED_TRACE(deep);
        dirList.setDirectory(deep);
        // Waits until the whole current row, not just its centre, is in view.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return dirList.viewport()->rect().contains(
                dirList.visualItemRect(dirList.currentItem()));
        }));
        // An 84-pixel list with an 80-pixel viewport holds exactly five 16-pixel rows.
        EXPECT_EQ(dirList.viewport()->height(), 5 * 16);
        for (int row = 0; row < dirList.count(); ++row) {
            const QRect rect = dirList.visualItemRect(dirList.item(row));
            EXPECT_EQ(rect.height(), 16);
            // A top that is a multiple of 16 means no row is scrolled partly out of view.
            EXPECT_EQ(rect.top() % 16, 0) << "row " << row << " is cut";
        }
        EXPECT_LE(dirList.iconSize().height(), 16);
    }
}

} // namespace

// Two panes starting in the working folder at the same moment read one enumeration of it:
// both folder lists and both file lists show that listing, not the folder as it is now, and
// the first file list to read it leaves it whole for the second. Once the event loop has run,
// a read enumerates the folder again.
TEST(TDirectoryListBox, PanesBuiltFromOneListingShowItAndLaterReadsEnumerateAfresh)
{
    TempFolder folder;
    folder.write("on-disk.txt");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder is switched so new lists start in the temporary folder; the given listing
    // differs from the disk, which holds only on-disk.txt.
    std::filesystem::current_path(folder.path());
    auto listing = std::make_shared<std::vector<FolderEntry>>(
        std::vector<FolderEntry>{{"listed.txt", EntryKind::File},
                                 {"another.jpg", EntryKind::File},
                                 {"sub", EntryKind::Folder}});
    TDirectoryListBox folders1(listing), folders2(listing);
    // Dropping the test's pointer leaves the two lists as the listing's only holders.
    listing.reset();
    TFileListBox files1, files2;
    folders1.setFileList(&files1);
    folders2.setFileList(&files2);
    files1.ensureRead();
    files2.ensureRead();
    // Restored after both file lists have read, so the rest of the test does not depend on the
    // working folder.
    std::filesystem::current_path(previous);

    const QString listed = QStringLiteral("listed.txt"), another = QStringLiteral("another.jpg");
    // Each file list shows the listing's two files, another.jpg before listed.txt, and not
    // on-disk.txt.
    for (const TFileListBox *files : {&files1, &files2}) {
        EXPECT_EQ(files->count(), 2);
        EXPECT_EQ(files->itemText(0), another);
        EXPECT_EQ(files->itemText(1), listed);
    }
    for (const TDirectoryListBox *folders : {&folders1, &folders2}) {
        EXPECT_EQ(folders->Directory(), folder.path());
        EXPECT_EQ(entriesOf(*folders).back(), QStringLiteral("sub"));
    }

    // After the event loop runs, setMask makes each file list read the disk afresh, so only
    // on-disk.txt matches *.txt.
    QCoreApplication::processEvents();
    for (TFileListBox *files : {&files1, &files2}) {
        files->setMask(QStringLiteral("*.txt"));
        ASSERT_EQ(files->count(), 1);
        EXPECT_EQ(files->itemText(0), QStringLiteral("on-disk.txt"));
    }
}

namespace {

// Pixels of the current row's top and bottom edges in the colour given.
int edgePixels(const QImage &image, const QRect &row, const QColor &colour)
{
    int found = 0;
    // Checks the top and bottom pixel of each column, so a row 140 pixels wide has 280 edge
    // pixels.
    for (int x = row.left(); x <= row.right(); ++x) {
        for (int y : {row.top(), row.bottom()})
            found += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return found;
}

} // namespace

// The current row shows the focus as the classic dotted rectangle in its text colour, clear
// against the selection, and only while the list has the focus.
TEST_F(TDirectoryListBoxTest, TheCurrentRowShowsADottedFocusRectangleOnlyWithTheFocus)
{
    dirList.resize(148, 84);
    dirList.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dirList));
    // The entry is drawn, selection and all, indented by its depth.
    const QRect row =
        dirList.visualItemRect(dirList.currentItem()).adjusted(8 * (depth - 1), 0, 0, 0);
    ASSERT_TRUE(row.isValid());
    // Active group, since the window was made active above.
    const QColor text = dirList.palette().color(QPalette::Active, QPalette::HighlightedText);

    dirList.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dirList.hasFocus(); }));
    const QImage focused = dirList.viewport()->grab().toImage();
    // Every other pixel along both edges: half of them.
    EXPECT_GE(edgePixels(focused, row, text), row.width() - 2);
    // A dotted line lights every other pixel, about half of 2 × width: for a 140-pixel row,
    // between 138 and 142.
    EXPECT_LE(edgePixels(focused, row, text), row.width() + 2);

    dirList.clearFocus();
    ASSERT_FALSE(dirList.hasFocus());
    const QImage unfocused = dirList.viewport()->grab().toImage();
    // Without the focus no edge pixel has the text colour.
    EXPECT_EQ(edgePixels(unfocused, row, text), 0);
}

TEST_F(TDirectoryListBoxTest, ShowsControlCharactersOfAFolderNameAsSymbols)
{
    // The row shows the newline as U+2424 while Directory keeps the real newline.
    folder.folder("x\ny");
    dirList.setDirectory(folder.path() + "/x\ny");
    const QString shown = dirList.currentItem()->text();
    EXPECT_EQ(shown, QStringLiteral("x\u2424y"));
    EXPECT_EQ(dirList.Directory(), folder.path() + "/x\ny");
}
