// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TFileListBox.h"

#include "controls/NameOrder.h"
#include "controls/TDirectoryListBox.h"
#include "support/BoxAnswerer.h"
#include "support/CaseName.h"
#include "support/ExpectIoError.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

std::vector<QString> textsOf(const TFileListBox &list)
{
    // Collects each row's shown text in row order, for comparing with an expected vector.
    std::vector<QString> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.itemText(i));
    return texts;
}

void clickRow(TFileListBox &list, int row)
{
    // Clicks the centre of the row's rectangle on the viewport, which takes the mouse events of an
    // item view. The row must be in view for the click to land on it.
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

// A FolderReader whose open step sets errno to the given code and returns null. Any open error can
// be made this way without changing file permissions.
FolderReader failingReader(int error)
{
    return FolderReader([error](const char *) -> DIR * {
        errno = error;
        return nullptr;
    });
}

class TFileListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names test the sort. C.TXT differs only in case, and img10 and img2 differ in
        // digits.
        for (const char *name : {"b.txt", "a.txt", "C.TXT", "img2.jpg", "img10.jpg"})
            folder.write(name);
        list.setDirectory(folder.path());
        // Showing does the first read, so every test starts with the five rows listed.
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    TempFolder folder;
    TFileListBox list;
};

TEST(TFileListBox, StartsInTheWorkingFolderAndReadsWhenFirstShown)
{
    TempFolder folder;
    folder.write("one.txt");
    TFileListBox list;
    // A new list starts in the working folder with the mask *.*.
    EXPECT_EQ(list.Directory(), std::filesystem::current_path().string());
    EXPECT_EQ(list.Mask(), "*.*");
    QSignalSpy changed(&list, &TFileListBox::changed);

    list.setDirectory(folder.path());
    list.setMask("*.txt");
    // Before the first read, changes of folder or mask neither read nor report.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(list.count(), 0);

    int countSeenByHandler = -1;
    QObject::connect(&list, &TFileListBox::changed, [&] { countSeenByHandler = list.count(); });
    list.show();
    EXPECT_EQ(changed.count(), 1);
    // The handler saw one row, so the rows are in place before changed is emitted.
    EXPECT_EQ(countSeenByHandler, 1);
    list.hide();
    list.show();
    // Hiding and showing again does not read again.
    EXPECT_EQ(changed.count(), 1);
}

TEST(TFileListBox, EnsureReadDoesTheFirstReadBeforeShowing)
{
    TFileListBox list;
    QSignalSpy changed(&list, &TFileListBox::changed);
    list.ensureRead();
    // The second ensureRead and the later show both find the list already read, so one report in
    // all.
    list.ensureRead();
    list.show();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(list.isRead());
}

TEST_F(TFileListBoxTest, ListsWithoutRegardToCaseDigitsAsCharacters)
{
    // Case is ignored, so C.TXT falls between b.txt and img. Digits compare as characters, so
    // img10 comes before img2 because '1' is less than '2'.
    EXPECT_EQ(textsOf(list),
              (std::vector<QString>{"a.txt", "b.txt", "C.TXT", "img10.jpg", "img2.jpg"}));
}

TEST_F(TFileListBoxTest, ReadsAgainOnlyForAMaskThatDiffers)
{
    struct Case
    {
        const char *name;
        QString mask;
        int reports;
        int count;
    };
    // The steps run in turn on the list the step before left. "*.TXT" matches the three .txt names
    // whatever their case. "*.txt" differs only in case and still reads again, while the same text
    // again reads nothing. "*.txt;a*" lists a.txt once for each piece, giving 3+1=4 rows. An empty
    // mask reads and lists nothing.
    const Case steps[] = {
        {"the mask it holds", "*.*", 0, 5},
        {"another mask", "*.TXT", 1, 3},
        {"only the case differs", "*.txt", 1, 3},
        {"the same text again", "*.txt", 0, 3},
        {"two pieces both matching", "*.txt;a*", 1, 4},
        {"two one-letter extensions", "*.x;*.y", 1, 0},
        {"empty", "", 1, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // A spy made anew for each step counts that step's reports alone.
        QSignalSpy changed(&list, &TFileListBox::changed);
        list.setMask(step.mask);
        EXPECT_EQ(changed.count(), step.reports);
        EXPECT_EQ(list.count(), step.count);
        // Mask gives back the text as it was set, case included.
        EXPECT_EQ(list.Mask(), step.mask);
    }
}

TEST_F(TFileListBoxTest, ReadsAnotherFolderButNotTheSameOne)
{
    QSignalSpy changed(&list, &TFileListBox::changed);
    // Neither the same path with a trailing slash nor an empty path leads to a read.
    list.setDirectory(folder.path() + "/");
    list.setDirectory("");
    EXPECT_EQ(changed.count(), 0);

    TempFolder other;
    other.write("x.txt");
    list.setDirectory(other.path());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.Directory(), other.path());
    EXPECT_EQ(textsOf(list), (std::vector<QString>{"x.txt"}));
}

TEST_F(TFileListBoxTest, UpdateAlwaysReadsAndReports)
{
    folder.write("d.txt");
    QSignalSpy changed(&list, &TFileListBox::changed);
    // Update reads and reports even when neither folder nor mask changed. Here d.txt makes six
    // rows.
    list.Update();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.count(), 6);
    list.Update();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TFileListBoxTest, AFolderThatCannotBeReadChangesNothing)
{
    // Row 1 is selected first, so each case can check that the selection survives the failure.
    list.setItemIndex(1);
    const std::string file = folder / "a.txt";
    struct Case
    {
        const char *name;
        std::function<void()> action;
        const char *expected;
    };
    // Each case must raise an error with the expected message and leave folder, rows, selection
    // and cursor as they were. The first two cases use the list's own reader. Each later case sets
    // a reader that stays in place until the next case replaces it.
    const Case cases[] = {
        {"removed folder", [&] { list.setDirectory(folder / "gone"); }, "File not found"},
        {"path through a file", [&] { list.setDirectory(file + "/sub"); }, "Invalid filename"},
        {"access denied to a folder that cannot be entered",
         [&] {
             list.setFolderReader(failingReader(EACCES));
             list.setDirectory(folder / "locked");
         },
         "File access denied"},
        {"device error on a mask change",
         [&] {
             list.setFolderReader(failingReader(EIO));
             // A change of mask reads as well, so its failure takes the same path as a change of
             // folder.
             list.setMask("*.jpg");
         },
         "I/O error 5"},
        {"read error part-way",
         [&] {
             // The reader opens normally, returns three entries and then fails. The folder holds
             // five files plus the dot entries, so the failure comes before the listing ends.
             list.setFolderReader(FolderReader(::opendir, [calls = 0](DIR *dir) mutable {
                 if (++calls <= 3)
                     return ::readdir(dir);
                 errno = EIO;
                 return static_cast<dirent *>(nullptr);
             }));
             list.Update();
         },
         "I/O error 5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(&list, &TFileListBox::changed);
        EXPECT_EQ(ioErrorOf(c.action), c.expected);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(list.Directory(), folder.path());
        EXPECT_EQ(list.count(), 5);
        EXPECT_EQ(list.ItemIndex(), 1);
        EXPECT_EQ(list.FileName(), folder / "b.txt");
        // A busy cursor set for the read must be gone on the error path too.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// The first read is tried once, when the list is created; from then on the list reads at every
// change, as it would after a first read that worked.
struct AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCase
{
    const char *name;
    std::function<std::vector<QString>(TFileListBox &)> firstRead; // the messages seen
};

// The two ways the first read can happen. ensureRead lets the error reach the caller, which
// ioErrorOf catches. The first show puts the error in a message box, which BoxAnswerer records and
// closes.
const AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCase
    AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCases[] = {
        {.name = "read before showing",
         .firstRead =
             [](TFileListBox &list) {
                 return std::vector<QString>{
                     QString::fromStdString(ioErrorOf([&] { list.ensureRead(); }))};
             }},
        {.name = "read when first shown",
         .firstRead =
             [](TFileListBox &list) {
                 BoxAnswerer closer;
                 list.show();
                 std::vector<QString> texts;
                 for (const auto &box : closer.boxes())
                     texts.push_back(box.text);
                 return texts;
             }},
};

class AFailedFirstReadIsReportedOnceAndTheNextChangeReads
    : public ::testing::Test,
      public ::testing::WithParamInterface<AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCase>
{
};

TEST_P(AFailedFirstReadIsReportedOnceAndTheNextChangeReads, Case)
{
    const AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCase &c = GetParam();
    TempFolder folder;
    folder.write("a.txt");
    TFileListBox list;
    list.setDirectory(folder.path());
    // The failing reader is set before any read has been tried.
    list.setFolderReader(failingReader(EIO));
    QSignalSpy changed(&list, &TFileListBox::changed);
    const std::vector<QString> messages = c.firstRead(list);
    ASSERT_EQ(messages.size(), 1u);
    // Only the start of the text is compared, so the exception message and the box text both pass.
    EXPECT_TRUE(messages.front().startsWith("I/O error 5"));
    {
        BoxAnswerer closer;
        list.show();
        // The list was already tried, so neither showing it nor ensureRead opens the folder again,
        // and no box appears.
        list.ensureRead();
        EXPECT_TRUE(closer.boxes().empty()) << "not tried again";
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(list.count(), 0);

    // With a working reader back, the mask change is the next change. It reads and reports, as it
    // would after a first read that worked.
    list.setFolderReader(FolderReader());
    list.setMask("*.txt");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(textsOf(list), (std::vector<QString>{"a.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    TFileListBox, AFailedFirstReadIsReportedOnceAndTheNextChangeReads,
    ::testing::ValuesIn(AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCases),
    CaseName<AFailedFirstReadIsReportedOnceAndTheNextChangeReadsCase>);

TEST_F(TFileListBoxTest, WritingItemIndexSelectsWithoutReporting)
{
    QSignalSpy changed(&list, &TFileListBox::changed);
    // -1 means nothing is selected, and FileName is then empty.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "");

    list.setItemIndex(2);
    EXPECT_EQ(list.ItemIndex(), 2);
    // FileName joins the folder and the selected row's name.
    EXPECT_EQ(list.FileName(), folder / "C.TXT");
    list.setItemIndex(2);
    list.setItemIndex(-1);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "");
    // An index past the end leaves nothing selected. None of these writes reports.
    list.setItemIndex(99);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(changed.count(), 0);

    list.setItemIndex(0);
    // A read clears the selection even though row 0 still exists.
    list.Update();
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "");
}

TEST_F(TFileListBoxTest, AUserSelectionReportsOnlyWhenItMoves)
{
    QSignalSpy changed(&list, &TFileListBox::changed);
    EXPECT_EQ(list.ItemIndex(), -1);
    QTest::keyClick(&list, Qt::Key_Down); // no focus row yet: selects the first item
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.FileName(), folder / "a.txt");
    clickRow(list, 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(list.FileName(), folder / "b.txt");
    // Clicking the row that is already selected does not report.
    clickRow(list, 1);
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(list.ItemIndex(), 2);

    // Writing the index does not report, so the last reported index is still 2. The click on row 4
    // differs from 2 and reports, though row 4 was already selected.
    list.setItemIndex(4);
    clickRow(list, 4); // differs from the index last reported
    EXPECT_EQ(changed.count(), 4);
}

TEST(TFileListBox, TypingACyrillicLetterSelectsAndReports)
{
    TempFolder folder;
    for (const char *name : {"арбуз.txt", "Фото.jpg", "яблоко.txt"})
        folder.write(name);
    TFileListBox list;
    list.setDirectory(folder.path());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &TFileListBox::changed);
    // Sends only the typed text. The lowercase letter finds the name beginning with its uppercase
    // form, and the search selects and reports like a user move.
    QTest::sendKeyEvent(QTest::Click, &list, Qt::Key_unknown, QString::fromUtf8("ф"),
                        Qt::NoModifier);
    EXPECT_EQ(list.itemText(list.ItemIndex()), QString::fromUtf8("Фото.jpg"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TFileListBoxTest, LooksUpItemsWithoutRegardToCase)
{
    // Whole names match whatever their case. A prefix of a name gives -1.
    EXPECT_EQ(list.indexOf("c.txt"), 2);
    EXPECT_EQ(list.indexOf("IMG2.JPG"), 4);
    EXPECT_EQ(list.indexOf("c.tx"), -1);
}

TEST_F(TFileListBoxTest, FullPathsFollowTheListWithDuplicates)
{
    // a.txt matches both pieces and takes two rows. fullPaths has one path per row, duplicates
    // included.
    list.setMask("a*;*.txt");
    EXPECT_EQ(list.fullPaths(), (std::vector<std::string>{folder / "a.txt", folder / "a.txt",
                                                          folder / "b.txt", folder / "C.TXT"}));
}

TEST_F(TFileListBoxTest, ANameThatIsNotUtf8ListsReadablyAndLeadsBack)
{
    // The name's bytes are written as they are. The second argument becomes the file's contents,
    // so the file can be recognised later.
    folder.write("\xcf\xf0\xe8\xe2\xe5\xf2.txt", "cp1251");
    list.setMask("*.txt");
    // The row is found by the text the list shows for that name.
    const int row = list.indexOf(QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf"
                                                   "\xbd\xef\xbf\xbd\xef\xbf\xbd.txt"));
    ASSERT_GE(row, 0);
    list.setItemIndex(row);
    std::string content;
    // Reading the contents back proves that FileName gives the name's original bytes, not the text
    // shown for it.
    std::ifstream(list.FileName()) >> content;
    EXPECT_EQ(content, "cp1251");
}

TEST(TFileListBox, EveryReadStartsAtTheTop)
{
    TempFolder folder;
    for (int i = 0; i < 50; ++i)
        folder.write("f" + std::to_string(i));
    TFileListBox list;
    // At this size only a few of the 50 rows fit, so selecting the last one scrolls.
    list.resize(148, 69);
    list.setDirectory(folder.path());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setItemIndex(49);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.verticalScrollBar()->value() > 0; }));
    list.Update();
    // The scroll bar is waited for, since the view may settle after the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.verticalScrollBar()->value() == 0; }));
}

// What the folder list enumerated a moment ago serves the file list's read at that moment;
// once the event loop has run, a read enumerates the folder again and sees it as it is.
TEST(TFileListBox, AnOfferedListingServesOnlyAReadAtTheSameMoment)
{
    TempFolder folder;
    folder.write("on-disk.txt");
    int readdirCalls = 0;
    TFileListBox list;
    // Counts readdir calls, so a count of 0 proves the offered listing served the read without
    // enumerating the folder.
    list.setFolderReader(FolderReader(::opendir, [&readdirCalls](DIR *dir) {
        ++readdirCalls;
        return ::readdir(dir);
    }));
    list.setDirectory(folder.path());
    list.offerListing(folder.path(), {{"offered.txt", EntryKind::File}});
    list.ensureRead();
    EXPECT_EQ(readdirCalls, 0);
    EXPECT_EQ(textsOf(list), std::vector<QString>{"offered.txt"});

    // The listing offered here is for another path. It is ignored, and the read sees on-disk.txt.
    list.offerListing(folder / "other", {{"elsewhere.txt", EntryKind::File}});
    list.Update();
    EXPECT_GT(readdirCalls, 0) << "a listing of another folder serves nothing";
    EXPECT_EQ(textsOf(list), std::vector<QString>{"on-disk.txt"});

    readdirCalls = 0;
    list.offerListing(folder.path(), {{"old.txt", EntryKind::File}});
    // Running the event loop between the offer and the read makes the offer stale.
    QCoreApplication::processEvents();
    list.Update();
    EXPECT_GT(readdirCalls, 0);
    EXPECT_EQ(textsOf(list), std::vector<QString>{"on-disk.txt"});
}

// Two lists sorting by one order (the window's two panes) make each name's key once: the
// second list's read of the same folder makes none.
TEST(TFileListBox, ListsSharingAnOrderMakeEachNamesKeyOnce)
{
    TempFolder folder;
    for (const char *name : {"b.txt", "A.txt", "Фото.jpg", "img10.jpg", "img2.jpg"})
        folder.write(name);
    // Both lists share one NameOrder, whose keysMade counts the keys it has made.
    const auto order = std::make_shared<NameOrder>();
    TFileListBox first, second;
    for (TFileListBox *list : {&first, &second}) {
        list->setNameOrder(order);
        list->setDirectory(folder.path());
    }
    first.ensureRead();
    // One key for each of the five names.
    EXPECT_EQ(order->keysMade(), 5u);
    second.ensureRead();
    second.setMask("*.jpg");
    // The second list's read and its mask change reuse those keys and make none.
    EXPECT_EQ(order->keysMade(), 5u);
    EXPECT_EQ(textsOf(second), (std::vector<QString>{"img10.jpg", "img2.jpg", "Фото.jpg"}));
    EXPECT_EQ(textsOf(first),
              (std::vector<QString>{"A.txt", "b.txt", "img10.jpg", "img2.jpg", "Фото.jpg"}));
}

// A reset of a long list asks the view for the rows it shows, not for every row: the rows
// have one size, and nothing measures them all.
TEST(TFileListBox, AResetOfALongListMeasuresAndPaintsOnlyRowsInView)
{
    class CountingDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        // Counts each size query and each paint. asked is mutable because both overrides are
        // const.
        QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            ++asked;
            return QStyledItemDelegate::sizeHint(option, index);
        }
        void paint(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const override
        {
            ++asked;
            QStyledItemDelegate::paint(painter, option, index);
        }
        mutable int asked = 0;
    };
    TempFolder folder;
    for (int i = 0; i < 3000; ++i)
        folder.write("f" + std::to_string(i));
    TFileListBox list;
    auto *delegate = new CountingDelegate(&list);
    list.setItemDelegate(delegate);
    list.resize(148, 69);
    list.setDirectory(folder.path());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Counting starts after the first show, so only the reset by Update and the repaint are
    // counted.
    delegate->asked = 0;
    list.Update();
    list.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.count(), 3000);
    // 100 is far below the 3000 rows. Only a few rows fit in 69 pixels.
    EXPECT_LT(delegate->asked, 100);
}

// A list too long to sort before it first shows paints the rows the whole sort gives, and its
// other rows are those of the whole sort too.
TEST(TFileListBox, ALongListShowsTheRowsOfTheWholeSortFromItsFirstPaint)
{
    class RecordingDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void paint(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const override
        {
            // emplace keeps the first text painted for a row. Every later check therefore looks at
            // the row's first paint.
            painted.emplace(index.row(), index.data().toString());
            QStyledItemDelegate::paint(painter, option, index);
        }
        mutable std::map<int, QString> painted;
    };
    TempFolder folder;
    std::vector<std::string> names;
    // There are four stems, and 7919 shares no factor with 6000, so (i*7919)%6000 takes each value
    // from 0 to 5999 once. The 6000 names are all different and are not written in sorted order.
    for (int i = 0; i < 6000; ++i) {
        const char *stems[] = {"IMG_", "Фото_", "img_", "Отчёт "};
        names.push_back(stems[i % 4] + std::to_string((i * 7919) % 6000) + ".jpg");
        folder.write(names.back());
    }
    // The expected order comes from a NameOrder with the same locale the list uses.
    NameOrder(QLocale("ru_RU")).sort(names);
    TFileListBox list;
    list.setNameOrder(std::make_shared<NameOrder>(QLocale("ru_RU")));
    auto *delegate = new RecordingDelegate(&list);
    list.setItemDelegate(delegate);
    list.resize(148, 69);
    list.setDirectory(folder.path());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->painted.empty(); }));
    // Every row painted must already match the whole sort, so no partly sorted row was ever
    // painted.
    for (const auto &[row, text] : delegate->painted)
        EXPECT_EQ(text, QString::fromStdString(names[std::size_t(row)])) << "row " << row;
    std::vector<QString> expected;
    for (const std::string &name : names)
        expected.push_back(QString::fromStdString(name));
    EXPECT_EQ(textsOf(list), expected);
}

struct ShowsTheBusyCursorWhileReadingALongFolderCase
{
    const char *name;
    int files;
    bool busy;
};

// The file count above which the busy cursor shows lies between these two.
const ShowsTheBusyCursorWhileReadingALongFolderCase
    ShowsTheBusyCursorWhileReadingALongFolderCases[] = {
        {.name = "short", .files = 5, .busy = false},
        {.name = "long", .files = 150, .busy = true},
};

class ShowsTheBusyCursorWhileReadingALongFolder
    : public ::testing::Test,
      public ::testing::WithParamInterface<ShowsTheBusyCursorWhileReadingALongFolderCase>
{
};

TEST_P(ShowsTheBusyCursorWhileReadingALongFolder, Case)
{
    const ShowsTheBusyCursorWhileReadingALongFolderCase &c = GetParam();
    TempFolder folder;
    for (int i = 0; i < c.files; ++i)
        folder.write("f" + std::to_string(i));
    TFileListBox list;
    list.setDirectory(folder.path());
    bool busyDuringRead = false;
    // The handler runs inside the read, before the cursor is restored, so it sees a busy cursor if
    // the read set one.
    QObject::connect(&list, &TFileListBox::changed, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        busyDuringRead = cursor && cursor->shape() == Qt::WaitCursor;
    });
    list.ensureRead();
    EXPECT_EQ(busyDuringRead, c.busy);
    // After the read the cursor is restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(TFileListBox, ShowsTheBusyCursorWhileReadingALongFolder,
                         ::testing::ValuesIn(ShowsTheBusyCursorWhileReadingALongFolderCases),
                         CaseName<ShowsTheBusyCursorWhileReadingALongFolderCase>);

TEST(TFileListBox, TheBusyCursorShowsWhileALongFolderIsReadAndGoesOnAnError)
{
    TempFolder folder;
    for (int i = 0; i < 150; ++i)
        folder.write("f" + std::to_string(i));
    TFileListBox list;
    list.setDirectory(folder.path());
    list.ensureRead();
    bool busyAtError = false;
    // This reader returns every entry and then fails instead of ending. It records whether the
    // busy cursor was up at that moment.
    list.setFolderReader(FolderReader(::opendir, [&busyAtError](DIR *dir) -> dirent * {
        if (dirent *entry = ::readdir(dir))
            return entry;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        busyAtError = cursor && cursor->shape() == Qt::WaitCursor;
        errno = EIO;
        return nullptr;
    }));
    QSignalSpy changed(&list, &TFileListBox::changed);
    EXPECT_EQ(ioErrorOf([&] { list.Update(); }), "I/O error 5");
    EXPECT_TRUE(busyAtError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The 150 rows from the earlier read remain, and the failure reports nothing.
    EXPECT_EQ(list.count(), 150);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace

namespace {

// Rows of 13 pixels, five of them whole in the list's 69 pixels, like the platform's list
// with ItemHeight 13 and IntegralHeight.
TEST_F(TFileListBoxTest, ShowsWholeRowsOfThirteenPixels)
{
    // A fixed 11-pixel font makes the row height independent of the system font.
    list.setFont([] {
        QFont font(QStringLiteral("DejaVu Sans Condensed"));
        font.setPixelSize(11);
        return font;
    }());
    list.resize(148, 69);
    for (int i = 0; i < 10; ++i)
        folder.write("more" + std::to_string(i) + ".txt");
    list.Update();
    // Checks the top, row 3, and count()-5, where the last five rows fill the view.
    for (int top : {0, 3, list.count() - 5}) {
        SCOPED_TRACE(top);
        list.scrollTo(list.model()->index(top, 0), QAbstractItemView::PositionAtTop);
        // 5*13=65 pixels of viewport, so no partial row fits below the last whole one.
        EXPECT_EQ(list.viewport()->height(), 5 * 13);
        for (int row = 0; row < list.count(); ++row) {
            const QRect rect = list.visualRect(list.model()->index(row, 0));
            EXPECT_EQ(rect.height(), 13);
            // Each row's top is a multiple of 13, so at every scroll position the rows in view are
            // whole.
            EXPECT_EQ(rect.top() % 13, 0) << "row " << row << " is cut";
        }
    }
}

} // namespace

namespace {

// Tabbing into a list with nothing selected shows where the focus is: a focus rectangle on the
// first row (in an empty list, where the first row would be), gone when the focus leaves.
TEST(TFileListBox, ShowsAFocusRectangleOnTheFirstRowWhileNothingIsSelected)
{
    // Runs once with three files and once with an empty folder.
    for (const int files : {3, 0}) {
        SCOPED_TRACE(files);
        TempFolder folder;
        for (int i = 0; i < files; ++i)
            folder.write("f" + std::to_string(i) + ".txt");
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *list = new TFileListBox(&window);
        list->setGeometry(0, 30, 148, 69);
        list->setDirectory(folder.path());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        // The list's picture before it has focus, for comparison.
        const QImage unfocused = list->viewport()->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(list->hasFocus());
        ASSERT_EQ(list->ItemIndex(), -1);
        const QImage focused = list->viewport()->grab().toImage();
        // The style may draw the rectangle's edge a pixel beyond the row.
        const int row = 13, below = row + 1;
        EXPECT_NE(focused.copy(0, 0, focused.width(), row),
                  unfocused.copy(0, 0, focused.width(), row));
        EXPECT_EQ(focused.copy(0, below, focused.width(), focused.height() - below),
                  unfocused.copy(0, below, focused.width(), focused.height() - below));

        QTest::keyClick(list, Qt::Key_Backtab);
        ASSERT_TRUE(before->hasFocus());
        // Once the focus has gone back, the picture matches the unfocused one, so the rectangle is
        // gone.
        EXPECT_EQ(list->viewport()->grab().toImage(), unfocused);
    }
}

} // namespace

// A newline or another control character in a name shows as a visible symbol, so such names can
// be told apart; the name itself stays the bytes the file system gave.
TEST(TFileListBox, ShowsControlCharactersOfANameAsSymbols)
{
    TempFolder folder;
    folder.write("a\nb.txt");
    folder.write("a\x01"
                 "c.txt");
    TFileListBox list;
    list.setDirectory(folder.path());
    list.ensureRead();
    ASSERT_EQ(list.count(), 2);
    std::map<std::string, QString> shown;
    for (int row = 0; row < list.count(); ++row)
        shown[list.itemName(row)] = list.model()->index(row, 0).data().toString();
    // The control characters show as symbols from the Unicode Control Pictures block.
    EXPECT_EQ(shown["a\nb.txt"], QStringLiteral("a\u2424b.txt"));
    EXPECT_EQ(shown["a\x01"
                    "c.txt"],
              QStringLiteral("a\u2401c.txt"));
}

// At a fractional scale factor (ctest runs this again with QT_SCALE_FACTOR=1.5) the list's
// contents stay inside its frame: the frame's right line is drawn whole, like its left one.
TEST(ListFrames, StayWholeAtAnyScale)
{
    TempFolder folder;
    for (const char *name : {"a.txt", "b.txt"})
        folder.write(name);
    WorkingFolder cwd(folder.path());
    QWidget window;
    auto *files = new TFileListBox(&window);
    files->setGeometry(16, 137, 148, 69);
    auto *folders = new TDirectoryListBox(&window);
    folders->setGeometry(16, 48, 148, 84);
    for (QWidget *list : {static_cast<QWidget *>(files), static_cast<QWidget *>(folders)}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        list->setPalette(palette);
    }
    window.resize(200, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (QWidget *list : {static_cast<QWidget *>(files), static_cast<QWidget *>(folders)}) {
        SCOPED_TRACE(list->metaObject()->className());
        // Grabs only the list's rectangle, so column 0 is the left frame line.
        const QImage image = window.grab(list->geometry()).toImage();
        const int right = image.width() - 1;
        // Rows where the line of the left edge's colour is missing within the right edge's
        // last device pixels (a cosmetic line lies one pixel in at whole scale factors).
        int missing = 0;
        // Scans the middle half of the rows, away from the corners.
        for (int y = image.height() / 4; y < 3 * image.height() / 4; ++y) {
            const QColor frame = image.pixelColor(0, y);
            bool found = false;
            for (int x = right - 2; x <= right; ++x)
                found = found || image.pixelColor(x, y) == frame;
            // Counts a row when none of the last three columns has the left edge's colour.
            missing += found ? 0 : 1;
        }
        EXPECT_EQ(missing, 0) << "scale " << list->devicePixelRatioF() << ", image "
                              << image.width() << "x" << image.height();
    }
}
