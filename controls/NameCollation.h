#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <string>
#include <vector>

// A name as the folder gave it, with the text shown for it.
struct ListedName
{
    std::string name; // bytes, never re-encoded
    QString text;     // display form (QFile::decodeName)
};

// The display form of a name: undecodable bytes show as U+FFFD.
QString decodedName(const std::string &name);
ListedName listedName(std::string name);

// The order of the lists: the locale's collation without regard to case, digits as characters,
// names that collate equal (IMG1, Img1) ordered by their bytes, so the order is total.
class NameCollation
{
public:
    explicit NameCollation(const QLocale &locale = QLocale());

    void sort(std::vector<ListedName> &names) const;
    bool lessThan(const ListedName &a, const ListedName &b) const;

private:
    QCollatorSortKey sortKey(const QString &text) const;

    QCollator m_collator;
    bool m_plainLocale; // the C locale: Qt's keys there regard case, so fold it first
};
