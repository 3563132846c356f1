// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The window follows the disk: what changes in a shown folder, a shown folder that goes, volumes
// mounted and unmounted, and a run during which someone else changes the folder.
#include "WindowTestSupport.h"
#include "controls/ChangeCoalescer.h"
#include "controls/FolderPath.h"
#include "controls/FolderWatch.h"
#include "controls/QuilloryApplication.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TDriveComboBox.h"
#include "controls/TFileListBox.h"
#include "engine/MountNamespace.h"
#include "support/CaseName.h"
#include "ui/Unit1.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/mount.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

QString countText(int count)
{
    return QStringLiteral("Всего %1 файлов").arg(count);
}

// The preview of a list of count files, numbered from 1 without a prefix.
QString previewOf(int count)
{
    return QStringLiteral("1\n\n%1").arg(count);
}

std::vector<QString> subfoldersOf(const TDirectoryListBox &list)
{
    std::vector<QString> names;
    for (int row = int(folderChain(list.Directory()).size()); row < list.count(); ++row)
        names.push_back(list.item(row)->text());
    return names;
}

// The window started in src, which holds three files and a subfolder; beside it a file above and
// one in another folder.
class MainWindowFollow : public ::testing::Test
{
protected:
    MainWindowFollow()
    {
        for (const char *name : {"b.JPG", "a.txt", "C.png"})
            m_root.write(std::string("src/") + name, name);
        m_root.folder("src/sub");
        m_root.folder("dst");
        m_root.write("top.txt");
        m_root.write("elsewhere/in.txt");
    }

    void openWindow()
    {
        m_form = std::make_unique<TForm1>();
        ASSERT_TRUE(showActive(m_form.get()));
    }

    QString text(const char *name) const { return shownText(child<QWidget>(*m_form, name)); }

    TempFolder m_root;
    WorkingFolder m_cwd{m_root / "src"};
    std::unique_ptr<TForm1> m_form;
};

struct ChangeCase
{
    const char *name;
    std::function<void(const TempFolder &root)> change;
    const char *shown; // the folder the panes show after it, in the root
    int count;
    std::vector<QString> subfolders;
};

class FollowsAChange : public MainWindowFollow, public ::testing::WithParamInterface<ChangeCase>
{
};

// Both panes show the folder; both counts and the preview follow, as the folder lists do.
TEST_P(FollowsAChange, Case)
{
    const ChangeCase &c = GetParam();
    openWindow();
    const auto *folders = child<TDirectoryListBox>(*m_form, "DLBox1");
    const std::string shown = normalFolder(m_root / c.shown);
    c.change(m_root);
    const bool followed = QTest::qWaitFor([&] {
        return folders->Directory() == shown && text("Lab1") == countText(c.count) &&
               text("Lab2") == countText(c.count) && subfoldersOf(*folders) == c.subfolders;
    });
    EXPECT_TRUE(followed);
    EXPECT_EQ(folders->Directory(), shown);
    EXPECT_EQ(child<TFileListBox>(*m_form, "FLBox1")->Directory(), shown);
    EXPECT_EQ(child<TDirectoryListBox>(*m_form, "DLBox2")->Directory(), shown);
    EXPECT_EQ(text("Lab1"), countText(c.count));
    EXPECT_EQ(text("Lab2"), countText(c.count));
    EXPECT_EQ(text("Lab_File"), previewOf(c.count));
    EXPECT_EQ(subfoldersOf(*folders), c.subfolders);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindowFollow, FollowsAChange,
    ::testing::Values(
        ChangeCase{.name = "file added",
                   .change = [](const TempFolder &root) { root.write("src/d.txt"); },
                   .shown = "src",
                   .count = 4,
                   .subfolders = {"sub"}},
        ChangeCase{.name = "file removed",
                   .change = [](const TempFolder &root) { fs::remove(root / "src/a.txt"); },
                   .shown = "src",
                   .count = 2,
                   .subfolders = {"sub"}},
        ChangeCase{.name = "file renamed in",
                   .change =
                       [](const TempFolder &root) {
                           fs::rename(root / "elsewhere/in.txt", root / "src/in.txt");
                       },
                   .shown = "src",
                   .count = 4,
                   .subfolders = {"sub"}},
        ChangeCase{.name = "file renamed away",
                   .change =
                       [](const TempFolder &root) {
                           fs::rename(root / "src/a.txt", root / "elsewhere/a.txt");
                       },
                   .shown = "src",
                   .count = 2,
                   .subfolders = {"sub"}},
        ChangeCase{.name = "subfolder added",
                   .change = [](const TempFolder &root) { root.folder("src/Новая"); },
                   .shown = "src",
                   .count = 3,
                   .subfolders = {"sub", "Новая"}},
        ChangeCase{
            .name = "subfolder renamed",
            .change =
                [](const TempFolder &root) { fs::rename(root / "src/sub", root / "src/alpha"); },
            .shown = "src",
            .count = 3,
            .subfolders = {"alpha"}},
        ChangeCase{.name = "subfolder removed",
                   .change = [](const TempFolder &root) { fs::remove(root / "src/sub"); },
                   .shown = "src",
                   .count = 3,
                   .subfolders = {}},
        ChangeCase{.name = "shown folder removed",
                   .change = [](const TempFolder &root) { fs::remove_all(root / "src"); },
                   .shown = "",
                   .count = 1,
                   .subfolders = {"dst", "elsewhere"}},
        ChangeCase{
            .name = "shown folder renamed away",
            .change =
                [](const TempFolder &root) { fs::rename(root / "src", root / "elsewhere/src"); },
            .shown = "",
            .count = 1,
            .subfolders = {"dst", "elsewhere"}}),
    CaseName<ChangeCase>);

// The focus item and the rows in view stay where the user left them, as long as the item is
// there.
TEST_F(MainWindowFollow, KeepsTheCurrentItemAndTheRowsInView)
{
    for (int i = 10; i < 50; ++i)
        m_root.write("src/f" + std::to_string(i) + ".jpg");
    openWindow();
    auto *list = child<TFileListBox>(*m_form, "FLBox1");
    const auto topRow = [&] { return list->itemText(list->indexAt(QPoint(1, 1)).row()); };
    list->setItemIndex(list->indexOf(QStringLiteral("f30.jpg")));
    list->scrollTo(list->model()->index(list->indexOf(QStringLiteral("f28.jpg")), 0),
                   QAbstractItemView::PositionAtTop);
    ASSERT_EQ(topRow(), QStringLiteral("f28.jpg"));

    m_root.write("src/0.jpg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("Lab1") == countText(44); }));
    EXPECT_EQ(list->FileName(), m_root / "src/f30.jpg");
    EXPECT_EQ(topRow(), QStringLiteral("f28.jpg"));

    fs::remove(m_root / "src/f30.jpg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("Lab1") == countText(43); }));
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->FileName(), "");
    EXPECT_EQ(topRow(), QStringLiteral("f28.jpg"));
}

// A camera import: the lists read the folder a few times while it goes on, not once a file.
TEST_F(MainWindowFollow, ABurstOfTwoThousandFilesGivesAFewReads)
{
    openWindow();
    int reads = 0;
    QObject::connect(child<TFileListBox>(*m_form, "FLBox1"), &TFileListBox::changed, m_form.get(),
                     [&] { ++reads; });
    std::atomic<bool> written = false;
    std::chrono::milliseconds lasted{};
    std::thread import([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 2000; ++i)
            WriteFile(m_root / ("src/DSC_" + std::to_string(1000 + i) + ".JPG"), "jpeg");
        lasted = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        written = true;
    });
    const auto joined = qScopeGuard([&] { import.join(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return written && text("Lab1") == countText(2003); }, 30000));
    // Once soon after the first file, then at most once an interval, then after the last.
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, 2 + lasted.count() / ChangeCoalescer::LeastInterval)
        << "the import took " << lasted.count() << " ms";
    EXPECT_EQ(text("Lab_File"), QStringLiteral("0001\n\n2003"));
}

// Nothing is read behind the run's back: another process adds a file while the run goes on;
// the watch takes the change in but keeps it until the run is over, and the re-read at the
// run's end shows it.
TEST_F(MainWindowFollow, AFileAddedDuringARunShowsAfterIt)
{
    openWindow();
    child<TDirectoryListBox>(*m_form, "DLBox2")->setDirectory(m_root / "dst");
    auto *source = child<TFileListBox>(*m_form, "FLBox1");
    const auto *start = child<QWidget>(*m_form, "But_Start");
    const std::shared_ptr<FolderWatch> watch = FolderWatch::of(m_root / "src");
    int readsDuringRun = 0;
    QObject::connect(source, &TFileListBox::changed, m_form.get(),
                     [&] { readsDuringRun += !start->isEnabled(); });
    bool added = false, heldBack = false;
    QObject::connect(
        source->selectionModel(), &QItemSelectionModel::currentChanged, m_form.get(), [&] {
            if (start->isEnabled() || std::exchange(added, true))
                return;
            const FolderWatch::Stamp before = watch->stamp();
            EXPECT_EQ(QProcess::execute(QStringLiteral("touch"),
                                        {QString::fromStdString(m_root / "src/new.txt")}),
                      0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return watch->stamp() != before; }));
            heldBack =
                QAbstractEventDispatcher::instance()->registeredTimers(watch.get()).isEmpty();
        });
    QTest::mouseClick(child<QWidget>(*m_form, "But_Start"), Qt::LeftButton);

    EXPECT_TRUE(added);
    EXPECT_TRUE(heldBack) << "a change taken in during the run was set to be followed";
    EXPECT_EQ(readsDuringRun, 1) << "only the re-read at the run's end";
    EXPECT_EQ(visibleFiles(m_root / "dst").size(), 3);
    EXPECT_EQ(text("Lab1"), countText(1));
    EXPECT_EQ(source->itemText(0), QStringLiteral("new.txt"));
    EXPECT_EQ(text("Lab2"), countText(3));
}

// Tells whether a run started: the start button is disabled while one goes on.
class RunWatcher : public QObject
{
public:
    explicit RunWatcher(QWidget *start) : m_start(start) { start->installEventFilter(this); }
    bool started = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        started |= event->type() == QEvent::EnabledChange && !m_start->isEnabled();
        return false;
    }

private:
    const QWidget *m_start;
};

// A folder gone before its pane has followed: the start button gives the error box of a folder
// that cannot be read, and nothing runs.
TEST_F(MainWindowFollow, ARunNeverStartsOnAFolderThatIsGone)
{
    ASSERT_NE(qobject_cast<QuilloryApplication *>(qApp), nullptr);
    openWindow();
    child<TDirectoryListBox>(*m_form, "DLBox2")->setDirectory(m_root / "dst");
    const RunWatcher run(child<QWidget>(*m_form, "But_Start"));
    for (const char *gone : {"src", "dst"}) {
        SCOPED_TRACE(gone);
        const std::string folder = m_root / gone;
        const std::string aside = m_root / (std::string(gone) + "-aside");
        fs::rename(folder, aside);
        BoxAnswerer answers({QMessageBox::Ok});
        QTest::mouseClick(child<QWidget>(*m_form, "But_Start"), Qt::LeftButton);
        fs::rename(aside, folder);
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes().at(0).text, QStringLiteral("File not found."));
        EXPECT_EQ(visibleFiles(folder).size(), std::string(gone) == "src" ? 3 : 0);
    }
    EXPECT_FALSE(run.started);
}

// Volumes mounted and unmounted while the window is open, in a mount namespace of the test's
// own: the drive boxes follow, keeping their chosen entry; a pane on a volume that goes moves to
// the folder above its mount point. The window is not shown: a process forked from one that
// has painted cannot paint (Qt's image threads stay behind). How an open popup fares is the
// drive box's own test.
TEST(MainWindowFollowVolumes, DriveBoxesFollowTheMountTable)
{
    RunInPrivateMountNamespace([] {
        TempFolder root;
        root.write("a.txt");
        const std::string volume = root.folder("volume");
        const WorkingFolder cwd(root.path());
        TForm1 form;
        auto *drives1 = child<TDriveComboBox>(form, "DCBox1");
        auto *drives2 = child<TDriveComboBox>(form, "DCBox2");
        auto *folders1 = child<TDirectoryListBox>(form, "DLBox1");
        const QString chosen = drives1->currentText();
        const int entries = drives1->count();
        const auto text = [&](const char *name) { return shownText(child<QWidget>(form, name)); };
        const auto offers = [&](const TDriveComboBox *drives) {
            return drives->findData(QByteArray::fromStdString(volume)) >= 0;
        };

        if (const std::string why = MountTmpfs(volume, "1m"); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        WriteFile(volume + "/x.jpg", "x");
        WriteFile(volume + "/y.jpg", "y");
        ASSERT_TRUE(QTest::qWaitFor([&] { return offers(drives1) && offers(drives2); }));
        EXPECT_EQ(drives1->count(), entries + 1);
        EXPECT_EQ(drives1->currentText(), chosen);
        EXPECT_EQ(text("Lab1"), countText(1));
        EXPECT_EQ(text("Lab_File"), previewOf(1));

        folders1->setDirectory(volume);
        EXPECT_EQ(text("Lab1"), countText(2));
        EXPECT_EQ(drives1->currentData().toByteArray().toStdString(), volume);

        ASSERT_EQ(::umount2(volume.c_str(), 0), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !offers(drives1) && !offers(drives2) && folders1->Directory() == root.path();
        }));
        EXPECT_EQ(drives1->count(), entries);
        EXPECT_EQ(drives1->currentText(), chosen);
        EXPECT_EQ(text("Lab1"), countText(1));
        EXPECT_EQ(text("Lab_File"), previewOf(1));
    });
}

} // namespace
