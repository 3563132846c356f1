// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "engine/journal/RunJournal.h"
#include "engine/journal/RunRecord.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/PosixFileSystem.h"
#include "support/CaseName.h"
#include "support/PrivateHome.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

namespace {

// A source folder of three files and an empty destination, and a history and Trash of the
// test's own, so the runs of other tests are not there to take back.
class MainWindowUndo : public ::testing::Test
{
protected:
    // The files are written here, before SetUp builds the window, so the window finds them when it
    // opens.
    MainWindowUndo()
    {
        m_root.folder("src");
        m_root.folder("dst");
        for (const char *name : {"b.JPG", "a.txt", "C.png"})
            m_root.write(std::string("src/") + name, name);
    }

    void SetUp() override
    {
        // Built after every member, m_places included, so the window uses this test's state and
        // Trash folders.
        m_form = std::make_unique<TForm1>();
        ASSERT_TRUE(showActive(m_form.get()));
    }

    void setDestination(const char *relative)
    {
        child<TDirectoryListBox>(*m_form, "DLBox2")->setDirectory(m_root / relative);
    }

    void clickStart() { QTest::mouseClick(child<QWidget>(*m_form, "But_Start"), Qt::LeftButton); }

    // Ctrl+Z with the focus on the named control, the window active again as after a click:
    // a box that closed need not have handed the activation back.
    void pressCtrlZ(const char *name)
    {
        // A box closed earlier in the test may leave the window inactive, and the key would then
        // reach no control.
        m_form->activateWindow();
        ASSERT_TRUE(waitForFocus(m_form.get()));
        auto *control = child<QWidget>(*m_form, name);
        control->setFocus();
        // The key must go to this control, since the tests compare how each control takes Ctrl+Z.
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
    }

    QString text(const char *name) const { return shownText(child<QWidget>(*m_form, name)); }

    QShortcut *undoShortcut() const
    {
        // Found by object name; null if the window has none, which the tests assert before spying
        // on it.
        return m_form->findChild<QShortcut *>(QStringLiteral("UndoShortcut"));
    }

    TempFolder m_root;
    WorkingFolder m_cwd{m_root / "src"};
    // Both lie under the temporary root, so each test starts with an empty history and Trash.
    ScopedEnginePlaces m_places{EnginePlaces{m_root / "state/quillory", m_root / "data/Trash"}};
    // Declared last, so it is destroyed first, before the folders and places it uses.
    std::unique_ptr<TForm1> m_form;
};

struct FileListMenuCase
{
    const char *name;
    const char *list;
};

const FileListMenuCase FileListMenuCases[] = {
    {.name = "source list", .list = "FLBox1"},
    {.name = "destination list", .list = "FLBox2"},
};

class FileListMenuWithAnEmptyHistory : public MainWindowUndo,
                                       public ::testing::WithParamInterface<FileListMenuCase>
{
};

// Opens where it was asked for, with its one item greyed: there is no run to take back.
TEST_P(FileListMenuWithAnEmptyHistory, OffersTheUndoGreyed)
{
    const FileListMenuCase &c = GetParam();
    auto *list = child<TFileListBox>(*m_form, c.list);
    const QPoint at(10, 12);
    // The event is sent straight to the viewport, not queued, and the menu is expected to be open
    // as soon as sendEvent returns.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    // No answers: any box the menu opened would be recorded and fail the last check.
    BoxAnswerer answers;
    QApplication::sendEvent(list->viewport(), &click);

    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Closes the popup even if an ASSERT below ends the test, so no menu stays open for the next
    // one.
    const auto close = qScopeGuard([menu] { menu->close(); });
    EXPECT_EQ(menu->objectName(), QStringLiteral("FileListMenu"));
    // The menu opens at the clicked point, in global coordinates.
    EXPECT_EQ(menu->pos(), list->viewport()->mapToGlobal(at));
    ASSERT_EQ(menu->actions().size(), 1);
    const QAction *item = menu->actions().at(0);
    EXPECT_EQ(item->objectName(), QStringLiteral("UndoAction"));
    EXPECT_EQ(item->text(), QStringLiteral("Отменить последнее переименование"));
    // Greyed, since the history is empty.
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(answers.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(MainWindowUndo, FileListMenuWithAnEmptyHistory,
                         ::testing::ValuesIn(FileListMenuCases), CaseName<FileListMenuCase>);

struct CtrlZOutsideTextFieldsCase
{
    const char *name;
    const char *control;
};

const CtrlZOutsideTextFieldsCase CtrlZOutsideTextFieldsCases[] = {
    {.name = "source list", .control = "FLBox1"}, {.name = "destination list", .control = "FLBox2"},
    {.name = "folder list", .control = "DLBox1"}, {.name = "drive picker", .control = "DCBox2"},
    {.name = "check box", .control = "CBox_Del"}, {.name = "start button", .control = "But_Start"},
};

class CtrlZOutsideTextFields : public MainWindowUndo,
                               public ::testing::WithParamInterface<CtrlZOutsideTextFieldsCase>
{
};

// The window's undo takes the key; with no run to take back it asks nothing and touches
// nothing.
TEST_P(CtrlZOutsideTextFields, IsTheWindowsUndoAndAsksNothingWithAnEmptyHistory)
{
    const CtrlZOutsideTextFieldsCase &c = GetParam();
    ASSERT_NE(undoShortcut(), nullptr);
    QSignalSpy undos(undoShortcut(), &QShortcut::activated);
    BoxAnswerer answers;
    pressCtrlZ(c.control);

    // One activation: the shortcut took the key from the control.
    EXPECT_EQ(undos.count(), 1);
    EXPECT_TRUE(answers.boxes().empty());
    EXPECT_EQ(visibleFiles(m_root / "src"), QStringList({"C.png", "a.txt", "b.JPG"}));
    // The focus stays where it was, no box having taken it.
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(*m_form, c.control));
}

INSTANTIATE_TEST_SUITE_P(MainWindowUndo, CtrlZOutsideTextFields,
                         ::testing::ValuesIn(CtrlZOutsideTextFieldsCases),
                         CaseName<CtrlZOutsideTextFieldsCase>);

struct CtrlZInATextFieldCase
{
    const char *name;
    const char *field;
    QString typed;
};

const CtrlZInATextFieldCase CtrlZInATextFieldCases[] = {
    {.name = "prefix", .field = "Edit_Simv", .typed = QStringLiteral("Лето")},
    {.name = "source mask", .field = "Edit1", .typed = QStringLiteral("x")},
    {.name = "destination mask", .field = "Edit2", .typed = QStringLiteral("x")},
    {.name = "start number", .field = "RxSpin_Numb", .typed = QStringLiteral("7")},
};

class CtrlZInATextField : public MainWindowUndo,
                          public ::testing::WithParamInterface<CtrlZInATextFieldCase>
{
};

// After a run there is one to take back: the key still goes to the field's own undo.
TEST_P(CtrlZInATextField, UndoesTheTypingOnlyAndAsksNothing)
{
    const CtrlZInATextFieldCase &c = GetParam();
    setDestination("dst");
    // A run with the default options gives the history an entry to take back.
    clickStart();
    ASSERT_EQ(visibleFiles(m_root / "dst").size(), 3);

    auto *field = child<QLineEdit>(*m_form, c.field);
    const QString before = field->text();
    field->setFocus();
    typeText(field, c.typed);
    // typeText appends, so the field now holds its old text followed by the typed one.
    ASSERT_EQ(field->text(), before + c.typed);
    ASSERT_NE(undoShortcut(), nullptr);
    QSignalSpy undos(undoShortcut(), &QShortcut::activated);
    BoxAnswerer answers;
    pressCtrlZ(c.field);

    // The field's own undo removed just the typing.
    EXPECT_EQ(field->text(), before);
    // Zero activations: the line edit kept Ctrl+Z for itself, and the run stays done.
    EXPECT_EQ(undos.count(), 0);
    EXPECT_TRUE(answers.boxes().empty());
    EXPECT_TRUE(visibleFiles(m_root / "src").isEmpty());
    EXPECT_EQ(visibleFiles(m_root / "dst"), QStringList({"1.txt", "2.jpg", "3.png"}));
}

INSTANTIATE_TEST_SUITE_P(MainWindowUndo, CtrlZInATextField,
                         ::testing::ValuesIn(CtrlZInATextFieldCases),
                         CaseName<CtrlZInATextFieldCase>);

TEST_F(MainWindowUndo, CtrlZOnAFileListGivesTheMovedFilesTheirOldNamesBack)
{
    setDestination("dst");
    auto *prefix = child<QLineEdit>(*m_form, "Edit_Simv");
    prefix->setFocus();
    // The prefix is typed into an empty field, so with the default start of 1 the names run from
    // Summer_1 to Summer_3.
    typeText(prefix, QStringLiteral("Summer_"));
    clickStart();
    ASSERT_EQ(visibleFiles(m_root / "dst"),
              QStringList({"Summer_1.txt", "Summer_2.jpg", "Summer_3.png"}));

    // Yes answers the one question the undo asks.
    BoxAnswerer answers({QMessageBox::Yes});
    pressCtrlZ("FLBox2");

    ASSERT_EQ(answers.boxes().size(), 1u);
    const BoxAnswerer::Box &box = answers.boxes().at(0);
    EXPECT_EQ(box.title, QStringLiteral("Quillory  ver 1.0"));
    // It names the run's folders, so that no other run is taken back unawares.
    const QString question =
        QStringLiteral("Вернуть 3 файла из папки\n%1\nв папку\n%2\nпод "
                       "прежними именами?\n\nПереименование закончено ")
            .arg(QString::fromStdString(m_root / "dst"), QString::fromStdString(m_root / "src"));
    // Only the beginning is compared, since the text goes on after it.
    EXPECT_TRUE(box.text.startsWith(question)) << box.text.toStdString();
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, unlike in the system-folder question, so Enter alone declines.
    EXPECT_EQ(box.defaultButton, QMessageBox::No);
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::Yes), QStringLiteral("&Да"));
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::No), QStringLiteral("&Нет"));
    EXPECT_EQ(box.owner, m_form.get());

    // Names and contents are back as they were before the run.
    EXPECT_EQ(visibleFiles(m_root / "src"), QStringList({"C.png", "a.txt", "b.JPG"}));
    EXPECT_TRUE(visibleFiles(m_root / "dst").isEmpty());
    EXPECT_EQ(ReadFile(m_root / "src/a.txt"), "a.txt");
    EXPECT_EQ(ReadFile(m_root / "src/b.JPG"), "b.JPG");
    EXPECT_EQ(ReadFile(m_root / "src/C.png"), "C.png");
    // Both panes read again, as after a run.
    EXPECT_EQ(text("Lab1"), QStringLiteral("Всего 3 файлов"));
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 0 файлов"));
    // The preview follows the source list, which holds 3 files again, from Summer_1 to Summer_3.
    EXPECT_EQ(text("Lab_File"), QStringLiteral("Summer_1\n\nSummer_3"));
    EXPECT_TRUE(child<QWidget>(*m_form, "But_Start")->isEnabled());
    // The focus goes back to the list the key was pressed in.
    EXPECT_EQ(m_form->focusWidget(), child<QWidget>(*m_form, "FLBox2"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The run is taken back: there is nothing left to ask about.
    pressCtrlZ("FLBox2");
    EXPECT_EQ(answers.boxes().size(), 1u);
}

// A rename cut off before its first file moved: the start finishes it, tells so in a box, and
// Ctrl+Z takes it back as it takes back any run.
TEST_F(MainWindowUndo, ARunTheStartFinishedIsToldAndUndone)
{
    // A batch record made without the window: prefix p, numbers from 1 for 3 files, and the source
    // folder as destination, so the rename is in place.
    TBatchSettings settings;
    settings.Rule.Prefix = "p";
    settings.Rule.Start = 1;
    settings.Rule.Count = 3;
    settings.DestFolder = m_root / "src/";
    PosixFileSystem fs;
    // The files are given in this order, C.png first, and the recovered names below follow it:
    // C.png becomes p1.png, a.txt becomes p2.txt and b.JPG becomes p3.jpg.
    const auto record = RecordBatch(
        settings, {m_root / "src/C.png", m_root / "src/a.txt", m_root / "src/b.JPG"}, fs);
    {
        RunJournal journal(PosixCalls::system());
        ASSERT_EQ(journal.create(EnginePlaces::current().stateFolder, record.runId,
                                 EncodeRunRecord(record)),
                  0);
        // keep() is called before the journal leaves its scope, and the recovery below finds the
        // record, as it would after a run cut off before its first file moved.
        journal.keep();
    }
    std::vector<RecoveredRun> recovered;
    // Recovery finishes the one cut-off run, so the files already carry their new names.
    ASSERT_EQ(RecoverCutOffRuns(PosixCalls::system(), &recovered), 1);
    ASSERT_EQ(visibleFiles(m_root / "src"), QStringList({"p1.png", "p2.txt", "p3.jpg"}));

    // Ok for the recovery report and Yes for the undo question, in that order.
    BoxAnswerer answers({QMessageBox::Ok, QMessageBox::Yes});
    m_form->reportRecovery(recovered);
    // Only the report is shown until Ctrl+Z is pressed.
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes().at(0).icon, QMessageBox::Information);
    EXPECT_EQ(answers.boxes().at(0).text,
              QStringLiteral("Прерванное переименование 3 файлов в папке\n%1\nзавершено. Его "
                             "можно отменить (Ctrl+Z).")
                  .arg(QString::fromStdString(m_root / "src")));

    // The recovered run is in the history like any other, so Ctrl+Z asks about it in the second
    // box.
    pressCtrlZ("FLBox1");
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_TRUE(answers.boxes().at(1).text.startsWith(
        QStringLiteral("Вернуть прежние имена 3 файлам в папке\n%1?")
            .arg(QString::fromStdString(m_root / "src"))));
    // The Yes restored the original names.
    EXPECT_EQ(visibleFiles(m_root / "src"), QStringList({"C.png", "a.txt", "b.JPG"}));
}

} // namespace
