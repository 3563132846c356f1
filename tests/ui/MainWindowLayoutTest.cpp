// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "support/CaseName.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

namespace {

class MainWindowLayout : public ::testing::Test
{
protected:
    TempFolder m_root;
    // Members are built in declaration order, so m_root exists before m_cwd takes its path, and
    // m_cwd is in place before m_form is constructed: the form is built while the temporary folder
    // is the working folder. Teardown runs in reverse, form first.
    WorkingFolder m_cwd{m_root.path()};
    TForm1 m_form;
};

TEST_F(MainWindowLayout, IsAFixedWindowWithoutMaximiseButton)
{
    EXPECT_EQ(m_form.windowTitle(), QStringLiteral("Quillory  ver 1.0"));
    // Equal size, minimum and maximum pin the window at 392×423, so it cannot be resized by
    // dragging.
    EXPECT_EQ(m_form.size(), QSize(392, 423));
    EXPECT_EQ(m_form.minimumSize(), QSize(392, 423));
    EXPECT_EQ(m_form.maximumSize(), QSize(392, 423));
    // Each flag is tested bitwise: the maximise hint must be absent while the minimise and close
    // hints stay set.
    EXPECT_FALSE(m_form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(m_form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(m_form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(m_form.font().pixelSize(), 11);
    EXPECT_EQ(m_form.palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

// One row of the placement table; name and parent are object names, found through child<> and
// parentWidget().
struct PlacesEveryControlWithItsCaptionCase
{
    const char *name;
    const char *parent;
    // Compared with QWidget::geometry(), so it is in the parent's coordinates, not the form's.
    QRect geometry;
    const char *text; // nullptr: not checked here
};

// Edit_Mask is a child of Form1 although its rectangle (278..313, 302..321) lies inside RGroup
// (202..381, 254..329), and BitBtn1 (182..209) straddles the gap between GBox1 (12..191) and GBox2
// (202..381); the stacking test below depends on both overlaps.
const PlacesEveryControlWithItsCaptionCase PlacesEveryControlWithItsCaptionCases[] = {
    {.name = "GBox1", .parent = "Form1", .geometry = {12, 8, 180, 240}, .text = "   Откуда   "},
    {.name = "DCBox1", .parent = "GBox1", .geometry = {16, 24, 148, 19}, .text = nullptr},
    {.name = "DLBox1", .parent = "GBox1", .geometry = {16, 48, 148, 84}, .text = nullptr},
    {.name = "FLBox1", .parent = "GBox1", .geometry = {16, 137, 148, 69}, .text = nullptr},
    {.name = "Edit1", .parent = "GBox1", .geometry = {16, 211, 36, 20}, .text = "*.*"},
    {.name = "Lab1", .parent = "GBox1", .geometry = {56, 211, 108, 20}, .text = nullptr},
    {.name = "GBox2", .parent = "Form1", .geometry = {202, 8, 180, 240}, .text = "   Куда   "},
    {.name = "DCBox2", .parent = "GBox2", .geometry = {16, 24, 148, 19}, .text = nullptr},
    {.name = "DLBox2", .parent = "GBox2", .geometry = {16, 48, 148, 84}, .text = nullptr},
    {.name = "FLBox2", .parent = "GBox2", .geometry = {16, 137, 148, 69}, .text = nullptr},
    {.name = "Edit2", .parent = "GBox2", .geometry = {16, 211, 36, 20}, .text = "*.*"},
    {.name = "Lab2", .parent = "GBox2", .geometry = {56, 211, 108, 20}, .text = nullptr},
    {.name = "GBox_Sost",
     .parent = "Form1",
     .geometry = {12, 254, 180, 76},
     .text = "Состав имени нового файла"},
    {.name = "Lab_Simv",
     .parent = "GBox_Sost",
     .geometry = {8, 24, 56, 40},
     .text = "Нач симв\n\nНач номер"},
    {.name = "Edit_Simv", .parent = "GBox_Sost", .geometry = {64, 22, 100, 20}, .text = ""},
    {.name = "RxSpin_Numb", .parent = "GBox_Sost", .geometry = {86, 47, 56, 20}, .text = "1"},
    {.name = "RGroup",
     .parent = "Form1",
     .geometry = {202, 254, 180, 76},
     .text = "Расширение нового файла"},
    {.name = "RGroup_Item0",
     .parent = "RGroup",
     .geometry = {8, 14, 170, 29},
     .text = "Исходного файла"},
    {.name = "RGroup_Item1", .parent = "RGroup", .geometry = {8, 43, 170, 29}, .text = "Другое"},
    {.name = "Edit_Mask", .parent = "Form1", .geometry = {278, 302, 36, 20}, .text = "bmp"},
    {.name = "GBox_Name",
     .parent = "Form1",
     .geometry = {12, 336, 180, 76},
     .text = "Имя нового файла"},
    {.name = "Lab_Name",
     .parent = "GBox_Name",
     .geometry = {8, 24, 56, 40},
     .text = "Начальн\n\nКонечн"},
    {.name = "Lab_File", .parent = "GBox_Name", .geometry = {64, 24, 110, 40}, .text = nullptr},
    {.name = "CBox_Del",
     .parent = "Form1",
     .geometry = {202, 336, 180, 20},
     .text = "Удалять исходные файлы"},
    {.name = "But_Start",
     .parent = "Form1",
     .geometry = {202, 358, 180, 25},
     .text = "Переименовать"},
    {.name = "But_Help", .parent = "Form1", .geometry = {202, 387, 88, 25}, .text = "Помощь"},
    {.name = "But_Close", .parent = "Form1", .geometry = {294, 387, 88, 25}, .text = "Закрыть"},
    {.name = "BitBtn1", .parent = "Form1", .geometry = {182, 88, 28, 28}, .text = "==>"},
};

class PlacesEveryControlWithItsCaption
    : public MainWindowLayout,
      public ::testing::WithParamInterface<PlacesEveryControlWithItsCaptionCase>
{
};

TEST_P(PlacesEveryControlWithItsCaption, Case)
{
    const PlacesEveryControlWithItsCaptionCase &c = GetParam();
    auto *widget = child<QWidget>(m_form, c.name);
    // ASSERT stops the case before parentWidget() would be called on a null pointer.
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
    EXPECT_EQ(widget->geometry(), c.geometry);
    if (c.text) {
        // The table holds Cyrillic captions as UTF-8 literals, so they are decoded with fromUtf8,
        // while parent names are plain ASCII and use fromLatin1.
        EXPECT_EQ(shownText(widget), QString::fromUtf8(c.text));
    }
}

// CaseName<…> is passed as the name generator, so each instance gets its own name in the test
// listing.
INSTANTIATE_TEST_SUITE_P(MainWindowLayout, PlacesEveryControlWithItsCaption,
                         ::testing::ValuesIn(PlacesEveryControlWithItsCaptionCases),
                         CaseName<PlacesEveryControlWithItsCaptionCase>);

TEST_F(MainWindowLayout, StacksTheExtensionFieldAndTheArrowButtonOnTop)
{
    // Later controls lie above earlier ones where they overlap.
    EXPECT_EQ(m_form.childAt(296, 312), child<QWidget>(m_form, "Edit_Mask"));
    // (188,102) lies in both GBox1 and BitBtn1, and (205,102) in both GBox2 and BitBtn1; childAt
    // must return the button at both points, on either side of the seam between the boxes.
    EXPECT_EQ(m_form.childAt(188, 102), child<QWidget>(m_form, "BitBtn1"));
    EXPECT_EQ(m_form.childAt(205, 102), child<QWidget>(m_form, "BitBtn1"));
    // The second radio item is level with the extension field beside it.
    auto *other = child<QWidget>(m_form, "RGroup_Item1");
    auto *mask = child<QWidget>(m_form, "Edit_Mask");
    // The item's centre is mapped from its own coordinates to the form's: (0+28)/2 = 14 inside the
    // item, plus its offset 43 in RGroup, plus RGroup's 254, gives 311, the same as Edit_Mask's
    // centre (302+321)/2 = 311.
    const int itemMiddle = other->mapTo(&m_form, other->rect().center()).y();
    EXPECT_NEAR(itemMiddle, mask->geometry().center().y(), 1);
}

// Five whole rows each: 16-pixel folder rows and 13-pixel file rows. A working folder whose
// chain from the root fills the folder list still shows the root at the top.
TEST(MainWindowLists, ShowFiveWholeRowsWithTheRootInViewAtStart)
{
    TempFolder root;
    QString deep = QString::fromStdString(root.path());
    // Appends d0, d1, … until the cleaned path holds four slashes, e.g. /tmp/x (two slashes)
    // becomes /tmp/x/d0/d1. The path is only built as a string here; the root plus four components
    // give a five-entry chain.
    for (int level = 0; QDir::cleanPath(deep).count(QLatin1Char('/')) < 4; ++level)
        deep += QStringLiteral("/d%1").arg(level);
    // A root already deeper than four slashes gets no levels added and would need more than five
    // rows, so the test skips instead of failing.
    if (QDir::cleanPath(deep).count(QLatin1Char('/')) > 4)
        GTEST_SKIP() << "the temporary folder lies too deep: " << deep.toStdString();
    WorkingFolder cwd(deep.toStdString());
    TForm1 form;
    ASSERT_TRUE(showActive(&form));

    auto *folders = child<QListWidget>(form, "DLBox1");
    // Row 4 is the last of the five chain entries, i.e. the working folder itself.
    ASSERT_EQ(folders->currentRow(), 4);
    EXPECT_EQ(folders->visualItemRect(folders->item(0)).top(), 0);
    // Row 0 at the top and row 4 ending at pixel 79 mean the list is not scrolled and exactly five
    // 16-pixel rows fill the 80-pixel viewport.
    EXPECT_EQ(folders->visualItemRect(folders->item(4)).bottom(), 5 * 16 - 1);
    EXPECT_EQ(folders->viewport()->height(), 5 * 16);

    auto *files = child<QAbstractItemView>(form, "FLBox1");
    // Five 13-pixel file rows give 65 pixels.
    EXPECT_EQ(files->viewport()->height(), 5 * 13);
}

TEST_F(MainWindowLayout, UsesTheButtonFontsAndLimits)
{
    for (const char *name : {"But_Start", "But_Help", "But_Close"}) {
        // SCOPED_TRACE names the button in any failure message from this iteration.
        SCOPED_TRACE(name);
        const QFont font = child<QWidget>(m_form, name)->font();
        EXPECT_EQ(font.pixelSize(), 13);
        EXPECT_TRUE(font.bold());
    }
    EXPECT_EQ(child<QWidget>(m_form, "BitBtn1")->font().pixelSize(), 11);
    EXPECT_FALSE(child<QWidget>(m_form, "BitBtn1")->font().bold());

    struct Case
    {
        const char *name;
        int maxLength;
    };
    for (const Case &c : {Case{"Edit_Simv", 64}, Case{"Edit_Mask", 8}, Case{"Edit1", 8},
                          Case{"Edit2", 8}, Case{"RxSpin_Numb", 4}}) {
        SCOPED_TRACE(c.name);
        // RxSpin_Numb is fetched as a QLineEdit, so its length limit of 4 is checked the same way
        // as the plain edit fields.
        EXPECT_EQ(child<QLineEdit>(m_form, c.name)->maxLength(), c.maxLength);
    }
}

TEST_F(MainWindowLayout, StartsWithTheStoredOptionsAndFocusOnTheSourceFolders)
{
    ASSERT_TRUE(showActive(&m_form));
    EXPECT_EQ(child<QLineEdit>(m_form, "Edit_Simv")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(m_form, "RxSpin_Numb")->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QRadioButton>(m_form, "RGroup_Item0")->isChecked());
    // The extension field starts disabled because the first radio item is the checked one.
    EXPECT_FALSE(child<QWidget>(m_form, "Edit_Mask")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(m_form, "CBox_Del")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(m_form, "DLBox1"));
}

// Presses the key on whichever widget has focus and records the focus owner after each press. It
// needs a focused widget before every step; a step that leaves no focus would make objectName()
// run on null.
QStringList tabWalk(Qt::Key key, int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        names << QApplication::focusWidget()->objectName();
    }
    return names;
}

TEST_F(MainWindowLayout, TabWalksTheControlsInTheirOrder)
{
    ASSERT_TRUE(showActive(&m_form));
    // Focus starts on DLBox1, so the walk begins at DCBox1 and ends back at DLBox1, closing the
    // cycle. Only the checked radio item RGroup_Item0 is a stop, and the disabled Edit_Mask is
    // skipped.
    const QStringList forward = {"DCBox1",      "FLBox1",       "Edit1",    "DLBox2",
                                 "DCBox2",      "FLBox2",       "Edit2",    "Edit_Simv",
                                 "RxSpin_Numb", "RGroup_Item0", "CBox_Del", "But_Start",
                                 "But_Help",    "But_Close",    "BitBtn1",  "DLBox1"};
    EXPECT_EQ(tabWalk(Qt::Key_Tab, int(forward.size())), forward);

    // Reversing the list without its final DLBox1 gives BitBtn1, But_Close, …, DCBox1; appending
    // DLBox1 closes the backward cycle in the same 16 steps.
    QStringList backward(forward.rbegin() + 1, forward.rend());
    backward << QStringLiteral("DLBox1");
    EXPECT_EQ(tabWalk(Qt::Key_Backtab, int(backward.size())), backward);

    // With "Другое" chosen the tab stop is that item, and the extension field follows it.
    QTest::mouseClick(child<QWidget>(m_form, "RGroup_Item1"), Qt::LeftButton, {}, QPoint(6, 14));
    // Focus is placed directly on the number field so that three Tabs cover exactly the changed
    // part of the order.
    child<QWidget>(m_form, "RxSpin_Numb")->setFocus();
    EXPECT_EQ(tabWalk(Qt::Key_Tab, 3), QStringList({"RGroup_Item1", "Edit_Mask", "CBox_Del"}));
}

TEST_F(MainWindowLayout, StartCaptionFollowsTheCheckBox)
{
    ASSERT_TRUE(showActive(&m_form));
    auto *check = child<QCheckBox>(m_form, "CBox_Del");
    auto *start = child<QPushButton>(m_form, "But_Start");
    // The preview is captured first to show that toggling the check box does not change it.
    const QString preview = shownText(child<QWidget>(m_form, "Lab_File"));
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(start->text(), QStringLiteral("Копировать"));
    // Space on the focused check box toggles it back, covering the keyboard route as well as the
    // mouse.
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(start->text(), QStringLiteral("Переименовать"));
    EXPECT_EQ(shownText(child<QWidget>(m_form, "Lab_File")), preview);
}

TEST_F(MainWindowLayout, ExtensionFieldIsEnabledExactlyForTheOtherChoice)
{
    ASSERT_TRUE(showActive(&m_form));
    auto *mask = child<QLineEdit>(m_form, "Edit_Mask");
    auto *source = child<QRadioButton>(m_form, "RGroup_Item0");
    auto *other = child<QRadioButton>(m_form, "RGroup_Item1");
    const QString preview = shownText(child<QWidget>(m_form, "Lab_File"));

    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, 14));
    EXPECT_TRUE(mask->isEnabled());
    EXPECT_EQ(mask->text(), QStringLiteral("bmp"));
    // Up on the checked radio item moves the check to the item above in the same group; the
    // field's "bmp" text survives both changes.
    QTest::keyClick(other, Qt::Key_Up);
    EXPECT_TRUE(source->isChecked());
    EXPECT_FALSE(mask->isEnabled());
    EXPECT_EQ(mask->text(), QStringLiteral("bmp"));
    EXPECT_EQ(shownText(child<QWidget>(m_form, "Lab_File")), preview);
}

// The count labels keep their 108 pixels and narrow their letters so a six-digit count shows
// whole: no column at either edge is drawn on.
TEST_F(MainWindowLayout, CountLabelsShowASixDigitCountWhole)
{
    for (const char *name : {"Lab1", "Lab2"}) {
        // Each label is tried with the smallest and the largest six-digit count.
        auto *label = child<QLabel>(m_form, name);
        for (const QString &text :
             {QStringLiteral("Всего 100000 файлов"), QStringLiteral("Всего 999999 файлов")}) {
            SCOPED_TRACE(std::string(name) + " " + text.toStdString());
            label->setText(text);
            EXPECT_EQ(label->width(), 108);
            EXPECT_EQ(label->font().pixelSize(), 11);
            // The measured text must fit the contents rectangle while the width stays 108 and the
            // pixel size 11.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width());
            const QImage image = label->grab().toImage();
            // The top-left pixel serves as the background colour; any other colour in the first or
            // last column means a glyph reached that edge.
            const QColor face = image.pixelColor(0, 0);
            for (int y = 0; y < image.height(); ++y) {
                EXPECT_EQ(image.pixelColor(0, y), face);
                EXPECT_EQ(image.pixelColor(image.width() - 1, y), face);
            }
        }
    }
}

// Measures the widest line of a multi-line caption: "Нач симв\n\nНач номер" is the larger of its
// two text lines, and the empty middle line counts as 0.
int captionWidth(const QWidget *control, const QString &caption)
{
    int width = 0;
    for (const QString &line : caption.split(u'\n'))
        width = std::max(width, control->fontMetrics().horizontalAdvance(line));
    return width;
}

// The room a control's style leaves for its caption.
int captionRoom(QWidget *control)
{
    // For buttons, check boxes and radio buttons the room is the style's contents sub-rectangle,
    // computed from an option filled by initFrom with the widget's state, rectangle and font.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
            .width();
    }
    if (auto *check = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
    }
    if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        return radio->style()
            ->subElementRect(QStyle::SE_RadioButtonContents, &option, radio)
            .width();
    }
    // A group box's title room is taken as its width less two average character widths.
    if (auto *box = qobject_cast<QGroupBox *>(control))
        return box->width() - 2 * box->fontMetrics().averageCharWidth();
    return control->contentsRect().width();
}

// A text that fits in the design's font must fit here too.
TEST_F(MainWindowLayout, EveryCaptionFitsItsControl)
{
    // The help window's controls are scanned too, so its captions meet the same rule.
    TForm2 help;
    // findChildren searches recursively, so radio items and controls nested in group boxes are
    // included.
    QList<QWidget *> controls = m_form.findChildren<QWidget *>();
    controls += help.findChildren<QWidget *>();
    int checked = 0;
    for (QWidget *control : controls) {
        const bool captioned = qobject_cast<QLabel *>(control) ||
                               qobject_cast<QAbstractButton *>(control) ||
                               qobject_cast<QGroupBox *>(control);
        const QString caption = shownText(control);
        // Controls without a caption kind, with an empty caption, or named SText_PName are
        // skipped.
        if (!captioned || caption.isEmpty() || control->objectName() == "SText_PName")
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_LE(captionWidth(control, caption), captionRoom(control)) << caption.toStdString();
        ++checked;
    }
    // A lower bound on the number of checked captions keeps the filter above from silently
    // skipping everything.
    EXPECT_GE(checked, 19);
}

// Whatever the user's locale: the tests run in the C locale.
TEST_F(MainWindowLayout, EditFieldsOfferTheirContextMenuInRussian)
{
    ASSERT_TRUE(showActive(&m_form));
    for (const char *name : {"Edit1", "Edit_Simv", "RxSpin_Numb"}) {
        SCOPED_TRACE(name);
        auto *edit = child<QLineEdit>(m_form, name);
        // A synthetic mouse context-menu event at local (5,5), with the matching global position,
        // opens the field's standard menu as a popup.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &click);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList items;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                items << action->text().section(u'\t', 0, 0);
        }
        // The menu is closed before comparing, so a mismatch does not leave a popup open for the
        // next field.
        menu->close();
        EXPECT_EQ(items, QStringList({"&Отменить действие", "&Повторить действие", "&Вырезать",
                                      "&Копировать", "В&ставить", "Удалить", "Выделить всё"}));
    }
}

TEST_F(MainWindowLayout, EscClosesTheWindowFromAnyControl)
{
    for (const char *name : {"DLBox1", "DCBox1", "FLBox1", "Edit1", "Edit_Simv", "RxSpin_Numb",
                             "RGroup_Item0", "CBox_Del", "But_Start", "BitBtn1"}) {
        SCOPED_TRACE(name);
        // A fresh form for each control, because the previous iteration's form has been closed.
        TForm1 form;
        ASSERT_TRUE(showActive(&form));
        QWidget *control = child<QWidget>(form, name);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(form.isVisible()) << "Shift+Esc is no Cancel";
        // Shift+Esc must leave the window open; plain Esc must then close it.
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(MainWindowLayout, EscFirstClosesAnOpenDropDown)
{
    ASSERT_TRUE(showActive(&m_form));
    auto *drives = child<QComboBox>(m_form, "DCBox1");
    ASSERT_NE(drives, nullptr);
    drives->setFocus();
    drives->showPopup();
    // The popup list lives in its own window, so visibility is checked on view()->window().
    QWidget *popup = drives->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));

    // The first Esc reaches the popup, which has focus, and closes only the drop-down; the form
    // stays visible.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }));
    EXPECT_TRUE(m_form.isVisible());

    // The second Esc, now on the form's control, closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(m_form.isVisible());
}

TEST_F(MainWindowLayout, EscWithAltOrCtrlLeavesTheWindowOpen)
{
    ASSERT_TRUE(showActive(&m_form));
    auto *prefix = child<QWidget>(m_form, "Edit_Simv");
    prefix->setFocus();
    for (Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        // SCOPED_TRACE shows the modifier as its integer value.
        SCOPED_TRACE(int(held));
        QTest::keyClick(prefix, Qt::Key_Escape, held);
        EXPECT_TRUE(m_form.isVisible());
    }
}

// Runs the event loop as the program does and reports how it ended.
int runUntilQuit(const std::function<void()> &action)
{
    // A zero-delay timer queues the action so it runs once exec() has started the loop.
    QTimer::singleShot(0, action);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If nothing quits within 10 seconds, the watchdog ends the loop with 99, so a route that
    // never quits fails instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    // Returns exec()'s exit code, which is what each closing route is judged by.
    return QCoreApplication::exec();
}

struct EveryRouteEndsTheProgramWithCodeZeroCase
{
    const char *name;
    std::function<void(TForm1 &)> close;
};

// Three routes: a click on the close button, Esc in the prefix field, and close() as the title-bar
// close box does.
const EveryRouteEndsTheProgramWithCodeZeroCase EveryRouteEndsTheProgramWithCodeZeroCases[] = {
    {.name = "close button",
     .close =
         [](TForm1 &form) {
             QTest::mouseClick(child<QWidget>(form, "But_Close"), Qt::LeftButton);
         }},
    {.name = "Esc",
     .close =
         [](TForm1 &form) { QTest::keyClick(child<QWidget>(form, "Edit_Simv"), Qt::Key_Escape); }},
    {.name = "close box", .close = [](TForm1 &form) { form.close(); }},
};

class EveryRouteEndsTheProgramWithCodeZero
    : public ::testing::Test,
      public ::testing::WithParamInterface<EveryRouteEndsTheProgramWithCodeZeroCase>
{
};

TEST_P(EveryRouteEndsTheProgramWithCodeZero, Case)
{
    const EveryRouteEndsTheProgramWithCodeZeroCase &c = GetParam();
    TForm1 main;
    TForm2 help;
    // The help window is attached before the main window is shown, so But_Help can open it.
    main.setHelpWindow(&help);
    ASSERT_TRUE(showActive(&main));
    QTest::mouseClick(child<QWidget>(main, "But_Help"), Qt::LeftButton);
    // Help is open when the main window closes, so the exit code shows that closing the main
    // window ends the program even with a second window still visible.
    ASSERT_TRUE(help.isVisible());
    // The lambda captures c and main by reference; both outlive it because exec() returns before
    // the test body ends.
    EXPECT_EQ(runUntilQuit([&] { c.close(main); }), 0);
    EXPECT_FALSE(main.isVisible());
}

INSTANTIATE_TEST_SUITE_P(MainWindowClosing, EveryRouteEndsTheProgramWithCodeZero,
                         ::testing::ValuesIn(EveryRouteEndsTheProgramWithCodeZeroCases),
                         CaseName<EveryRouteEndsTheProgramWithCodeZeroCase>);

} // namespace
