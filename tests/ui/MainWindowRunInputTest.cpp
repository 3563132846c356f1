// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "support/CaseName.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <qpa/qwindowsysteminterface.h>

namespace {

using Async = QWindowSystemInterface::AsynchronousDelivery;

// Input as the window system hands it over: queued, and delivered when the event loop next
// takes input, which a run does not do until it ends.
struct QueuedInput
{
    // The window the events are posted to; it is null until SetUp fills it with the form's native
    // handle, so no event may be sent before that.
    QWindow *window;

    // Posts one key event with asynchronous delivery: the call only queues it, and no widget sees
    // it until the event loop next processes window system events. repeat marks the press as an
    // autorepeat, as a key held down produces.
    void key(QEvent::Type type, int key, const QString &text = {}, bool repeat = false) const
    {
        QWindowSystemInterface::handleKeyEvent<Async>(window, type, key, Qt::NoModifier, text,
                                                      repeat);
    }
    // A press followed by its release, both queued with the same text, so the pair reaches the
    // widget in that order.
    void keyClick(int key, const QString &text = {}) const
    {
        this->key(QEvent::KeyPress, key, text);
        this->key(QEvent::KeyRelease, key, text);
    }
    void mouse(QEvent::Type type, const QWidget *target) const
    {
        // Positions are local to the top-level window, so the target's centre is mapped into it.
        // For a 100×30 button at (20, 40) in the window, rect().center() is (49, 14) and the event
        // lands at (69, 54).
        const QPointF local = target->mapTo(target->window(), target->rect().center());
        // A press reports the left button as held and a release reports none, while the button
        // argument stays LeftButton so the release names the button let go.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QWindowSystemInterface::handleMouseEvent<Async>(
            window, local, window->mapToGlobal(local.toPoint()), held, Qt::LeftButton, type);
    }
    void click(const QWidget *target) const
    {
        mouse(QEvent::MouseButtonPress, target);
        mouse(QEvent::MouseButtonRelease, target);
    }
};

// Counts the runs by the start button's disabling, and calls back when the first one starts.
class RunWatcher : public QObject
{
public:
    // The filter sees every event of the start button but never consumes one, so the button
    // behaves as it would without it.
    explicit RunWatcher(QWidget *start, std::function<void()> atFirstStart = {})
        : m_atFirstStart(std::move(atFirstStart))
    {
        start->installEventFilter(this);
    }

    // Goes up only when the button turns disabled; the enabling at a run's end is not counted.
    int runs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed only on the button given to the constructor, so watched is that
        // button.
        if (event->type() != QEvent::EnabledChange || static_cast<QWidget *>(watched)->isEnabled())
            return false;
        ++runs;
        if (m_atFirstStart)
            std::exchange(m_atFirstStart, nullptr)();
        return false;
    }

private:
    std::function<void()> m_atFirstStart;
};

// A copy run in place over three files.
class MainWindowRunInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"b.JPG", "a.txt", "C.png"})
            m_root.write(name, name);
        m_window = std::make_unique<TForm1>();
        ASSERT_TRUE(showActive(&form()));
        // The click at (6, 10) lands on the check box's indicator and toggles it; the tests below
        // rely on the resulting run leaving the sources in place, so three files become six.
        QTest::mouseClick(child<QWidget>(form(), "CBox_Del"), Qt::LeftButton, {}, QPoint(6, 10));
        // With this the run writes into the folder it reads, which is the folder fileCount looks
        // at.
        QTest::mouseClick(child<QWidget>(form(), "BitBtn1"), Qt::LeftButton);
        m_start = child<QPushButton>(form(), "But_Start");
        // Return and Space act on the focused button, and the tests check that the focus comes
        // back to it after a run.
        m_start->setFocus();
        // The native window exists only once the form is shown, so this comes after showActive.
        m_input.window = form().windowHandle();
    }

    // Lets the event loop take whatever input is still queued.
    static void deliverQueuedInput() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

    TForm1 &form() const { return *m_window; }
    qsizetype fileCount() const { return visibleFiles(m_root.path()).size(); }

    TempFolder m_root;
    // Declared after m_root, since members are built in declaration order and this one needs the
    // folder's path.
    WorkingFolder m_cwd{m_root.path()};
    std::unique_ptr<TForm1> m_window;
    QPushButton *m_start = nullptr;
    QueuedInput m_input{nullptr};
};

struct InputArrivingDuringARunActsNeitherDuringNorAfterItCase
{
    const char *name;
    // Queues the case's input; called once, from inside the first run.
    std::function<void(const QueuedInput &, QPushButton *start)> send;
};

const InputArrivingDuringARunActsNeitherDuringNorAfterItCase
    InputArrivingDuringARunActsNeitherDuringNorAfterItCases[] = {
        {.name = "a click on the start button",
         .send = [](const QueuedInput &in, QPushButton *start) { in.click(start); }},
        {.name = "Return",
         .send = [](const QueuedInput &in, QPushButton *) { in.keyClick(Qt::Key_Return); }},
        {.name = "Space",
         .send = [](const QueuedInput &in,
                    QPushButton *) { in.keyClick(Qt::Key_Space, QStringLiteral(" ")); }},
        {.name = "Esc",
         .send = [](const QueuedInput &in, QPushButton *) { in.keyClick(Qt::Key_Escape); }},
        {.name = "Return, Space, Return and a click",
         .send =
             [](const QueuedInput &in, QPushButton *start) {
                 in.keyClick(Qt::Key_Return);
                 in.keyClick(Qt::Key_Space, QStringLiteral(" "));
                 in.keyClick(Qt::Key_Return);
                 in.click(start);
             }},
};

class InputArrivingDuringARunActsNeitherDuringNorAfterIt
    : public MainWindowRunInput,
      public ::testing::WithParamInterface<InputArrivingDuringARunActsNeitherDuringNorAfterItCase>
{
};

TEST_P(InputArrivingDuringARunActsNeitherDuringNorAfterIt, Case)
{
    const InputArrivingDuringARunActsNeitherDuringNorAfterItCase &c = GetParam();
    QWidget *focusDuringRun = nullptr;
    // The callback fires when the first run disables the start button, so the input is queued
    // while the run is under way, and the focus is sampled at that moment.
    RunWatcher watcher(m_start, [&] {
        c.send(m_input, m_start);
        focusDuringRun = QApplication::focusWidget();
    });
    // The run happens inside this click and is over when it returns; only then is the queued input
    // delivered.
    QTest::mouseClick(m_start, Qt::LeftButton);
    deliverQueuedInput();

    // One run means the queued click, Return or Space did not start a second one; a visible form
    // means Esc did not close it.
    EXPECT_EQ(watcher.runs, 1);
    EXPECT_TRUE(form().isVisible());
    // But_Close stays enabled during a run, as the run tests check, so focus there would give the
    // queued keys a button to act on.
    EXPECT_NE(focusDuringRun, child<QWidget>(form(), "But_Close"));
    EXPECT_EQ(QApplication::focusWidget(), m_start);
    EXPECT_TRUE(m_start->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindowRunInput, InputArrivingDuringARunActsNeitherDuringNorAfterIt,
    ::testing::ValuesIn(InputArrivingDuringARunActsNeitherDuringNorAfterItCases),
    CaseName<InputArrivingDuringARunActsNeitherDuringNorAfterItCase>);

// A key held down through the end of a run keeps repeating: its repeats belong to the run.
TEST_F(MainWindowRunInput, AKeyPressedDuringARunDoesNotRepeatIntoTheWindowAfterIt)
{
    // The press is queued during the run; its repeats and its release are queued only after it, as
    // a key still held at the run's end would send them.
    RunWatcher watcher(m_start, [&] { m_input.key(QEvent::KeyPress, Qt::Key_Return); });
    QTest::mouseClick(m_start, Qt::LeftButton);
    ASSERT_EQ(fileCount(), 6);

    // Three autorepeat presses, flagged by the last argument; none of them may start a run.
    for (int i = 0; i < 3; ++i)
        m_input.key(QEvent::KeyPress, Qt::Key_Return, {}, true);
    m_input.key(QEvent::KeyRelease, Qt::Key_Return);
    deliverQueuedInput();
    EXPECT_EQ(watcher.runs, 1);
    EXPECT_EQ(QApplication::focusWidget(), m_start);

    // Released, the key is the user's again.
    m_input.keyClick(Qt::Key_Return);
    deliverQueuedInput();
    EXPECT_EQ(watcher.runs, 2);
}

TEST_F(MainWindowRunInput, AButtonPressedDuringARunAndReleasedAfterItClicksNothing)
{
    // The press is queued during the run and the release after it, so after the run the button
    // sees a release without a press of its own.
    RunWatcher watcher(m_start, [&] { m_input.mouse(QEvent::MouseButtonPress, m_start); });
    QTest::mouseClick(m_start, Qt::LeftButton);
    m_input.mouse(QEvent::MouseButtonRelease, m_start);
    deliverQueuedInput();
    EXPECT_EQ(watcher.runs, 1);

    // A full click after the run still starts the second one.
    m_input.click(m_start);
    deliverQueuedInput();
    EXPECT_EQ(watcher.runs, 2);
}

// Enter or Space on the focused start button starts a run, as a click does.
TEST_F(MainWindowRunInput, ReturnOrSpaceOnTheStartButtonStartsOneRun)
{
    RunWatcher watcher(m_start);
    // Nothing happens until the queued pair is delivered, so the run starts inside
    // deliverQueuedInput.
    m_input.keyClick(Qt::Key_Return);
    deliverQueuedInput();
    EXPECT_EQ(watcher.runs, 1);
    EXPECT_EQ(fileCount(), 6);
    m_input.keyClick(Qt::Key_Space, QStringLiteral(" "));
    deliverQueuedInput();
    EXPECT_EQ(watcher.runs, 2);
    EXPECT_EQ(QApplication::focusWidget(), m_start);
}

} // namespace
