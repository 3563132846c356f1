// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The display form of a name, which stays bytes everywhere else: bytes that are not UTF-8
// show as U+FFFD.
QString decodedName(std::string_view name);
// Control characters as the visible symbols that stand for them (U+2424 for a newline, U+2400
// plus the code for the other C0 controls, U+2421 for DEL), so a name that holds them can be
// told from one cut where they begin; the bidirectional controls as their abbreviations in
// brackets ("[RLO]" for U+202E), so a name never shows in an order that is not its own. For
// display only.
QString withVisibleControls(QString text);
// A shown name set in a sentence: isolated in its own direction, so that its letters never
// reorder the words and numbers around it.
QString isolatedName(const QString &shown);
// The decoded name with its control characters visible: how lists show a name.
QString shownName(std::string_view name);

// The order of the lists: the locale's collation without regard to case, digits as characters,
// names that collate equal (IMG1, Img1) ordered by their bytes, so the order is total.
class NameCollation
{
public:
    explicit NameCollation(const QLocale &locale = QLocale());

    void sort(std::vector<std::string> &names) const;
    bool lessThan(const std::string &a, const std::string &b) const;

private:
    QCollatorSortKey sortKey(const std::string &name) const;

    QCollator m_collator;
    bool m_plainLocale; // the C locale: Qt's keys there regard case, so fold it first
};
