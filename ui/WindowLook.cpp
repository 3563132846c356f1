// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowLook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <iterator>

namespace {

// The lambda runs only on the first call, since a function-local static is initialised once
// (thread-safely in C++), so the substitutions are registered once per process however often fonts
// are made.
void installSubstitutes()
{
    static const bool installed = [] {
        // The condensed face keeps the captions within the widths they were laid out for.
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                                  QStringLiteral("DejaVu Serif"));
        return true;
    }();
    // The flag only exists to hold that one-time initialiser.
    Q_UNUSED(installed);
}

void placeInMiddle(QWidget *window)
{
    const QScreen *screen = window->screen();
    // A window with no screen yet is left where it is.
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // Centring the frame rectangle keeps title bar and borders in the sum. Example: available area
    // 1920x1040 at 0,0 and a 400x300 frame give a top-left of 760,370.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Places a window in the middle again when it first shows and once more when the window
// manager's frame turns up (the first move after showing), then stops watching.
class FrameCentring : public QObject
{
public:
    // Parented to the window, so it is destroyed with the window even if the frame never turns up.
    explicit FrameCentring(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        const bool firstShow = event->type() == QEvent::Show && !m_shown;
        // A move that keeps the frame size recorded at the last centring, such as the user
        // dragging the window, never centres again.
        const bool framed = m_shown && event->type() == QEvent::Move &&
                            m_window->frameGeometry().size() != m_centredFrame;
        if (firstShow || framed) {
            m_shown = true;
            placeInMiddle(m_window);
            m_centredFrame = m_window->frameGeometry().size();
            // A frame larger than the client area means the window manager has framed the window,
            // so the placement is final. While the two sizes are equal the filter keeps watching
            // for the frame.
            if (m_centredFrame != m_window->size()) {
                m_window->removeEventFilter(this);
                // deleteLater, because this object is still inside its own eventFilter call.
                deleteLater();
            }
        }
        // Events are never consumed, so the window still handles its Show and Move.
        return false;
    }

private:
    QWidget *m_window;
    QSize m_centredFrame;
    bool m_shown = false;
};

struct RoleColours
{
    QPalette::ColorRole role;
    QRgb normal;
    QRgb disabled;
};

// The light face the windows were designed on, with grey disabled text.
constexpr RoleColours ClassicColours[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::NoRole, 0xff000000, 0xff000000},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
};
// Only the row count is checked, not that every role appears once.
static_assert(std::size(ClassicColours) == QPalette::NColorRoles);

} // namespace

QPalette classicPalette()
{
    QPalette palette;
    for (const RoleColours &colours : ClassicColours) {
        // Active and Inactive share the normal colour, so a window looks the same with or without
        // focus.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, colours.role, QColor::fromRgba(colours.normal));
        palette.setColor(QPalette::Disabled, colours.role, QColor::fromRgba(colours.disabled));
    }
    return palette;
}

QFont vclFont(const QString &family, int pixelSize)
{
    installSubstitutes();
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

QFont windowFont()
{
    return vclFont(QStringLiteral("MS Sans Serif"), 11);
}

QFont buttonFont()
{
    QFont font = vclFont(QStringLiteral("MS Sans Serif"), 13);
    font.setBold(true);
    return font;
}

QString captionText(const QString &text)
{
    QString lines = text;
    // CR LF goes first; replacing lone CRs first would turn each CR LF into two line breaks.
    // Example: "a\r\nb\rc" becomes "a\nb\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QFont fittedFont(const QFont &font, const QString &text, int width)
{
    const int excess = QFontMetrics(font).horizontalAdvance(text) - width;
    // The empty-text test also keeps the division below from dividing by zero.
    if (excess <= 0 || text.isEmpty())
        return font;
    // Letter spacing is added after every character; tenths of a pixel keep it just enough.
    QFont fitted = font;
    // Example: 7 pixels too wide over 20 characters gives 10*7/20 = 3.5, rounded up to 4, so -0.4
    // px. Each of the up to ten tries tightens by 0.1 px, down to -1.3 px.
    qreal spacing = -std::ceil(10.0 * excess / qreal(text.size())) / 10.0;
    for (int step = 0; step < 10; ++step, spacing -= 0.1) {
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        if (QFontMetrics(fitted).horizontalAdvance(text) <= width)
            break;
    }
    // Text still too wide after the tenth try gets the last spacing tried.
    return fitted;
}

void centerOnDesktop(QWidget *window)
{
    placeInMiddle(window);
    // Each call installs another watcher, so calling twice on one window centres it twice per
    // event.
    new FrameCentring(window);
}
