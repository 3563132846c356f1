// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"

#include "ErrorBoxCloser.h"
#include "controls/EInOutError.h"
#include "controls/TRxSpinButton.h"
#include "controls/TRxSpinEdit.h"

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
#include <vector>

namespace {

const QString Title = QString::fromUtf8(ApplicationTitle);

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
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QPushButton *button = nullptr;
};

} // namespace

TEST(QuilloryApplicationTextTest, TitleHasTwoBlanksBeforeVer)
{
    EXPECT_STREQ(ApplicationTitle, "Quillory  ver 1.0");
}

TEST(QuilloryApplicationTextTest, AFullStopFollowsALastCharacterAboveTheFullStop)
{
    struct Case
    {
        const char *name;
        QString message;
        QString expected;
    };
    const Case cases[] = {
        {"letter", QStringLiteral("File not found"), QStringLiteral("File not found.")},
        {"digit", QStringLiteral("I/O error 21"), QStringLiteral("I/O error 21.")},
        {"slash, just above", QStringLiteral("a/"), QStringLiteral("a/.")},
        {"colon", QStringLiteral("Path:"), QStringLiteral("Path:.")},
        {"tilde", QStringLiteral("a~"), QStringLiteral("a~.")},
        {"Cyrillic letter", QStringLiteral("Ошибка"), QStringLiteral("Ошибка.")},
        {"character beyond the basic plane", QStringLiteral("a😀"), QStringLiteral("a😀.")},
        {"full stop", QStringLiteral("Done."), QStringLiteral("Done.")},
        {"exclamation mark", QStringLiteral("Stop!"), QStringLiteral("Stop!")},
        {"closing parenthesis", QStringLiteral("(x)"), QStringLiteral("(x)")},
        {"apostrophe", QStringLiteral("'12a'"), QStringLiteral("'12a'")},
        {"comma", QStringLiteral("a,"), QStringLiteral("a,")},
        {"hyphen", QStringLiteral("a-"), QStringLiteral("a-")},
        {"blank", QStringLiteral("a "), QStringLiteral("a ")},
        {"line feed", QStringLiteral("a\n"), QStringLiteral("a\n")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuilloryApplication::errorBoxText(c.message), c.expected);
    }
}

TEST_F(QuilloryApplicationTest, AnErrorEscapingAHandlerIsShownInTheErrorBox)
{
    struct Case
    {
        const char *name;
        std::function<void()> fail;
        QString expected;
    };
    const Case cases[] = {
        {"folder error", [] { throw EInOutError(ENOENT); }, QStringLiteral("File not found.")},
        {"error code", [] { throw EInOutError(EISDIR); }, QStringLiteral("I/O error 21.")},
        {"UTF-8 message", [] { throw std::runtime_error("Нет доступа"); },
         QStringLiteral("Нет доступа.")},
        {"message ending in a full stop", [] { throw std::runtime_error("Bad."); },
         QStringLiteral("Bad.")},
        {"empty message", [] { throw std::runtime_error(""); }, QString()},
        {"memory", [] { throw std::bad_alloc(); }, QStringLiteral("Out of memory.")},
        {"not a standard error", [] { throw 42; }, QStringLiteral("Unknown error.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int started = 0;
        int finished = 0;
        const QMetaObject::Connection connection =
            QObject::connect(button, &QPushButton::clicked, [&] {
                ++started;
                c.fail();
                ++finished;
            });
        ErrorBoxCloser closer;
        QTest::mouseClick(button, Qt::LeftButton);
        QObject::disconnect(connection);

        EXPECT_EQ(started, 1);
        EXPECT_EQ(finished, 0) << "the rest of the handler does not run";
        ASSERT_EQ(closer.boxes.size(), 1u);
        const ErrorBoxCloser::Box &box = closer.boxes.front();
        EXPECT_EQ(box.text, c.expected);
        EXPECT_EQ(box.title, Title);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_EQ(box.parent, &window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
            << "the window active before the box is active again";
    }
}

// A window manager shortens a caption wider than its window ("Qu... 1.0"): the box leaves room
// for the whole caption in a bold title font beside the frame's icon and three buttons.
TEST_F(QuilloryApplicationTest, TheErrorBoxIsWideEnoughForItsWholeCaption)
{
    QObject::connect(button, &QPushButton::clicked, [] { throw EInOutError(ENOENT); });
    ErrorBoxCloser closer;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(closer.boxes.size(), 1u);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    EXPECT_GE(closer.boxes.front().width,
              QFontMetrics(titleFont).horizontalAdvance(Title) + 4 * 24);
}

TEST_F(QuilloryApplicationTest, TheLoopGoesOnAndASecondErrorGivesASecondBox)
{
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        if (++clicks <= 2)
            throw EInOutError(EACCES);
    });
    ErrorBoxCloser closer;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(closer.boxes.size(), 2u);
    EXPECT_EQ(closer.boxes[1].text, QStringLiteral("File access denied."));
    EXPECT_EQ(closer.boxes[1].parent, &window);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

TEST_F(QuilloryApplicationTest, TheMouseCaptureIsCancelledBeforeTheBox)
{
    QWidget *grabberDuringBox = &window;
    QObject::connect(button, &QPushButton::clicked, [&] {
        button->grabMouse();
        QTimer::singleShot(0, [&] { grabberDuringBox = QWidget::mouseGrabber(); });
        throw std::runtime_error("x");
    });
    ErrorBoxCloser closer;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(grabberDuringBox, nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(QuilloryApplicationTest, AFailingStepStopsTheRepeatOfAHeldSpinButton)
{
    auto *spin = new TRxSpinEdit(&window);
    spin->setGeometry(10, 40, 56, 20);
    spin->setMaxValue(9000);
    spin->show();
    auto *spinButton = spin->findChild<TRxSpinButton *>(QStringLiteral("spinButton"));
    ASSERT_NE(spinButton, nullptr);
    int steps = 0;
    QObject::connect(spin, &TRxSpinEdit::changed, [&] {
        ++steps;
        throw EInOutError(ENOENT);
    });
    ErrorBoxCloser closer;
    QTest::mousePress(spinButton, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_FALSE(spinButton->findChild<QTimer *>(QStringLiteral("repeatTimer"))->isActive());
    EXPECT_EQ(spinButton->pressedPart(), TRxSpinButton::Part::None);
    QTest::mouseRelease(spinButton, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(spin->text(), QStringLiteral("1")) << "the guard undoes nothing";
}

TEST_F(QuilloryApplicationTest, RunHandlerGuardsACallThatIsNoEvent)
{
    ErrorBoxCloser closer;
    bool ran = false;
    QuilloryApplication::runHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(closer.boxes.empty());

    QuilloryApplication::runHandler([] { throw EInOutError(EMFILE); });
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes.front().text, QStringLiteral("Too many open files."));
    EXPECT_EQ(closer.boxes.front().title, Title);
}

TEST_F(QuilloryApplicationTest, StartupGivesItsResultOrShowsApplicationErrorAndGivesOne)
{
    ErrorBoxCloser closer;
    EXPECT_EQ(QuilloryApplication::runGuarded([] { return 0; }), 0);
    EXPECT_TRUE(closer.boxes.empty());

    EXPECT_EQ(QuilloryApplication::runGuarded([]() -> int { throw EInOutError(ENOENT); }), 1);
    ASSERT_EQ(closer.boxes.size(), 1u);
    const ErrorBoxCloser::Box &box = closer.boxes.front();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(box.title, QStringLiteral("Application Error"));
    EXPECT_EQ(box.text,
              QStringLiteral("Exception EInOutError in module %1.\nFile not found.").arg(program));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    EXPECT_EQ(QuilloryApplication::runGuarded([]() -> int { throw 7; }), 1);
    ASSERT_EQ(closer.boxes.size(), 2u);
    EXPECT_EQ(closer.boxes[1].text,
              QStringLiteral("Exception int in module %1.\nUnknown error.").arg(program));
}
