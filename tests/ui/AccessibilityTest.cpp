// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "controls/TRxSpinEdit.h"
#include "support/CaseName.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

namespace {

// Which of the two windows a case looks at.
enum class Window { Main, Help };

// Both windows as a screen reader meets them, in a folder of three files.
class Windows
{
public:
    // The order matters. The files come first, then the working folder, then the forms, and the
    // cases expect the forms to show this folder with its three files (Lab1 counts 3).
    Windows()
    {
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            m_root.write(name, name);
        // The optional lets the working folder be entered in the body, after the files are
        // written. Members go in reverse order, so the forms are destroyed before the working
        // folder is left and the temporary folder removed.
        m_cwd.emplace(m_root.path());
        m_main = std::make_unique<TForm1>();
        m_help = std::make_unique<TForm2>();
        m_main->setHelpWindow(m_help.get());
    }

    QWidget &window(Window which) const
    {
        // The cast gives both branches of the conditional the same type.
        return which == Window::Main ? static_cast<QWidget &>(*m_main) : *m_help;
    }
    TForm1 &main() const { return *m_main; }
    // The last part of the temporary folder's path. For example, /tmp/quillory-test-Ab12Cd gives
    // quillory-test-Ab12Cd, the name the folder list's current item is expected to bear.
    QString rootName() const { return QString::fromStdString(m_root.path()).section('/', -1); }

private:
    TempFolder m_root;
    std::optional<WorkingFolder> m_cwd;
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<TForm2> m_help;
};

// EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value. Callers
// assert on the result themselves.
QAccessibleInterface *accessible(QWidget *widget)
{
    QAccessibleInterface *found = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(found, nullptr) << widget->objectName().toStdString();
    return found;
}

// Every control under a window in the accessible tree, the window first. The items of a list,
// a drop-down list or a spin button are what it holds, and the parts of a text field are its
// scrolling machinery, not controls of their own.
void forEachControl(QAccessibleInterface *node,
                    const std::function<void(QAccessibleInterface *)> &visit)
{
    // Pre-order, so the window itself is visited first.
    visit(node);
    const QAccessible::Role role = node->role();
    // These roles end the descent: their children are items or inner parts, not controls.
    if (role == QAccessible::List || role == QAccessible::ComboBox ||
        role == QAccessible::SpinBox || role == QAccessible::EditableText)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *kid = node->child(i);
        // An invisible child is skipped along with everything under it, so a window that is not
        // shown yields only itself.
        if (kid && !kid->state().invisible)
            forEachControl(kid, visit);
    }
}

// name becomes the test's name through CaseName. control is the object name looked up.
// accessibleName is UTF-8 compared with what the screen reader is told.
struct ControlCase
{
    const char *name;
    Window window;
    const char *control;
    const char *accessibleName;
    QAccessible::Role role;
};

// Lab1 and Lab2 count the three files Windows writes. In Lab_File's name, the start and end
// numbers 1 and 3 sit between U+2068 and U+2069 isolate marks. There are 29 main-window rows and 6
// help-window rows.
const ControlCase ControlCases[] = {
    {.name = "Form1",
     .window = Window::Main,
     .control = "Form1",
     .accessibleName = "Quillory  ver 1.0",
     .role = QAccessible::Window},
    {.name = "GBox1",
     .window = Window::Main,
     .control = "GBox1",
     .accessibleName = "Откуда",
     .role = QAccessible::Grouping},
    {.name = "DCBox1",
     .window = Window::Main,
     .control = "DCBox1",
     .accessibleName = "Диск — Откуда",
     .role = QAccessible::ComboBox},
    {.name = "DLBox1",
     .window = Window::Main,
     .control = "DLBox1",
     .accessibleName = "Папки — Откуда",
     .role = QAccessible::List},
    {.name = "FLBox1",
     .window = Window::Main,
     .control = "FLBox1",
     .accessibleName = "Файлы — Откуда",
     .role = QAccessible::List},
    {.name = "Edit1",
     .window = Window::Main,
     .control = "Edit1",
     .accessibleName = "Маска файлов — Откуда",
     .role = QAccessible::EditableText},
    {.name = "Lab1",
     .window = Window::Main,
     .control = "Lab1",
     .accessibleName = "Всего 3 файлов — Откуда",
     .role = QAccessible::StaticText},
    {.name = "GBox2",
     .window = Window::Main,
     .control = "GBox2",
     .accessibleName = "Куда",
     .role = QAccessible::Grouping},
    {.name = "DCBox2",
     .window = Window::Main,
     .control = "DCBox2",
     .accessibleName = "Диск — Куда",
     .role = QAccessible::ComboBox},
    {.name = "DLBox2",
     .window = Window::Main,
     .control = "DLBox2",
     .accessibleName = "Папки — Куда",
     .role = QAccessible::List},
    {.name = "FLBox2",
     .window = Window::Main,
     .control = "FLBox2",
     .accessibleName = "Файлы — Куда",
     .role = QAccessible::List},
    {.name = "Edit2",
     .window = Window::Main,
     .control = "Edit2",
     .accessibleName = "Маска файлов — Куда",
     .role = QAccessible::EditableText},
    {.name = "Lab2",
     .window = Window::Main,
     .control = "Lab2",
     .accessibleName = "Всего 3 файлов — Куда",
     .role = QAccessible::StaticText},
    {.name = "GBox_Sost",
     .window = Window::Main,
     .control = "GBox_Sost",
     .accessibleName = "Состав имени нового файла",
     .role = QAccessible::Grouping},
    {.name = "Lab_Simv",
     .window = Window::Main,
     .control = "Lab_Simv",
     .accessibleName = "Нач симв, Нач номер",
     .role = QAccessible::StaticText},
    {.name = "Edit_Simv",
     .window = Window::Main,
     .control = "Edit_Simv",
     .accessibleName = "Нач симв",
     .role = QAccessible::EditableText},
    {.name = "RxSpin_Numb",
     .window = Window::Main,
     .control = "RxSpin_Numb",
     .accessibleName = "Нач номер",
     .role = QAccessible::SpinBox},
    {.name = "RGroup",
     .window = Window::Main,
     .control = "RGroup",
     .accessibleName = "Расширение нового файла",
     .role = QAccessible::Grouping},
    {.name = "RGroup_Item0",
     .window = Window::Main,
     .control = "RGroup_Item0",
     .accessibleName = "Исходного файла",
     .role = QAccessible::RadioButton},
    {.name = "RGroup_Item1",
     .window = Window::Main,
     .control = "RGroup_Item1",
     .accessibleName = "Другое",
     .role = QAccessible::RadioButton},
    {.name = "Edit_Mask",
     .window = Window::Main,
     .control = "Edit_Mask",
     .accessibleName = "Расширение нового файла — Другое",
     .role = QAccessible::EditableText},
    {.name = "GBox_Name",
     .window = Window::Main,
     .control = "GBox_Name",
     .accessibleName = "Имя нового файла",
     .role = QAccessible::Grouping},
    {.name = "Lab_Name",
     .window = Window::Main,
     .control = "Lab_Name",
     .accessibleName = "Начальн, Конечн",
     .role = QAccessible::StaticText},
    {.name = "Lab_File",
     .window = Window::Main,
     .control = "Lab_File",
     .accessibleName = "Начальн: \u20681\u2069; Конечн: \u20683\u2069",
     .role = QAccessible::StaticText},
    {.name = "CBox_Del",
     .window = Window::Main,
     .control = "CBox_Del",
     .accessibleName = "Удалять исходные файлы",
     .role = QAccessible::CheckBox},
    {.name = "But_Start",
     .window = Window::Main,
     .control = "But_Start",
     .accessibleName = "Переименовать",
     .role = QAccessible::Button},
    {.name = "But_Help",
     .window = Window::Main,
     .control = "But_Help",
     .accessibleName = "Помощь",
     .role = QAccessible::Button},
    {.name = "But_Close",
     .window = Window::Main,
     .control = "But_Close",
     .accessibleName = "Закрыть",
     .role = QAccessible::Button},
    {.name = "BitBtn1",
     .window = Window::Main,
     .control = "BitBtn1",
     .accessibleName = "Папка назначения = исходная",
     .role = QAccessible::Button},
    {.name = "Form2",
     .window = Window::Help,
     .control = "Form2",
     .accessibleName = "Помощь",
     .role = QAccessible::Window},
    {.name = "Memo1",
     .window = Window::Help,
     .control = "Memo1",
     .accessibleName = "Как пользоваться программой",
     .role = QAccessible::EditableText},
    {.name = "Memo2",
     .window = Window::Help,
     .control = "Memo2",
     .accessibleName = "Город и дата",
     .role = QAccessible::EditableText},
    {.name = "SText_PName",
     .window = Window::Help,
     .control = "SText_PName",
     .accessibleName = "Название программы: Quillory  ver 1.0",
     .role = QAccessible::StaticText},
    {.name = "SText_Site",
     .window = Window::Help,
     .control = "SText_Site",
     .accessibleName = "Посетить сайт: Quillory.Example.org",
     .role = QAccessible::Link},
    {.name = "SText_Post",
     .window = Window::Help,
     .control = "SText_Post",
     .accessibleName = "Написать мне: Author@Example.org",
     .role = QAccessible::Link},
};

// An empty fixture, only there to carry the parameter.
class EachControl : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(EachControl, HasItsNameAndRole)
{
    const ControlCase &c = GetParam();
    const Windows windows;
    QWidget &window = windows.window(c.window);
    // A case whose control is the window itself (Form1, Form2) is matched by the window's own
    // object name, not looked up among its children.
    QWidget *control = window.objectName() == QLatin1String(c.control)
                           ? &window
                           : child<QWidget>(window, c.control);
    ASSERT_NE(control, nullptr);
    QAccessibleInterface *iface = accessible(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.accessibleName));
    EXPECT_EQ(iface->role(), c.role) << "role " << int(iface->role());
}

// CaseName turns each row's name into its test name, so one control can be run alone.
INSTANTIATE_TEST_SUITE_P(Accessibility, EachControl, ::testing::ValuesIn(ControlCases),
                         CaseName<ControlCase>);

// What a screen reader lists: every control named, no two alike, none a nameless filler.
TEST(Accessibility, EveryControlOfBothWindowsHasAUniqueNameAndARole)
{
    const Windows windows;
    for (Window which : {Window::Main, Window::Help}) {
        QWidget &window = windows.window(which);
        // Shown so that its controls are visible, since forEachControl skips invisible ones.
        ASSERT_TRUE(showActive(&window));
        SCOPED_TRACE(window.objectName().toStdString());
        // Names are collected per window, so uniqueness is checked within each window, not across
        // both.
        QSet<QString> names;
        int controls = 0;
        forEachControl(accessible(&window), [&](QAccessibleInterface *node) {
            ++controls;
            const QString name = node->text(QAccessible::Name);
            const QObject *object = node->object();
            SCOPED_TRACE(object ? object->objectName().toStdString() : std::string("?"));
            EXPECT_FALSE(name.trimmed().isEmpty());
            // Padding blanks would be read aloud, so the name must equal its trimmed self.
            EXPECT_EQ(name, name.trimmed()) << "no padding blanks";
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
            // Client and NoRole are the generic roles of an unnamed filler widget.
            EXPECT_NE(node->role(), QAccessible::Client);
            EXPECT_NE(node->role(), QAccessible::NoRole);
        });
        // A lower bound equal to the ControlCases rows for each window, so a traversal that stops
        // early fails.
        EXPECT_GE(controls, which == Window::Main ? 29 : 6);
        // Hidden again before the other window is shown.
        window.hide();
    }
}

TEST(Accessibility, StartNumberIsASpinButtonWithValueLimitsAndSteps)
{
    const Windows windows;
    ASSERT_TRUE(showActive(&windows.main()));
    auto *spin = child<TRxSpinEdit>(windows.main(), "RxSpin_Numb");
    QAccessibleInterface *iface = accessible(spin);
    ASSERT_NE(iface, nullptr);
    QAccessibleValueInterface *value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    // Starts at 1, within 0 to 9000, stepping by 1, with no child for its arrows.
    EXPECT_EQ(value->currentValue().toDouble(), 1.0);
    EXPECT_EQ(value->minimumValue().toDouble(), 0.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 9000.0);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 1.0);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("1"));
    EXPECT_EQ(iface->childCount(), 0) << "its arrow button is no control of its own";

    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QStringList names = actions->actionNames();
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::decreaseAction()));
    // Two increases from 1 give 3, and one decrease then gives 2.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(spin->text(), QStringLiteral("3"));
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(value->currentValue().toDouble(), 2.0);
    // A value above the maximum is clamped: 12000 becomes 9000.
    value->setCurrentValue(12000.0);
    EXPECT_EQ(spin->text(), QStringLiteral("9000"));
    // The preview follows the start number. Starting at 9000 with three files, the last file is
    // 9002.
    EXPECT_EQ(child<QLabel>(windows.main(), "Lab_File")->text(), QStringLiteral("9000\n\n9002"));
}

// "Нач симв" and "Нач номер" are the two lines of one label, which labels both fields.
TEST(Accessibility, FieldsAreLabelledByTheirCaption)
{
    const Windows windows;
    QWidget *caption = child<QWidget>(windows.main(), "Lab_Simv");
    for (const char *name : {"Edit_Simv", "RxSpin_Numb"}) {
        SCOPED_TRACE(name);
        QAccessibleInterface *iface = accessible(child<QWidget>(windows.main(), name));
        ASSERT_NE(iface, nullptr);
        bool labelled = false;
        // Any Label relation to the caption counts, since one label captions both fields.
        for (const auto &[other, relation] : iface->relations(QAccessible::Label))
            labelled = labelled || (other && other->object() == caption);
        EXPECT_TRUE(labelled);
    }
}

struct CaptionCase
{
    const char *name;
    const char *caption;
    const char *control;
};

const CaptionCase CaptionCases[] = {
    {.name = "start text", .caption = "Lab_Simv", .control = "Edit_Simv"},
    {.name = "start number", .caption = "Lab_Simv", .control = "RxSpin_Numb"},
    {.name = "preview", .caption = "Lab_Name", .control = "Lab_File"},
};

class Caption : public ::testing::TestWithParam<CaptionCase>
{
};

// A caption is no stray text: a screen reader knows it as the label of each control it captions.
TEST_P(Caption, IsALabelForTheControlItCaptions)
{
    const CaptionCase &c = GetParam();
    const Windows windows;
    QAccessibleInterface *caption = accessible(child<QWidget>(windows.main(), c.caption));
    ASSERT_NE(caption, nullptr);
    const QWidget *control = child<QWidget>(windows.main(), c.control);
    int found = 0;
    // Counts matching Labelled relations, so a missing relation and a duplicate one both fail.
    for (const auto &[other, relation] : caption->relations(QAccessible::Labelled))
        found += other && other->object() == control && relation == QAccessible::Labelled;
    EXPECT_EQ(found, 1);
}

INSTANTIATE_TEST_SUITE_P(Accessibility, Caption, ::testing::ValuesIn(CaptionCases),
                         CaseName<CaptionCase>);

struct DropDownCase
{
    const char *name;
    const char *box;
    const char *listName;
};

const DropDownCase DropDownCases[] = {
    {.name = "source", .box = "DCBox1", .listName = "Диск — Откуда"},
    {.name = "destination", .box = "DCBox2", .listName = "Диск — Куда"},
};

class DropDownList : public ::testing::TestWithParam<DropDownCase>
{
};

// Alt+Down puts the focus on the list the drive picker drops down: it says whose list it is.
TEST_P(DropDownList, IsNamedAfterItsBox)
{
    const DropDownCase &c = GetParam();
    const Windows windows;
    ASSERT_TRUE(showActive(&windows.main()));
    auto *box = child<QComboBox>(windows.main(), c.box);
    box->setFocus();
    // Alt+Down opens the drop-down list. The wait lets the popup become visible before its name is
    // read.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }));
    // The guard hides the popup even when an assertion below returns early.
    const auto close = qScopeGuard([box] { box->hidePopup(); });
    QAccessibleInterface *list = accessible(box->view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QString::fromUtf8(c.listName));
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_NE(list->parent(), nullptr);
    // The list's accessible parent is the box itself, so a screen reader ties the list to its
    // picker.
    EXPECT_EQ(list->parent()->object(), box);
}

INSTANTIATE_TEST_SUITE_P(Accessibility, DropDownList, ::testing::ValuesIn(DropDownCases),
                         CaseName<DropDownCase>);

// What a screen reader is told of the focus while the object lives, accessibility switched on
// as a screen reader's start does.
class FocusEvents
{
public:
    // What one focus event told: the object, the child row (-1 for the object itself), and the
    // name read when the event came.
    struct Told
    {
        QObject *object;
        int child;
        QString name;
    };

    // s_told is static because the update handler is a plain function with no context. Clearing it
    // makes each FocusEvents start empty, and two alive at once would share one record.
    FocusEvents()
    {
        s_told.clear();
        // The previous handler is kept so it can be put back.
        m_previous = QAccessible::installUpdateHandler(&record);
        platform()->setActive(true);
    }
    ~FocusEvents()
    {
        // Undone in the reverse order of the constructor.
        platform()->setActive(false);
        QAccessible::installUpdateHandler(m_previous);
    }
    FocusEvents(const FocusEvents &) = delete;
    FocusEvents &operator=(const FocusEvents &) = delete;

    const std::vector<Told> &told() const { return s_told; }
    void clear() { s_told.clear(); }

private:
    static QPlatformAccessibility *platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }

    static void record(QAccessibleEvent *event)
    {
        // Only focus events are kept; every other update is dropped.
        if (event->type() != QAccessible::Focus)
            return;
        QAccessibleInterface *told = event->accessibleInterface();
        // The name is read at the time of the event, since the item's text may change later.
        s_told.push_back(
            {event->object(), event->child(), told ? told->text(QAccessible::Name) : QString()});
    }

    static inline std::vector<Told> s_told;
    QAccessible::UpdateHandler m_previous = nullptr;
};

struct CurrentItemCase
{
    const char *name;
    const char *before; // the control before the list in the tab order
    const char *list;
    // Row 1 of the sorted three files is b.txt, the name expected at the end.
    int picked; // the file picked before, or -1
    // What is told last: the current item, or the list itself when it has none.
    enum class Told { Folder, File, List } told;
};

// A folder list always stands on some folder, so the folder case is told an item without one being
// picked. A file list with none picked tells only the list.
const CurrentItemCase CurrentItemCases[] = {
    {.name = "folder list",
     .before = "Edit1",
     .list = "DLBox2",
     .picked = -1,
     .told = CurrentItemCase::Told::Folder},
    {.name = "file list with a file picked",
     .before = "DCBox2",
     .list = "FLBox2",
     .picked = 1,
     .told = CurrentItemCase::Told::File},
    {.name = "file list with none picked",
     .before = "DCBox1",
     .list = "FLBox1",
     .picked = -1,
     .told = CurrentItemCase::Told::List},
};

class CurrentItem : public ::testing::TestWithParam<CurrentItemCase>
{
};

// Tabbing into a list tells the list, then where it stands: the current folder, or the file
// picked. A file list with no file picked stops at the list.
TEST_P(CurrentItem, IsToldAfterTheListTakesTheFocus)
{
    const CurrentItemCase &c = GetParam();
    const Windows windows;
    TForm1 &form = windows.main();
    ASSERT_TRUE(showActive(&form));
    auto *list = child<QAbstractItemView>(form, c.list);
    if (c.picked >= 0)
        list->setCurrentIndex(list->model()->index(c.picked, 0));
    // The current row is taken before the tab, and the told item must match it.
    const int current = list->currentIndex().row();
    FocusEvents events;
    auto *before = child<QWidget>(form, c.before);
    before->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([before] { return before->hasFocus(); }));
    // Clearing after the first control holds the focus leaves only the events the tab causes.
    events.clear();

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    if (c.told == CurrentItemCase::Told::List) {
        // No wait follows in this case, so posted events are delivered here, letting any late row
        // event show up.
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(events.told().empty());
        EXPECT_EQ(events.told().back().object, list);
        for (const FocusEvents::Told &told : events.told())
            EXPECT_EQ(told.child, -1) << "no row is told: " << told.name.toStdString();
        return;
    }
    // The item is told after the list, possibly later, so the wait lasts until the last event
    // names a row.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !events.told().empty() && events.told().back().child >= 0; }));
    const FocusEvents::Told &told = events.told().back();
    EXPECT_EQ(told.object, list);
    EXPECT_EQ(told.child, current);
    // The folder list's current item is the working folder, named by the last part of its path.
    EXPECT_EQ(told.name, c.told == CurrentItemCase::Told::Folder ? windows.rootName()
                                                                 : QStringLiteral("b.txt"));
    // The list itself was told first.
    ASSERT_GE(events.told().size(), 2u);
    // The event before the item's is the list itself, with no row.
    EXPECT_EQ(events.told().at(events.told().size() - 2).object, list);
    EXPECT_EQ(events.told().at(events.told().size() - 2).child, -1);
}

INSTANTIATE_TEST_SUITE_P(Accessibility, CurrentItem, ::testing::ValuesIn(CurrentItemCases),
                         CaseName<CurrentItemCase>);

struct FileListMenuCase
{
    const char *name;
    const char *list;
    const char *menuName;
};

const FileListMenuCase FileListMenuCases[] = {
    {.name = "source", .list = "FLBox1", .menuName = "Файлы — Откуда"},
    {.name = "destination", .list = "FLBox2", .menuName = "Файлы — Куда"},
};

class FileListMenu : public ::testing::TestWithParam<FileListMenuCase>
{
};

// Shift+F10 opens the menu as the Menu key does; a screen reader finds it and its item by their
// names; Escape closes the menu and leaves the window open.
TEST_P(FileListMenu, OpensOnShiftF10ReadsAsAMenuAndEscapeClosesItAlone)
{
    const FileListMenuCase &c = GetParam();
    const Windows windows;
    TForm1 &form = windows.main();
    ASSERT_TRUE(showActive(&form));
    auto *list = child<QWidget>(form, c.list);
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }));

    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    // The popup is read right after the key, with no wait, so the menu must open at once.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The QPointer lets the guard close the menu only if it still exists.
    const QPointer<QMenu> open = menu;
    const auto close = qScopeGuard([open] {
        if (open)
            open->close();
    });
    EXPECT_EQ(menu->objectName(), QStringLiteral("FileListMenu"));
    QAccessibleInterface *tree = accessible(menu);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::PopupMenu);
    EXPECT_EQ(tree->text(QAccessible::Name), QString::fromUtf8(c.menuName));
    // One item, whose spoken name equals its action's text.
    ASSERT_EQ(tree->childCount(), 1);
    QAccessibleInterface *item = tree->child(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(item->text(QAccessible::Name), menu->actions().at(0)->text());
    EXPECT_TRUE(item->text(QAccessible::Name).startsWith(QStringLiteral("Отменить последнее")));

    // Escape closes the menu alone. The window stays visible and the focus returns to the list.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }));
}

INSTANTIATE_TEST_SUITE_P(Accessibility, FileListMenu, ::testing::ValuesIn(FileListMenuCases),
                         CaseName<FileListMenuCase>);

TEST(Accessibility, HelpTextIsReadOnlyAndTheLinksOpenWhenPressed)
{
    const Windows windows;
    QWidget &help = windows.window(Window::Help);
    QAccessibleInterface *text = accessible(child<QWidget>(help, "Memo1"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->state().readOnly);
    EXPECT_FALSE(text->state().editable);

    UrlCatcher catcher;
    // Each link offers press as its only action, and pressing it opens its address.
    for (const char *name : {"SText_Site", "SText_Post"}) {
        SCOPED_TRACE(name);
        QAccessibleInterface *link = accessible(child<QWidget>(help, name));
        ASSERT_NE(link, nullptr);
        ASSERT_NE(link->actionInterface(), nullptr);
        EXPECT_EQ(link->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // Two presses must give two URLs, the site's first. The mail address is checked by prefix, so
    // anything that follows it still passes.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.at(0).toString(), QStringLiteral("http://quillory.example.org"));
    EXPECT_TRUE(
        catcher.urls.at(1).toString().startsWith(QStringLiteral("mailto:author@example.org")));
}

} // namespace
