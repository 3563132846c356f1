// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NameCollation.h"

#include <QFile>
#include <algorithm>
#include <numeric>

QString decodedName(std::string_view name)
{
    return QFile::decodeName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
}

namespace {

// The bidirectional formatting characters and the abbreviations Unicode names them by.
struct BidiControl
{
    char16_t code;
    QLatin1String abbreviation;
};

constexpr BidiControl BidiControls[] = {
    {0x061c, QLatin1String("ALM")}, {0x200e, QLatin1String("LRM")}, {0x200f, QLatin1String("RLM")},
    {0x202a, QLatin1String("LRE")}, {0x202b, QLatin1String("RLE")}, {0x202c, QLatin1String("PDF")},
    {0x202d, QLatin1String("LRO")}, {0x202e, QLatin1String("RLO")}, {0x2066, QLatin1String("LRI")},
    {0x2067, QLatin1String("RLI")}, {0x2068, QLatin1String("FSI")}, {0x2069, QLatin1String("PDI")},
};

const BidiControl *bidiControl(QChar c)
{
    if (c.unicode() < BidiControls[0].code)
        return nullptr;
    for (const BidiControl &control : BidiControls) {
        if (control.code == c.unicode())
            return &control;
    }
    return nullptr;
}

QString withVisibleBidiControls(const QString &text)
{
    // Nearly every name has none: those are returned as they are, without a copy.
    const auto first =
        std::find_if(text.begin(), text.end(), [](QChar c) { return bidiControl(c) != nullptr; });
    if (first == text.end())
        return text;
    QString shown = text.first(first - text.begin());
    for (auto c = first; c != text.end(); ++c) {
        if (const BidiControl *control = bidiControl(*c))
            shown += QLatin1Char('[') + control->abbreviation + QLatin1Char(']');
        else
            shown += *c;
    }
    return shown;
}

} // namespace

QString withVisibleControls(QString text)
{
    for (QChar &c : text) {
        const char16_t code = c.unicode();
        if (code == u'\n')
            c = QChar(0x2424);
        else if (code < 0x20)
            c = QChar(char16_t(0x2400 + code));
        else if (code == 0x7f)
            c = QChar(0x2421);
    }
    return withVisibleBidiControls(text);
}

QString isolatedName(const QString &shown)
{
    return QChar(0x2068) + shown + QChar(0x2069);
}

QString shownName(std::string_view name)
{
    return withVisibleControls(decodedName(name));
}

NameCollation::NameCollation(const QLocale &locale)
    : m_collator(locale), m_plainLocale(locale.language() == QLocale::C)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

QCollatorSortKey NameCollation::sortKey(const std::string &name) const
{
    const QString text = decodedName(name);
    return m_collator.sortKey(m_plainLocale ? text.toCaseFolded() : text);
}

bool NameCollation::lessThan(const std::string &a, const std::string &b) const
{
    const int order = sortKey(a).compare(sortKey(b));
    return order != 0 ? order < 0 : a < b;
}

// One key per name, made once; the decoded text is needed only while its key is made. The keys
// stay in place and only their indices are sorted: a key has no move constructor, so every
// move would be a copy with its reference count taken and dropped.
void NameCollation::sort(std::vector<std::string> &names) const
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const std::string &name : names)
        keys.push_back(sortKey(name));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Merge sort: fewer key comparisons than introsort, each a walk through two heap blocks.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(names[index]));
    names = std::move(sorted);
}
