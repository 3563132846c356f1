// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/WindowLook.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QColor Navy(0, 0, 128);
// Every disabled text role must hold this colour, and disabled controls must show it when they are
// drawn.
const QColor Grey(0xbe, 0xbe, 0xbe);

// These three groups and the fifteen roles below are the slots compared throughout, 45 colours for
// each widget.
const QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
const QPalette::ColorRole Roles[] = {QPalette::Window,
                                     QPalette::WindowText,
                                     QPalette::Base,
                                     QPalette::Text,
                                     QPalette::Button,
                                     QPalette::ButtonText,
                                     QPalette::Highlight,
                                     QPalette::HighlightedText,
                                     QPalette::Light,
                                     QPalette::Midlight,
                                     QPalette::Mid,
                                     QPalette::Dark,
                                     QPalette::Shadow,
                                     QPalette::AlternateBase,
                                     QPalette::PlaceholderText};

// A dark desktop theme's palette: light text on dark faces.
QPalette darkPalette()
{
    // The two-colour constructor takes the button colour first and the window colour second and
    // derives the remaining roles from them. The calls below overwrite the text, bases and
    // highlight. The Disabled text colours are set last, so they override the light text only in
    // that group.
    QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::HighlightedText, QPalette::BrightText})
        dark.setColor(role, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(110, 110, 110));
    return dark;
}

// The application's palette for as long as it lives.
class ApplicationPalette
{
public:
    // Saves the palette in force before replacing it, so the destructor puts it back when the
    // object leaves scope. Later tests in the same process then start from the earlier palette.
    explicit ApplicationPalette(const QPalette &palette) : m_previous(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(m_previous); }

private:
    QPalette m_previous;
};

// Lists the window first, then every descendant whose top-level window is this one, so widgets
// inside a separate child window are left out. The list comparisons below rely on two windows of
// the same class giving the same order.
QList<QWidget *> widgetsOf(QWidget &window)
{
    QList<QWidget *> widgets{&window};
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() == &window)
            widgets << widget;
    }
    return widgets;
}

// Labels a widget by its position in that list and its object name. It falls back to the class
// name when the name is empty, so unnamed widgets are still told apart by their index.
QString nameOf(const QWidget *widget, qsizetype index)
{
    const QString name = widget->objectName();
    return QStringLiteral("%1 %2").arg(index).arg(
        name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name);
}

// Every text and background colour of every control of a window, named.
QStringList coloursOf(QWidget &window)
{
    // QMetaEnum turns group and role values into their enumerator names. Each line then reads as
    // index and name, group, role, and colour as #AARRGGBB, so a failed list comparison shows
    // exactly which slot of which widget changed.
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    QStringList colours;
    const QList<QWidget *> widgets = widgetsOf(window);
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const QPalette palette = widgets.at(i)->palette();
        for (auto group : Groups) {
            for (auto role : Roles) {
                colours << QStringLiteral("%1 %2 %3 %4")
                               .arg(nameOf(widgets.at(i), i), groups.valueToKey(group),
                                    roles.valueToKey(role),
                                    palette.color(group, role).name(QColor::HexArgb));
            }
        }
    }
    return colours;
}

// Gives relative luminance from 0 for black to 1 for white. Each 8-bit channel is scaled to 0..1,
// linearised with the sRGB curve, then weighted, with green counting most. For the dark window
// grey 53, 53/255 ≈ 0.208 and ((0.208 + 0.055) / 1.055)^2.4 ≈ 0.036 for each channel, so the
// luminance is ≈ 0.036.
double luminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

// The contrast ratio of two colours as WCAG defines it: 1 (none) to 21.
double contrast(const QColor &a, const QColor &b)
{
    const double first = luminance(a), second = luminance(b);
    // The 0.05 added to both sides keeps black from dividing by zero. For example, text 230 has a
    // luminance of ≈ 0.791, and against grey 53 at ≈ 0.036 it gives (0.791 + 0.05) / (0.036 +
    // 0.05) ≈ 9.8.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Draws the widget into an image with grab() and calls the test once per pixel. The count reflects
// the widget's current size and enabled state, so a caller must grab again after changing either.
int pixelsWhere(QWidget *widget, const std::function<bool(const QColor &)> &test)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

bool isBluish(const QColor &c)
{
    // Blue must exceed both other channels by more than 40. Navy (0, 0, 128) passes, while the
    // grey (190, 190, 190) fails.
    return c.blue() > c.red() + 40 && c.blue() > c.green() + 40;
}

class WindowColours : public ::testing::Test
{
protected:
    // m_root is declared before m_cwd, so it is built first and its path exists when m_cwd takes
    // it. It is also destroyed after m_cwd.
    TempFolder m_root;
    WorkingFolder m_cwd{m_root.path()};
};

TEST_F(WindowColours, ADarkDesktopPaletteChangesNoColourOfEitherWindow)
{
    // The colours are taken before the palette changes and serve as the reference for both the
    // open windows and the new ones.
    TForm1 main;
    TForm2 help;
    const QStringList mainColours = coloursOf(main);
    const QStringList helpColours = coloursOf(help);

    const ApplicationPalette dark(darkPalette());
    // Guards that the dark palette really took effect; without it, the comparisons below would
    // pass without testing anything.
    ASSERT_EQ(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));
    EXPECT_EQ(coloursOf(main), mainColours) << "windows that were open";
    EXPECT_EQ(coloursOf(help), helpColours);
    // These windows are built while the dark palette is in force, which covers any colour chosen
    // at construction.
    TForm1 darkMain;
    TForm2 darkHelp;
    EXPECT_EQ(coloursOf(darkMain), mainColours) << "windows opened under the dark palette";
    EXPECT_EQ(coloursOf(darkHelp), helpColours);
}

// The same under a dark desktop theme where the test can reach one: GTK's dark theme through
// Qt's GTK platform theme, which needs an X display. The colours are taken here and compared
// by a child run of this test program under that theme.
TEST_F(WindowColours, ADarkDesktopThemeChangesNoColourOfEitherWindow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display for a desktop theme";
    // The reference colours reach the child through a file in a temporary folder that is removed
    // when the test ends. The inner block closes the file before the child starts.
    QTemporaryDir colours;
    ASSERT_TRUE(colours.isValid());
    {
        TForm1 main;
        TForm2 help;
        QFile file(colours.filePath(QStringLiteral("colours")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((coloursOf(main) + coloursOf(help)).join(u'\n').toUtf8());
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is put onto X11 with Qt's gtk3 platform theme and GTK's dark Adwaita variant.
    // QUILLORY_COLOURS both passes the file path and marks the child run.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    environment.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    environment.insert(QStringLiteral("QUILLORY_COLOURS"),
                       colours.filePath(QStringLiteral("colours")));
    child.setProcessEnvironment(environment);
    // The child is this same test program, filtered down to the one companion test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowColours.UnderTheDarkDesktopTheme")});
    // waitForFinished returns false if the child is still running after 60000 ms, and that fails
    // the test.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    // An unreachable display or the child's own skip become a skip here rather than a failure.
    // Only a child that got as far as comparing is judged.
    if (QString::fromLocal8Bit(child.readAllStandardError())
            .contains(QStringLiteral("could not connect to display")))
        GTEST_SKIP() << "the X display cannot be reached";
    if (output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << "no dark desktop theme here";
    // The test needs both a zero exit code and gtest's summary of one passed test, so a child that
    // ran no test does not count as a pass.
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The child run of the test above.
TEST_F(WindowColours, UnderTheDarkDesktopTheme)
{
    // In an ordinary run the variable is unset, so this test skips instead of failing on a missing
    // file.
    const QString expected = qEnvironmentVariable("QUILLORY_COLOURS");
    if (expected.isEmpty())
        GTEST_SKIP() << "runs only as the child of ADarkDesktopThemeChangesNoColourOfEitherWindow";
    // A window luminance above 0.2 means the theme did not come out dark. The dark palette's grey
    // 53 is ≈ 0.036, well below that.
    if (luminance(QApplication::palette().color(QPalette::Window)) > 0.2)
        GTEST_SKIP() << "the desktop theme here is not dark";
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TForm1 main;
    TForm2 help;
    // The lists are joined the same way the parent wrote them, so the whole text must match
    // exactly.
    EXPECT_EQ((coloursOf(main) + coloursOf(help)).join(u'\n'), QString::fromUtf8(file.readAll()));
}

// Navy on the window's face is about 14:1; the disabled text is exempt, as WCAG exempts it.
TEST_F(WindowColours, MainWindowTextsKeepTheirContrastUnderADarkPalette)
{
    // The palette is set before the window exists, so the window is built under it.
    const ApplicationPalette dark(darkPalette());
    TForm1 main;
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
    };
    const QList<QWidget *> widgets = widgetsOf(main);
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(nameOf(widgets.at(i), i).toStdString());
        const QPalette palette = widgets.at(i)->palette();
        for (const auto &[text, background] : pairs) {
            for (auto group : {QPalette::Active, QPalette::Inactive})
                EXPECT_GE(contrast(palette.color(group, text), palette.color(group, background)),
                          7.0);
        }
    }
}

TEST_F(WindowColours, DisabledControlsShowGreyTextInsteadOfNavy)
{
    TForm1 main;
    main.show();
    const QList<QWidget *> widgets = widgetsOf(main);
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(nameOf(widgets.at(i), i).toStdString());
        const QPalette palette = widgets.at(i)->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            // This covers every widget in the window, not only the two controls grabbed below.
            EXPECT_EQ(palette.color(QPalette::Disabled, role), Grey);
        }
    }

    // As drawn: the disabled extension field and start button show no navy at all.
    auto *extension = child<QLineEdit>(main, "Edit_Mask");
    auto *start = child<QPushButton>(main, "But_Start");
    // The extension field starts disabled in a new window, while the start button is disabled here
    // by hand.
    ASSERT_FALSE(extension->isEnabled());
    start->setEnabled(false);
    for (QWidget *control : {static_cast<QWidget *>(extension), static_cast<QWidget *>(start)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(pixelsWhere(control, isBluish), 0);
        EXPECT_GT(pixelsWhere(control, [](const QColor &c) { return c == Grey; }), 0);
        control->setEnabled(true);
        // Enabling the control and grabbing again must find bluish pixels. This shows that the
        // bluish test can see the navy when it is drawn, so the zero counted above is not just an
        // empty image.
        EXPECT_GT(pixelsWhere(control, isBluish), 0);
    }
}

TEST_F(WindowColours, HelpScrollBarKeepsTheSystemColours)
{
    TForm2 help;
    help.show();
    auto *memo = child<QPlainTextEdit>(help, "Memo1");
    QScrollBar *bar = memo->verticalScrollBar();
    // Every group and role of the scroll bar must match the palette that classicPalette() returns.
    const QPalette system = classicPalette();
    for (auto group : Groups) {
        for (auto role : Roles)
            EXPECT_EQ(bar->palette().color(group, role), system.color(group, role));
    }
    // The bar must show neither yellow nor teal, while the memo's viewport must show some. This
    // proves the colours are there to be found, so the zero on the bar means something.
    const auto yellowOrTeal = [](const QColor &c) {
        return c == QColor(255, 255, 0) || c == QColor(0, 128, 128);
    };
    EXPECT_EQ(pixelsWhere(bar, yellowOrTeal), 0);
    EXPECT_GT(pixelsWhere(memo->viewport(), yellowOrTeal), 0) << "the memo itself stays teal";
}

} // namespace
