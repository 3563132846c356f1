// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"

#include "controls/EInOutError.h"
#include "controls/ErrorBox.h"
#include "controls/HandlerGuard.h"
#include "controls/TRxSpinButton.h"
#include "controls/TRxSpinEdit.h"
#include "core/Version.h"
#include "support/BoxAnswerer.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The caption every error box raised from a handler is expected to carry, converted from the UTF-8
// ApplicationTitle so it compares with the QString each recorded box holds.
const QString Title = QString::fromUtf8(ApplicationTitle);

// Fixture that gives each test a shown, active top-level window with one button; tests connect a
// handler to the button's clicked signal and click it, so the box that opens should have this
// window as its owner.
class QuilloryApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 80);
        button = new QPushButton(QStringLiteral("go"), &window);
        button->setGeometry(10, 10, 60, 25);
        window.show();
        window.activateWindow();
        // The wait matters because tests later check ownership and that this window becomes active
        // again after the box; an ASSERT here stops the test when activation never happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    // Owned by window through the parent passed in SetUp, so the fixture never deletes it.
    QPushButton *button = nullptr;
};

} // namespace

// Pins the exact caption, two spaces before "ver" included, that every title comparison below
// relies on.
TEST(QuilloryApplicationTextTest, TitleHasTwoBlanksBeforeVer)
{
    EXPECT_STREQ(ApplicationTitle, "Quillory  ver 1.0");
}

// The rule itself is tested on the plain text; the box keeps characters beyond ASCII whole.
TEST(QuilloryApplicationTextTest, TheBoxTextEndsInAFullStopAfterALetterBeyondAscii)
{
    // A full stop is added after a Cyrillic word and after an emoji (a surrogate pair in UTF-16)
    // without splitting it, and is not doubled when the text already ends in one.
    EXPECT_EQ(ErrorBox::text(QStringLiteral("Ошибка")), QStringLiteral("Ошибка."));
    EXPECT_EQ(ErrorBox::text(QStringLiteral("a😀")), QStringLiteral("a😀."));
    EXPECT_EQ(ErrorBox::text(QStringLiteral("Done.")), QStringLiteral("Done."));
}

// A file name in a message shows its control characters as the symbols the lists use.
TEST(QuilloryApplicationTextTest, TheBoxTextShowsControlCharactersAsSymbols)
{
    // Newline becomes U+2424 and tab U+2409, and the full stop is still appended after the
    // substitution.
    EXPECT_EQ(ErrorBox::text(QStringLiteral("a\nb\tc")), QStringLiteral("a\u2424b\u2409c."));
}

// One parameter row: name becomes the instance's suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P, fail throws the error, expected is the box text.
struct HandlerErrorCase
{
    std::string name;
    std::function<void()> fail;
    QString expected;
};

class HandlerErrorTest : public QuilloryApplicationTest,
                         public ::testing::WithParamInterface<HandlerErrorCase>
{
};

TEST_P(HandlerErrorTest, AnErrorEscapingAHandlerIsShownInTheErrorBox)
{
    // Counters on both sides of the throw prove the handler ran once and stopped at the throw.
    int started = 0;
    int finished = 0;
    // guardedSlot wraps the lambda so the exception is caught where the signal is delivered; the
    // click runs the slot before mouseClick returns, so the box has already been recorded when the
    // checks run.
    QObject::connect(button, &QPushButton::clicked, guardedSlot([&] {
                         ++started;
                         GetParam().fail();
                         ++finished;
                     }));
    // Records each box shown while it lives; the checks below read its records.
    BoxAnswerer closer;
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0) << "the rest of the handler does not run";
    // ASSERT so that front() is never taken from an empty list.
    ASSERT_EQ(closer.boxes().size(), 1u);
    const BoxAnswerer::Box &box = closer.boxes().front();
    EXPECT_EQ(box.text, GetParam().expected);
    EXPECT_EQ(box.title, Title);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.owner, &window);
    // Polled because reactivation arrives through window-system events after the box has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        << "the window active before the box is active again";
}

// ENOENT has its own text, while EISDIR falls back to "I/O error" plus the errno number (21 on
// Linux); UTF-8 runtime_error text is decoded, a final full stop is kept, an empty message stays
// empty with no full stop, and bad_alloc and a thrown int get fixed texts.
INSTANTIATE_TEST_SUITE_P(
    Errors, HandlerErrorTest,
    ::testing::Values(HandlerErrorCase{.name = "FolderError",
                                       .fail = [] { throw EInOutError(ENOENT); },
                                       .expected = QStringLiteral("File not found.")},
                      HandlerErrorCase{.name = "ErrorCode",
                                       .fail = [] { throw EInOutError(EISDIR); },
                                       .expected = QStringLiteral("I/O error 21.")},
                      HandlerErrorCase{.name = "Utf8Message",
                                       .fail = [] { throw std::runtime_error("Нет доступа"); },
                                       .expected = QStringLiteral("Нет доступа.")},
                      HandlerErrorCase{.name = "MessageEndingInAFullStop",
                                       .fail = [] { throw std::runtime_error("Bad."); },
                                       .expected = QStringLiteral("Bad.")},
                      HandlerErrorCase{.name = "EmptyMessage",
                                       .fail = [] { throw std::runtime_error(""); },
                                       .expected = QString()},
                      HandlerErrorCase{.name = "Memory",
                                       .fail = [] { throw std::bad_alloc(); },
                                       .expected = QStringLiteral("Out of memory.")},
                      HandlerErrorCase{.name = "NotAStandardError",
                                       .fail = [] { throw 42; },
                                       .expected = QStringLiteral("Unknown error.")}),
    [](const auto &info) { return info.param.name; });

// A window manager shortens a caption wider than its window ("Qu... 1.0"): the box leaves room
// for the whole caption in a bold title font beside the frame's icon and three buttons.
TEST_F(QuilloryApplicationTest, TheErrorBoxIsWideEnoughForItsWholeCaption)
{
    QObject::connect(button, &QPushButton::clicked, guardedSlot([] { throw EInOutError(ENOENT); }));
    BoxAnswerer closer;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(closer.boxes().size(), 1u);
    // Minimum width: the caption's advance in the bold application font plus 4 × 24 pixels, one
    // 24-pixel allowance each for the icon and three buttons; a caption 150 pixels wide needs a
    // box at least 246 wide.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    EXPECT_GE(closer.boxes().front().width,
              QFontMetrics(titleFont).horizontalAdvance(Title) + 4 * 24);
}

TEST_F(QuilloryApplicationTest, TheLoopGoesOnAndASecondErrorGivesASecondBox)
{
    // The third click throws nothing, so counting it shows the connection survives both errors and
    // the loop keeps delivering clicks.
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, guardedSlot([&] {
                         if (++clicks <= 2)
                             throw EInOutError(EACCES);
                     }));
    BoxAnswerer closer;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(closer.boxes().size(), 2u);
    // The second box is built like the first; EACCES maps to "File access denied.".
    EXPECT_EQ(closer.boxes()[1].text, QStringLiteral("File access denied."));
    EXPECT_EQ(closer.boxes()[1].owner, &window);
    // No modal widget remains, so both boxes were gone before the clicks returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

TEST_F(QuilloryApplicationTest, TheMouseCaptureIsCancelledBeforeTheBox)
{
    // Starts non-null so the check fails if the timer never fires.
    QWidget *grabberDuringBox = &window;
    QObject::connect(button, &QPushButton::clicked, guardedSlot([&] {
                         button->grabMouse();
                         // A zero timer runs only once the event loop turns, which the test
                         // expects to happen while the box is open, so it samples the grabber at
                         // that moment.
                         QTimer::singleShot(0, [&] { grabberDuringBox = QWidget::mouseGrabber(); });
                         throw std::runtime_error("x");
                     }));
    BoxAnswerer closer;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(closer.boxes().size(), 1u);
    // Null here means the grab taken in the handler was released before the box appeared.
    EXPECT_EQ(grabberDuringBox, nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(QuilloryApplicationTest, AFailingStepStopsTheRepeatOfAHeldSpinButton)
{
    // Child of window, so the fixture's window deletes it.
    auto *spin = new TRxSpinEdit(&window);
    spin->setGeometry(10, 40, 56, 20);
    // A maximum of 9000 leaves room for many steps, so only the error, not the limit, can end the
    // repeat.
    spin->setMaxValue(9000);
    spin->show();
    // Found by object name; the ASSERT guards the uses below.
    auto *spinButton = spin->findChild<TRxSpinButton *>(QStringLiteral("spinButton"));
    ASSERT_NE(spinButton, nullptr);
    int steps = 0;
    QObject::connect(spin, &TRxSpinEdit::changed, guardedSlot([&] {
                         ++steps;
                         throw EInOutError(ENOENT);
                     }));
    BoxAnswerer closer;
    // Pressed and not released: a held button would keep stepping, so a single step shows the
    // failing handler ended the repeat.
    QTest::mousePress(spinButton, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(closer.boxes().size(), 1u);
    EXPECT_FALSE(spinButton->findChild<QTimer *>(QStringLiteral("repeatTimer"))->isActive());
    EXPECT_EQ(spinButton->pressedPart(), TRxSpinButton::Part::None);
    QTest::mouseRelease(spinButton, Qt::LeftButton, {}, QPoint(2, 2));
    // Text 1 is the value of the one step taken before the throw.
    EXPECT_EQ(spin->text(), QStringLiteral("1")) << "the guard undoes nothing";
}

// The last resort: an error that unwound through Qt's frames is still shown, and recorded so
// that the test of any handler connected without its guard fails.
TEST_F(QuilloryApplicationTest, AnUnguardedHandlersErrorIsShownAndRecorded)
{
    // Connected without guardedSlot, so the exception unwinds through Qt's signal dispatch and is
    // caught by the application object instead.
    QObject::connect(button, &QPushButton::clicked, [] { throw EInOutError(EACCES); });
    BoxAnswerer closer;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(closer.boxes().size(), 1u);
    EXPECT_EQ(closer.boxes().front().text, QStringLiteral("File access denied."));
    auto *app = qobject_cast<QuilloryApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Recorded without the full stop the box adds; taking the list empties it, so the second call
    // returns nothing.
    EXPECT_EQ(app->takeUnguardedErrors(), QStringList{QStringLiteral("File access denied")});
    EXPECT_TRUE(app->takeUnguardedErrors().isEmpty());
}

TEST_F(QuilloryApplicationTest, RunHandlerGuardsACallThatIsNoEvent)
{
    BoxAnswerer closer;
    bool ran = false;
    // runHandler calls the function directly; when it returns normally no box appears.
    runHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(closer.boxes().empty());

    // A failure inside runHandler gets the same box as a guarded slot: the EMFILE text and the
    // application caption.
    runHandler([] { throw EInOutError(EMFILE); });
    ASSERT_EQ(closer.boxes().size(), 1u);
    EXPECT_EQ(closer.boxes().front().text, QStringLiteral("Too many open files."));
    EXPECT_EQ(closer.boxes().front().title, Title);
}

TEST_F(QuilloryApplicationTest, StartupGivesItsResultOrShowsApplicationErrorAndGivesOne)
{
    BoxAnswerer closer;
    // Returns the function's own result when nothing is thrown.
    EXPECT_EQ(runStartUpGuarded([] { return 0; }), 0);
    EXPECT_TRUE(closer.boxes().empty());

    // Startup errors use a different box: title "Application Error", a text naming the exception
    // type and the program's file name, then the message; the call returns 1.
    EXPECT_EQ(runStartUpGuarded([]() -> int { throw EInOutError(ENOENT); }), 1);
    ASSERT_EQ(closer.boxes().size(), 1u);
    const BoxAnswerer::Box &box = closer.boxes().front();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(box.title, QStringLiteral("Application Error"));
    EXPECT_EQ(box.text,
              QStringLiteral("Exception EInOutError in module %1.\nFile not found.").arg(program));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // A thrown int is named by its type, with the fixed "Unknown error." message.
    EXPECT_EQ(runStartUpGuarded([]() -> int { throw 7; }), 1);
    ASSERT_EQ(closer.boxes().size(), 2u);
    EXPECT_EQ(closer.boxes()[1].text,
              QStringLiteral("Exception int in module %1.\nUnknown error.").arg(program));
}
