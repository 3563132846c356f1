// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

// Collation keys of names as bytes: comparing two keys byte by byte (a key that is a prefix of
// the other first) gives the order of NameCollation before its tie by bytes. The collator is
// set up as QCollator sets up its own for NameCollation (ICU, without regard to case, digits as
// characters, punctuation counted), but its keys are plain bytes that can be stored packed.
class SortKeyMaker
{
public:
    explicit SortKeyMaker(const QLocale &locale = QLocale());
    ~SortKeyMaker();
    SortKeyMaker(const SortKeyMaker &) = delete;
    SortKeyMaker &operator=(const SortKeyMaker &) = delete;

    // Appends the key of name to key, ending in a zero byte (the only one in it).
    void appendKey(std::string_view name, std::string &key) const;

    // A name as compare() reads it: its bytes, which it must outlive, and the UTF-16 text the
    // keys are made from, decoded only where the bytes cannot be compared as they are.
    class Text
    {
    public:
        Text() = default;
        explicit Text(std::string_view name) { reset(name); }
        void reset(std::string_view name);

    private:
        friend class SortKeyMaker;
        const std::vector<char16_t> &units();

        std::string_view m_bytes;
        bool m_wellFormed = false; // UTF-8 that decodes to exactly the text the key is made from
        bool m_decoded = false;
        std::vector<char16_t> m_units;
    };
    // The sign of comparing the keys of two names, without making either key.
    int compare(Text &a, Text &b) const;

private:
    struct CollatorCloser
    {
        void operator()(UCollator *collator) const;
    };

    std::unique_ptr<UCollator, CollatorCloser> m_collator;
    bool m_plainLocale; // the C locale: the case-folded text's UTF-8 is the key
};
