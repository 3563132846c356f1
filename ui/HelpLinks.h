// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// Lower-cases the letters A to Z only; every other character stays as it is.
QString asciiLower(const QString &text);

// "http://" + the host, lower-cased.
QString siteTarget(const QString &host);
// "mailto:" + the address, lower-cased, "?subject=" + the subject as it is (blanks included).
QString mailTarget(const QString &address, const QString &subject);

// The target as a URL: the same text with the escaping that URLs require (blanks become %20),
// so the mail program still shows the subject as written.
QUrl linkUrl(const QString &target);
