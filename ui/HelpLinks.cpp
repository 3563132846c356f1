// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpLinks.h"

#include "core/AsciiCase.h"

QString asciiLower(const QString &text)
{
    QString lower = text;
    // Works on one UTF-16 unit at a time on a copy, so letters outside A to Z, Cyrillic among
    // them, pass through unchanged.
    for (QChar &c : lower)
        c = QChar(asciiLower(c.unicode()));
    return lower;
}

QString siteTarget(const QString &host)
{
    return QStringLiteral("http://") + asciiLower(host);
}

QString mailTarget(const QString &address, const QString &subject)
{
    // The subject is appended raw; the escaping happens later in linkUrl.
    return QStringLiteral("mailto:") + asciiLower(address) + QStringLiteral("?subject=") + subject;
}

QUrl linkUrl(const QString &target)
{
    // TolerantMode accepts the raw blanks and escapes them instead of rejecting the text.
    return QUrl(target, QUrl::TolerantMode);
}
