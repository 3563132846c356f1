#include "controls/NameCollation.h"

#include <QFile>
#include <algorithm>

QString decodedName(const std::string &name)
{
    return QFile::decodeName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
}

ListedName listedName(std::string name)
{
    QString text = decodedName(name);
    return {std::move(name), std::move(text)};
}

NameCollation::NameCollation(const QLocale &locale)
    : m_collator(locale), m_plainLocale(locale.language() == QLocale::C)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

QCollatorSortKey NameCollation::sortKey(const QString &text) const
{
    return m_collator.sortKey(m_plainLocale ? text.toCaseFolded() : text);
}

bool NameCollation::lessThan(const ListedName &a, const ListedName &b) const
{
    const int order = sortKey(a.text).compare(sortKey(b.text));
    return order != 0 ? order < 0 : a.name < b.name;
}

void NameCollation::sort(std::vector<ListedName> &names) const
{
    struct Keyed
    {
        QCollatorSortKey key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keyed.push_back({sortKey(names[i].text), i});
    // Merge sort: fewer key comparisons, each a walk through two heap blocks, than introsort.
    std::stable_sort(keyed.begin(), keyed.end(), [&names](const Keyed &a, const Keyed &b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : names[a.index].name < names[b.index].name;
    });
    std::vector<ListedName> sorted;
    sorted.reserve(names.size());
    for (const auto &k : keyed)
        sorted.push_back(std::move(names[k.index]));
    names = std::move(sorted);
}
