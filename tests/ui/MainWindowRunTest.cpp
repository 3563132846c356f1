// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "controls/QuilloryApplication.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "support/CaseName.h"
#include "support/ExpectIoError.h"
#include "support/PrivateHome.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cerrno>

namespace {

// The controls whose enabled state expectControlsEnabled checks after a run. Edit_Mask is the only
// one whose expected state depends on the argument, and But_Close is checked apart from the list.
const char *const DirectChildren[] = {"GBox1",     "GBox_Sost", "GBox2",  "CBox_Del",  "But_Help",
                                      "But_Start", "GBox_Name", "RGroup", "Edit_Mask", "BitBtn1"};

// A source folder of three files and an empty destination; the window starts in the source.
class MainWindowRun : public ::testing::Test
{
protected:
    // The folders are made here and the files in SetUp, because AsksForEachSystemNameAndStopsAtNo
    // calls SetUp again to write the files back into folders that already exist.
    MainWindowRun()
    {
        m_root.folder("src");
        m_root.folder("dst");
    }

    void SetUp() override
    {
        // Each file's content is its own name, so a test can read which file ended up under which
        // new name.
        for (const char *name : {"b.JPG", "a.txt", "C.png"})
            m_root.write(std::string("src/") + name, name);
    }

    void openWindow()
    {
        // The window is built per test, after anything the test changed beforehand, such as the
        // translator removed in QuestionButtonsReadDaAndNet.
        m_form = std::make_unique<TForm1>();
        ASSERT_TRUE(showActive(m_form.get()));
    }

    void setDestination(const QString &relative)
    {
        child<TDirectoryListBox>(*m_form, "DLBox2")->setDirectory(m_root / relative.toStdString());
    }

    void setOptions(const QString &prefix, const QString &start)
    {
        auto *prefixField = child<QLineEdit>(*m_form, "Edit_Simv");
        prefixField->setFocus();
        // typeText adds to what the prefix field holds, while retype replaces the start number
        // wholly.
        typeText(prefixField, prefix);
        auto *number = child<QLineEdit>(*m_form, "RxSpin_Numb");
        number->setFocus();
        retype(number, start);
    }

    // The run starts and finishes inside this click: the tests check its results as soon as it
    // returns.
    void clickStart() { QTest::mouseClick(child<QWidget>(*m_form, "But_Start"), Qt::LeftButton); }

    QString text(const char *name) const { return shownText(child<QWidget>(*m_form, name)); }

    // Every control is back, the extension field following the extension choice.
    void expectControlsEnabled(bool extensionField) const
    {
        for (const char *name : DirectChildren) {
            SCOPED_TRACE(name);
            // Edit_Mask follows the extension choice; every other listed control must be enabled.
            const bool expected =
                QLatin1String(name) == QLatin1String("Edit_Mask") ? extensionField : true;
            EXPECT_EQ(child<QWidget>(*m_form, name)->isEnabled(), expected);
        }
        EXPECT_TRUE(child<QWidget>(*m_form, "But_Close")->isEnabled());
    }

    TempFolder m_root;
    // Declared after m_root, whose folder it needs; the run's working folder is the source.
    WorkingFolder m_cwd{m_root / "src"};
    std::unique_ptr<TForm1> m_form;
};

TEST_F(MainWindowRun, MovesEveryFileUnderItsNewName)
{
    openWindow();
    setDestination(QStringLiteral("dst"));
    setOptions(QStringLiteral("Summer_"), QStringLiteral("45"));
    clickStart();

    EXPECT_TRUE(visibleFiles(m_root / "src").isEmpty());
    // The numbers follow the names sorted without regard to case (a, b, C), and each extension is
    // lowered: a.txt gets 45, b.JPG gets 46 and C.png gets 47.
    EXPECT_EQ(visibleFiles(m_root / "dst"),
              QStringList({"Summer_45.txt", "Summer_46.jpg", "Summer_47.png"}));
    EXPECT_EQ(ReadFile(m_root / "dst/Summer_45.txt"), "a.txt");
    EXPECT_EQ(ReadFile(m_root / "dst/Summer_46.jpg"), "b.JPG");
    EXPECT_EQ(ReadFile(m_root / "dst/Summer_47.png"), "C.png");

    EXPECT_EQ(text("Lab1"), QStringLiteral("Всего 0 файлов"));
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 3 файлов"));
    // The preview is worked out for the list now shown: the start is still 45 and the source holds
    // 0 files, so the last name is 45 + 0 − 1 = 44.
    EXPECT_EQ(text("Lab_File"), QStringLiteral("Summer_45\n\nSummer_44"));
    EXPECT_EQ(text("But_Start"), QStringLiteral("Переименовать"));
    // false: the run used the default extension choice, which leaves the extension field disabled.
    expectControlsEnabled(false);
    // The run leaves no file current in the source list.
    EXPECT_TRUE(child<TFileListBox>(*m_form, "FLBox1")->FileName().empty());
}

TEST_F(MainWindowRun, RenamesInPlaceFromTheKeyboard)
{
    openWindow();
    setOptions(QStringLiteral("x"), QStringLiteral("9"));
    // BitBtn1 makes the run rename in the source folder itself, as the results below show.
    QTest::mouseClick(child<QWidget>(*m_form, "BitBtn1"), Qt::LeftButton);
    auto *start = child<QWidget>(*m_form, "But_Start");
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);

    // The last number, 11, has two digits, so 9 is padded to 09 to match it.
    EXPECT_EQ(visibleFiles(m_root / "src"), QStringList({"x09.txt", "x10.jpg", "x11.png"}));
    EXPECT_EQ(text("Lab1"), QStringLiteral("Всего 3 файлов"));
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 3 файлов"));
    // Three files remain in the folder, so the preview runs from 9 to 9 + 3 − 1 = 11.
    EXPECT_EQ(text("Lab_File"), QStringLiteral("x09\n\nx11"));
    EXPECT_TRUE(child<TFileListBox>(*m_form, "FLBox1")->FileName().empty());
    EXPECT_EQ(QApplication::focusWidget(), start);
}

TEST_F(MainWindowRun, CopiesWithTheOtherExtension)
{
    openWindow();
    setDestination(QStringLiteral("dst"));
    setOptions(QString(), QStringLiteral("1"));
    // Unchecking CBox_Del makes the run copy, so the sources stay where they are.
    QTest::mouseClick(child<QWidget>(*m_form, "CBox_Del"), Qt::LeftButton, {}, QPoint(6, 10));
    // The second extension choice enables Edit_Mask, whose text then gives every new name its
    // extension.
    QTest::mouseClick(child<QWidget>(*m_form, "RGroup_Item1"), Qt::LeftButton, {}, QPoint(6, 14));
    auto *extension = child<QLineEdit>(*m_form, "Edit_Mask");
    extension->setFocus();
    retype(extension, QStringLiteral("JPG"));
    clickStart();

    EXPECT_EQ(visibleFiles(m_root / "src"), QStringList({"C.png", "a.txt", "b.JPG"}));
    // The prefix is empty, so the names are the numbers alone; the last number, 3, has one digit,
    // so none is padded.
    EXPECT_EQ(visibleFiles(m_root / "dst"), QStringList({"1.JPG", "2.JPG", "3.JPG"}));
    EXPECT_EQ(ReadFile(m_root / "dst/2.JPG"), "b.JPG");
    EXPECT_EQ(text("Lab1"), QStringLiteral("Всего 3 файлов"));
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 3 файлов"));
    EXPECT_EQ(text("Lab_File"), QStringLiteral("1\n\n3"));
    EXPECT_EQ(text("But_Start"), QStringLiteral("Копировать"));
    EXPECT_FALSE(child<QCheckBox>(*m_form, "CBox_Del")->isChecked());
    expectControlsEnabled(true);
    EXPECT_EQ(extension->text(), QStringLiteral("JPG"));
}

TEST_F(MainWindowRun, ShowsABusyCursorAndKeepsTheWindowDisabledWhileItRuns)
{
    openWindow();
    setDestination(QStringLiteral("dst"));
    bool probed = false;
    // Events are still handled during the run: this one looks at the window from inside it.
    QTimer::singleShot(0, m_form.get(), [&] {
        probed = true;
        // An ASSERT inside the lambda returns from the lambda only, so a missing cursor skips the
        // checks below it without ending the test.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_FALSE(child<QWidget>(*m_form, "But_Start")->isEnabled());
        EXPECT_FALSE(child<QWidget>(*m_form, "GBox1")->isEnabled());
        EXPECT_TRUE(child<QWidget>(*m_form, "But_Close")->isEnabled());
    });
    clickStart();
    // The timer can only fire while events are processed, so probed being set shows the checks
    // above ran during the run.
    EXPECT_TRUE(probed);
    // The run restores the cursor on its way out, leaving no override behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    expectControlsEnabled(false);
}

TEST_F(MainWindowRun, EmptyListDoesNothing)
{
    openWindow();
    setDestination(QStringLiteral("dst"));
    auto *mask = child<QLineEdit>(*m_form, "Edit1");
    mask->setFocus();
    // No file matches *.zip, so the run has an empty list.
    retype(mask, QStringLiteral("*.zip"));
    // A Yes is ready should any box appear; none may.
    BoxAnswerer answers({QMessageBox::Yes});
    clickStart();
    EXPECT_TRUE(answers.boxes().empty());
    EXPECT_EQ(visibleFiles(m_root / "src").size(), 3);
    EXPECT_TRUE(visibleFiles(m_root / "dst").isEmpty());
}

class SystemFolderQuestion : public MainWindowRun
{
protected:
    // Two more files whose names the run asks about, making five in the source.
    void SetUp() override
    {
        MainWindowRun::SetUp();
        m_root.write("src/WIN.INI", "ini");
        m_root.write("src/desk.cpl", "cpl");
    }
};

struct AsksForEachSystemNameAndStopsAtNoCase
{
    const char *name;
    // answers are the replies given to the boxes in order, questions the number of boxes expected,
    // runs whether all files move.
    QList<QMessageBox::StandardButton> answers;
    std::size_t questions;
    bool runs;
};

// One question per system-named file, and any answer other than Yes stops at once: a No to the
// first asks one question, and only two Yeses let the run move all five files.
const AsksForEachSystemNameAndStopsAtNoCase AsksForEachSystemNameAndStopsAtNoCases[] = {
    {.name = "no to the first", .answers = {QMessageBox::No}, .questions = 1, .runs = false},
    {.name = "yes then no",
     .answers = {QMessageBox::Yes, QMessageBox::No},
     .questions = 2,
     .runs = false},
    {.name = "box closed without an answer",
     .answers = {QMessageBox::Cancel},
     .questions = 1,
     .runs = false},
    {.name = "yes to both",
     .answers = {QMessageBox::Yes, QMessageBox::Yes},
     .questions = 2,
     .runs = true},
};

class AsksForEachSystemNameAndStopsAtNo
    : public SystemFolderQuestion,
      public ::testing::WithParamInterface<AsksForEachSystemNameAndStopsAtNoCase>
{
};

TEST_P(AsksForEachSystemNameAndStopsAtNo, Case)
{
    const AsksForEachSystemNameAndStopsAtNoCase &c = GetParam();
    openWindow();
    setDestination(QStringLiteral("dst"));
    // Saved so a refused run can be shown to leave the preview as it was.
    const QString preview = text("Lab_File");
    BoxAnswerer answers(c.answers);
    clickStart();

    // Stops the case if the count differs, before the boxes are checked one by one.
    ASSERT_EQ(answers.boxes().size(), c.questions);
    for (const auto &box : answers.boxes()) {
        EXPECT_EQ(box.title, QStringLiteral("Quillory  ver 1.0"));
        EXPECT_EQ(box.text, QStringLiteral("Вы находитесь в системной папке!\n"
                                           "Все-равно продолжить переименование?"));
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
        EXPECT_EQ(box.owner, m_form.get());
        // Qt's own texts speak Russian like the rest of the program.
        EXPECT_EQ(box.buttonTexts.value(QMessageBox::Yes), QStringLiteral("&Да"));
        EXPECT_EQ(box.buttonTexts.value(QMessageBox::No), QStringLiteral("&Нет"));
    }
    // Five are the three ordinary files plus the two system-named ones.
    EXPECT_EQ(visibleFiles(m_root / "src").size(), c.runs ? 0 : 5);
    EXPECT_EQ(visibleFiles(m_root / "dst").size(), c.runs ? 5 : 0);
    if (!c.runs) {
        EXPECT_EQ(text("Lab_File"), preview);
    }
    expectControlsEnabled(false);
    if (c.runs) {
        // Put the files back for the next case.
        for (const QString &name : visibleFiles(m_root / "dst"))
            QFile::remove(QString::fromStdString(m_root / "dst/") + name);
        // SetUp is virtual, so this call goes through SystemFolderQuestion::SetUp and writes all
        // five files into src again; the folders exist from the constructor.
        SetUp();
    }
}

INSTANTIATE_TEST_SUITE_P(SystemFolderQuestion, AsksForEachSystemNameAndStopsAtNo,
                         ::testing::ValuesIn(AsksForEachSystemNameAndStopsAtNoCases),
                         CaseName<AsksForEachSystemNameAndStopsAtNoCase>);

// Qt's Russian texts come with qt6-translations-l10n, which the package only recommends: the
// question's buttons read the same without them.
struct QuestionButtonsCase
{
    const char *name;
    bool qtTexts;
};

const QuestionButtonsCase QuestionButtonsCases[] = {
    {.name = "with the Qt translation", .qtTexts = true},
    {.name = "without the Qt translation", .qtTexts = false},
};

class QuestionButtonsReadDaAndNet : public SystemFolderQuestion,
                                    public ::testing::WithParamInterface<QuestionButtonsCase>
{
};

TEST_P(QuestionButtonsReadDaAndNet, Case)
{
    // The application keeps Qt's translator as a child named QtTexts.
    auto *qtTexts = qApp->findChild<QTranslator *>(QStringLiteral("QtTexts"));
    ASSERT_NE(qtTexts, nullptr);
    // The case without the translation means something only if the translator holds texts to
    // remove.
    ASSERT_FALSE(qtTexts->isEmpty()) << "qt6-translations-l10n is installed for the tests";
    if (!GetParam().qtTexts)
        QCoreApplication::removeTranslator(qtTexts);
    // The guard puts the translator back when the test ends, also after an ASSERT returns early,
    // so later tests find it installed.
    const auto restore = qScopeGuard([qtTexts] { QCoreApplication::installTranslator(qtTexts); });
    openWindow();
    setDestination(QStringLiteral("dst"));
    // No stops the run after the first question, so nothing moves.
    BoxAnswerer answers({QMessageBox::No});
    clickStart();

    ASSERT_EQ(answers.boxes().size(), 1u);
    const auto &box = answers.boxes().front();
    // Both cases expect the same texts.
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::Yes), QStringLiteral("&Да"));
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::No), QStringLiteral("&Нет"));
    EXPECT_EQ(visibleFiles(m_root / "dst").size(), 0);
}

INSTANTIATE_TEST_SUITE_P(SystemFolderQuestion, QuestionButtonsReadDaAndNet,
                         ::testing::ValuesIn(QuestionButtonsCases), CaseName<QuestionButtonsCase>);

TEST_F(SystemFolderQuestion, TakesTheWindowsCurrentCaption)
{
    openWindow();
    // The title changes after the window is open, so the box must read it at the time it asks.
    m_form->setWindowTitle(QStringLiteral("Другой заголовок"));
    BoxAnswerer answers({QMessageBox::No});
    clickStart();
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes().at(0).title, QStringLiteral("Другой заголовок"));
}

TEST_F(MainWindowRun, ErrorInTheReReadStillEnablesTheControls)
{
    openWindow();
    setDestination(QStringLiteral("dst"));
    // The source folder vanishes once the run has done its last position: the re-read at its
    // end cannot enter it.
    auto *source = child<TFileListBox>(*m_form, "FLBox1");
    // The form is the context object, so the connection ends with the window.
    QObject::connect(source->selectionModel(), &QItemSelectionModel::currentChanged, m_form.get(),
                     [&](const QModelIndex &current) {
                         // Row 2 is the last of the three files.
                         if (current.row() == 2)
                             QDir(QString::fromStdString(m_root / "src")).removeRecursively();
                     });

    // With QuilloryApplication the error ends in a Critical box; with any other application the
    // test calls the handler itself and the error reaches it through EXPECT_IO_ERROR.
    if (qobject_cast<QuilloryApplication *>(qApp)) {
        BoxAnswerer answers({QMessageBox::Ok});
        clickStart();
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes().at(0).title, QStringLiteral("Quillory  ver 1.0"));
        EXPECT_EQ(answers.boxes().at(0).text, QStringLiteral("File not found."));
        EXPECT_EQ(answers.boxes().at(0).icon, QMessageBox::Critical);
    } else {
        EXPECT_IO_ERROR(m_form->But_StartClick(), "File not found");
    }
    // Either way the controls come back, the cursor is restored and the three files already moved
    // stay in the destination.
    expectControlsEnabled(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(visibleFiles(m_root / "dst").size(), 3);
}

// A run that cannot write its journal touches nothing and says why in the error box.
TEST_F(MainWindowRun, AJournalThatCannotBeWrittenIsReportedAndNothingIsTouched)
{
    // The test checks the error box, which the branches of the test above show only with
    // QuilloryApplication.
    ASSERT_NE(qobject_cast<QuilloryApplication *>(qApp), nullptr);
    openWindow();
    setDestination(QStringLiteral("dst"));
    // No folder can be made under a device file.
    ScopedEnginePlaces places{EnginePlaces{"/dev/null/state/quillory", {}}};

    BoxAnswerer answers({QMessageBox::Ok});
    clickStart();
    ASSERT_EQ(answers.boxes().size(), 1u);
    const BoxAnswerer::Box &box = answers.boxes().at(0);
    EXPECT_EQ(box.title, QStringLiteral("Quillory  ver 1.0"));
    EXPECT_EQ(box.text,
              QStringLiteral("Не удалось записать журнал переименования: Часть пути не является "
                             "папкой."));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    // The journal fails before any file is touched: the source keeps all three files under their
    // old names.
    EXPECT_EQ(visibleFiles(m_root / "src"), QStringList({"C.png", "a.txt", "b.JPG"}));
    EXPECT_TRUE(visibleFiles(m_root / "dst").isEmpty());
    expectControlsEnabled(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The source list's current item follows the run from the first position to the last.
TEST_F(MainWindowRun, TheSourceListSelectsEachPositionUpToTheLast)
{
    openWindow();
    setDestination(QStringLiteral("dst"));
    // Unchecking CBox_Del makes the run copy, so the source files stay where they are.
    QTest::mouseClick(child<QWidget>(*m_form, "CBox_Del"), Qt::LeftButton, {}, QPoint(6, 10));
    auto *list = child<TFileListBox>(*m_form, "FLBox1");
    std::vector<int> selected;
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
                     [&](const QModelIndex &current) {
                         // Only rows both current and selected are recorded; a current index
                         // without a selection is ignored.
                         if (current.isValid() && list->selectionModel()->isSelected(current))
                             selected.push_back(current.row());
                     });
    clickStart();
    ASSERT_FALSE(selected.empty());
    // The last recorded row is 2, the third and last file.
    EXPECT_EQ(selected.back(), 2);
    // The rows being in sorted order shows the selection never went back to an earlier row.
    EXPECT_TRUE(std::is_sorted(selected.begin(), selected.end()));
    EXPECT_EQ(visibleFiles(m_root / "dst").size(), 3);
}

// The preview shows a control character of the prefix as its symbol, the name it stands for
// keeps the character itself.
TEST_F(MainWindowRun, ThePreviewShowsControlCharactersAsSymbols)
{
    openWindow();
    // setText without typing is enough: the preview follows the field's text.
    child<QLineEdit>(*m_form, "Edit_Simv")->setText(QStringLiteral("a\tb"));
    // With start 1 and three files the names run from 1 to 3, and the tab shows as U+2409, the
    // control picture for horizontal tabulation.
    EXPECT_EQ(text("Lab_File"), QStringLiteral("a\u2409b1\n\na\u2409b3"));
}

} // namespace
