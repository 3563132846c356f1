#include "controls/NameCollation.h"

#include <QFile>
#include <algorithm>

QString decodedName(const std::string &name)
{
    return QFile::decodeName(QByteArray::fromRawData(name.data(), qsizetype(name.size())));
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

// One key per name, made once; the decoded text is needed only while its key is made.
void NameCollation::sort(std::vector<std::string> &names) const
{
    struct Keyed
    {
        QCollatorSortKey key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keyed.push_back({sortKey(names[i]), i});
    // Merge sort: fewer key comparisons, each a walk through two heap blocks, than introsort.
    std::stable_sort(keyed.begin(), keyed.end(), [&names](const Keyed &a, const Keyed &b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : names[a.index] < names[b.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const auto &k : keyed)
        sorted.push_back(std::move(names[k.index]));
    names = std::move(sorted);
}
