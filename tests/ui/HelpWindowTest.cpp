// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "ui/Author.h"
#include "ui/HelpText.h"
#include "ui/TaskbarState.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

namespace {

TEST(HelpWindow, PlacesItsControlsAsAHeaderOverTheMemo)
{
    TForm2 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Помощь"));
    EXPECT_EQ(form.size(), QSize(392, 423));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.isVisible());

    struct Case
    {
        const char *name;
        QRect geometry;
    };
    // Geometries are in form coordinates. Memo1 fills the whole client area, Memo2 is the header
    // panel set one pixel in, and the two links sit inside the header 19 pixels apart.
    const Case cases[] = {
        {"Memo1", {0, 0, 392, 423}},
        {"Memo2", {1, 1, 373, 74}},
        {"SText_Site", {80, 32, 200, 16}},
        {"SText_Post", {80, 51, 200, 16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *widget = child<QWidget>(form, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        // Each control is a direct child of the form, not of a memo, which is why these rects are
        // in form coordinates.
        EXPECT_EQ(widget->parentWidget(), &form);
    }
    auto *title = child<QLabel>(form, "SText_PName");
    ASSERT_NE(title, nullptr);
    // The title is checked by position only, since its size follows its text and font.
    EXPECT_EQ(title->pos(), QPoint(67, 8));
    EXPECT_EQ(title->text(), QStringLiteral("Quillory  ver 1.0"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->font().pixelSize(), 20);

    // The header and its texts lie above the memo, the links above the header.
    const QList<QObject *> order = form.children();
    EXPECT_LT(order.indexOf(child<QWidget>(form, "Memo1")),
              order.indexOf(child<QWidget>(form, "Memo2")));
    EXPECT_LT(order.indexOf(child<QWidget>(form, "Memo2")), order.indexOf(title));
    // The point (180, 40) lies inside Memo1, Memo2 and the site label. childAt returns the
    // topmost, so a click there reaches the link.
    EXPECT_EQ(form.childAt(180, 40), child<QWidget>(form, "SText_Site"));
}

TEST(HelpWindow, ShowsTheTextsAndHints)
{
    TForm2 form;
    auto *memo = child<QPlainTextEdit>(form, "Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), usageText());
    // 43 blocks are the 43 lines checked in HelpTextTest.
    EXPECT_EQ(memo->document()->blockCount(), 43);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(0, 128, 128));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(shownText(child<QWidget>(form, "Memo2")), headerText());

    auto *site = child<QLabel>(form, "SText_Site");
    auto *post = child<QLabel>(form, "SText_Post");
    ASSERT_TRUE(site && post);
    EXPECT_EQ(site->text(), QStringLiteral("Quillory.Example.org"));
    // Each tooltip is a prompt, two blanks, then the link's target as displayed.
    EXPECT_EQ(site->toolTip(), QStringLiteral("Посетить сайт:  Quillory.Example.org"));
    // The mail label shows the author's name, while its tooltip gives the address it opens.
    EXPECT_EQ(post->text(), QString::fromUtf8(AuthorFullName));
    EXPECT_EQ(post->toolTip(), QStringLiteral("Написать мне:  Author@Example.org"));
    // Both labels look and act as links: underlined, hand cursor, and never taking keyboard focus.
    for (QLabel *link : {site, post}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
    }
}

TEST(HelpWindow, PaintsEachControlInItsFontAndColours)
{
    TForm2 form;
    struct Case
    {
        const char *name;
        const char *family;
        int pixelSize;
        bool bold;
        bool underline;
        QColor text;
    };
    const QColor yellow(255, 255, 0), aqua(0, 255, 255), lime(0, 255, 0);
    const Case cases[] = {
        {"Memo1", "MS Sans Serif", 13, false, false, yellow},
        {"Memo2", "MS Sans Serif", 13, false, false, yellow},
        {"SText_PName", "Times New Roman", 20, true, false, aqua},
        {"SText_Site", "MS Sans Serif", 13, false, true, lime},
        {"SText_Post", "MS Sans Serif", 13, false, true, lime},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *widget = child<QWidget>(form, c.name);
        ASSERT_NE(widget, nullptr);
        const QFont font = widget->font();
        EXPECT_EQ(font.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_FALSE(font.italic());
        // A memo keeps its colours in the Text and Base roles, a label in WindowText and Window.
        const bool memo = qobject_cast<QPlainTextEdit *>(widget) != nullptr;
        const QPalette palette = widget->palette();
        EXPECT_EQ(palette.color(memo ? QPalette::Text : QPalette::WindowText), c.text);
        EXPECT_EQ(palette.color(memo ? QPalette::Base : QPalette::Window), QColor(0, 128, 128));
        // A label paints its Window colour only with autoFillBackground set; a memo paints Base
        // itself.
        EXPECT_TRUE(memo || widget->autoFillBackground());
    }
}

TEST(HelpWindow, HeaderShowsTownAndDateOnItsLastLine)
{
    TForm2 form;
    // The window must be shown so that layout has run and cursorRect gives real positions.
    ASSERT_TRUE(showActive(&form));
    auto *header = child<QPlainTextEdit>(form, "Memo2");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->toPlainText(), headerText());

    // The date stays on the town's line, within the panel, instead of wrapping below it.
    const QTextBlock last = header->document()->lastBlock();
    ASSERT_TRUE(last.text().endsWith(QStringLiteral("май 2003")));
    QTextCursor end(last);
    end.movePosition(QTextCursor::EndOfBlock);
    // The caret rect at the block's start gives the town's left edge and the line's top. The rect
    // at its end gives the date's right end.
    const QRect townStart = header->cursorRect(QTextCursor(last));
    const QRect dateEnd = header->cursorRect(end);
    // Equal tops mean both ends lie on one visual line, so the block did not wrap.
    EXPECT_EQ(dateEnd.top(), townStart.top());
    EXPECT_LT(dateEnd.right(), header->viewport()->width());
    EXPECT_LE(dateEnd.bottom(), header->viewport()->height());
    // Its right margin matches the town's indent, give or take a pixel.
    EXPECT_NEAR(header->viewport()->width() - dateEnd.left(),
                townStart.left() +
                    QFontMetricsF(header->font()).horizontalAdvance(QStringLiteral("     ")),
                2);
}

// The mail link stands on the header's last line, between the town and the date: all three
// share one baseline.
TEST(HelpWindow, MailLinkSharesItsBaselineWithTheTownAndTheDate)
{
    TForm2 form;
    ASSERT_TRUE(showActive(&form));
    auto *header = child<QPlainTextEdit>(form, "Memo2");
    auto *link = child<QLabel>(form, "SText_Post");
    ASSERT_TRUE(header && link);
    const QTextBlock last = header->document()->lastBlock();
    // The top of the last line, in viewport coordinates.
    const int lineTop = header->cursorRect(QTextCursor(last)).top();
    // Mapped into form coordinates so it can be compared with the label's position. The first
    // layout line's ascent is added to reach the baseline.
    const int headerBaseline = header->viewport()->mapTo(&form, QPoint(0, lineTop)).y() +
                               qRound(last.layout()->lineAt(0).ascent());
    // The label's baseline is its y in the form, plus the top of its contents rect (its margins),
    // plus the font's ascent.
    const int linkBaseline = link->y() + link->contentsRect().top() + link->fontMetrics().ascent();
    EXPECT_EQ(linkBaseline, headerBaseline);
    // The link still shows its letters whole, underline included.
    EXPECT_GE(link->contentsRect().bottom() + 1,
              link->contentsRect().top() + link->fontMetrics().height());
}

TEST(HelpWindow, HeaderTakesNoTabStopTextCursorOrSelection)
{
    TForm2 form;
    auto *header = child<QPlainTextEdit>(form, "Memo2");
    ASSERT_NE(header, nullptr);
    // ClickFocus keeps the header out of the Tab chain. NoTextInteraction gives it no caret or
    // selection, and the arrow replaces the text cursor.
    EXPECT_EQ(header->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(header->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(header->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(HelpWindow, LinksOpenTheirTargetsThroughTheDesktop)
{
    TForm2 form;
    ASSERT_TRUE(showActive(&form));
    UrlCatcher catcher;
    QTest::mouseClick(child<QWidget>(form, "SText_Site"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(form, "SText_Post"), Qt::LeftButton);
    // One URL per click, in click order.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.at(0), QUrl(QStringLiteral("http://quillory.example.org")));
    const QUrl mail = catcher.urls.at(1);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // The path is the lowered address. The subject decodes back with its double blank.
    EXPECT_EQ(mail.path(), QStringLiteral("author@example.org"));
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Quillory  ver 1.0"));
    // The help window stays as it was, with the focus in the memo.
    EXPECT_TRUE(form.isVisible());
    // The links take no focus, so the clicks leave it in the memo.
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(form, "Memo1"));
}

TEST(HelpWindow, KeysNeitherOpenLinksNorMoveTheFocus)
{
    TForm2 form;
    ASSERT_TRUE(showActive(&form));
    UrlCatcher catcher;
    auto *memo = child<QPlainTextEdit>(form, "Memo1");
    ASSERT_EQ(QApplication::focusWidget(), memo);

    // Tab and Backtab would move focus in an ordinary form, and Return and Space could trigger a
    // focused control. None may leave the memo or open a link.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // Keys go to whatever holds the focus, so a focus move would also change where the next
        // key lands.
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), memo);
    }
    QTest::keyClicks(memo, "abc");
    // The memo is read-only, so typed letters leave the usage text as it was.
    EXPECT_EQ(memo->toPlainText(), usageText());
    EXPECT_TRUE(catcher.urls.isEmpty());

    // A click on the header hands the focus back to the memo.
    QTest::mouseClick(child<QWidget>(form, "Memo2")
                          ->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport")),
                      Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

TEST(HelpWindow, EscHidesItAndTheHelpButtonBringsItBackAsItWas)
{
    TForm1 main;
    TForm2 help;
    // The main window must know its help window before its help button can show it.
    main.setHelpWindow(&help);
    ASSERT_TRUE(showActive(&main));

    auto *helpButton = child<QPushButton>(main, "But_Help");
    QTest::mouseClick(helpButton, Qt::LeftButton);
    ASSERT_TRUE(waitForFocus(&help));
    // The window is moved and scrolled to a known state, so that a later show can be compared
    // against it.
    help.move(300, 120);
    auto *memo = child<QPlainTextEdit>(help, "Memo1");
    memo->verticalScrollBar()->setValue(7);
    // The actual position is read back, since the window manager may adjust the requested one.
    const QPoint place = help.pos();

    // Escape must hide the window whatever modifiers are held.
    const Qt::KeyboardModifiers held[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier};
    for (Qt::KeyboardModifiers modifiers : held) {
        SCOPED_TRACE(int(modifiers));
        QTest::keyClick(memo, Qt::Key_Escape, modifiers);
        EXPECT_FALSE(help.isVisible());
        EXPECT_TRUE(main.isVisible());

        // Each round shows the window again through the button; its place and scroll value must
        // survive the hide.
        QTest::mouseClick(helpButton, Qt::LeftButton);
        EXPECT_TRUE(help.isVisible());
        EXPECT_EQ(help.pos(), place);
        EXPECT_EQ(memo->verticalScrollBar()->value(), 7);
    }
}

// A window of its own beside the main window, which it may go behind (no transient of it), with
// its own frame, place and size; a run leaves it alone.
TEST(HelpWindow, IsAWindowOfItsOwnThatARunLeavesAlone)
{
    TempFolder root;
    root.write("a.txt", "a");
    WorkingFolder cwd(root.path());
    TForm1 main;
    TForm2 help;
    main.setHelpWindow(&help);
    // With no parent widget and, below, no transient parent, the window manager may stack the help
    // window behind the main window.
    EXPECT_EQ(help.parentWidget(), nullptr);
    EXPECT_TRUE(help.isWindow());
    EXPECT_TRUE(help.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(help.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(help.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(help.windowType(), Qt::Window);
    EXPECT_FALSE(help.isVisible());

    ASSERT_TRUE(showActive(&main));
    QTest::mouseClick(child<QPushButton>(main, "But_Help"), Qt::LeftButton);
    ASSERT_TRUE(waitForFocus(&help));
    ASSERT_NE(help.windowHandle(), nullptr);
    EXPECT_EQ(help.windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(help.size(), QSize(392, 423));

    ASSERT_TRUE(showActive(&main));
    bool helpEnabledDuringRun = false;
    // The zero timer fires the next time events are processed, which the test expects to happen
    // during the run the click below starts. It records whether help is usable then.
    QTimer::singleShot(0, &help, [&] { helpEnabledDuringRun = help.isEnabled(); });
    QTest::mouseClick(child<QPushButton>(main, "But_Start"), Qt::LeftButton);
    // The folder's one file shows as 1.txt once the run is over.
    EXPECT_EQ(visibleFiles(root.path()), QStringList({"1.txt"}));
    EXPECT_TRUE(helpEnabledDuringRun);
    EXPECT_TRUE(help.isVisible());
}

// One taskbar entry, the main window's: the help window asks the window manager to leave it
// out, at every show, since the state goes when the window is hidden.
TEST(HelpWindow, CarriesTheSkipTaskbarStateAtEveryShow)
{
    // The skip-taskbar state is read from the X window manager, so other platforms skip the test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb with DISPLAY set); the platform "
                     << "is " << QGuiApplication::platformName().toStdString();
    TForm1 main;
    TForm2 help;
    main.setHelpWindow(&help);
    ASSERT_TRUE(showActive(&main));
    EXPECT_FALSE(skipsTaskbar(&main));
    // Two shows with a hide between them, since hiding drops the state.
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        QTest::mouseClick(child<QPushButton>(main, "But_Help"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        // The window manager applies the state asynchronously, so the test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return skipsTaskbar(&help); }));
        help.hide();
    }
}

// Centred on the desktop frame and all, not the client area alone.
TEST(HelpWindow, BothWindowsOpenWithTheirFrameCentredOnTheDesktop)
{
    TForm1 main;
    TForm2 help;
    main.setHelpWindow(&help);
    ASSERT_TRUE(showActive(&main));
    QTest::mouseClick(child<QPushButton>(main, "But_Help"), Qt::LeftButton);
    ASSERT_TRUE(waitForFocus(&help));
    for (QWidget *window : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&help)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QPoint middle = window->screen()->availableGeometry().center();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Within 1 pixel (Manhattan distance) of the available area's centre, to allow for
            // rounding with odd sizes.
            return (window->frameGeometry().center() - middle).manhattanLength() <= 1;
        })) << "frame centre "
            << window->frameGeometry().center().x() << "," << window->frameGeometry().center().y();
        // A frame rect that differs from the client rect shows that the frame was really counted.
        EXPECT_NE(window->frameGeometry(), window->geometry()) << "the window has a frame";
    }
}

TEST(HelpWindow, HelpButtonBringsAShownWindowToTheFront)
{
    TForm1 main;
    TForm2 help;
    main.setHelpWindow(&help);
    ASSERT_TRUE(showActive(&main));
    QTest::mouseClick(child<QPushButton>(main, "But_Help"), Qt::LeftButton);
    ASSERT_TRUE(waitForFocus(&help));

    // The main window is activated again, so the second click must raise the already shown help
    // window and put focus in its memo, while the main window stays visible and enabled.
    ASSERT_TRUE(showActive(&main));
    QTest::mouseClick(child<QPushButton>(main, "But_Help"), Qt::LeftButton);
    EXPECT_TRUE(waitForFocus(&help));
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(help, "Memo1"));
    EXPECT_TRUE(main.isVisible() && main.isEnabled());
}

} // namespace
