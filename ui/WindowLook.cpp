// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowLook.h"

#include <QScreen>
#include <QWidget>

namespace {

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
    Q_UNUSED(installed);
}

} // namespace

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
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

void centerOnDesktop(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
