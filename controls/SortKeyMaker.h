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

    // A name as compare() reads it: its bytes, which it must outlive, and the UTF-16 text its
    // key is made from, decoded at its first comparison (ICU compares UTF-16 fastest).
    class Text
    {
    public:
        Text() = default;
        // ascii: the name is known to be plain ASCII.
        explicit Text(std::string_view name, bool ascii = false) { reset(name, ascii); }
        void reset(std::string_view name, bool ascii = false)
        {
            m_bytes = name;
            m_ascii = ascii;
            m_decoded = false;
        }
        std::string_view bytes() const { return m_bytes; }

    private:
        friend class SortKeyMaker;
        void decode();

        std::string_view m_bytes;
        std::vector<char16_t> m_units; // room kept from name to name: only m_length are its text
        std::size_t m_length = 0;
        bool m_ascii = false;
        bool m_decoded = false;
        bool m_unnormalized = false; // needs no normalization to be compared (its FCD is plain)
    };
    // The sign of comparing the keys of two names, without making either key.
    int compare(Text &a, Text &b) const;

private:
    struct CollatorCloser
    {
        void operator()(UCollator *collator) const;
    };

    std::unique_ptr<UCollator, CollatorCloser> m_collator;
    // The same collation without its normalization check, for text that needs none.
    std::unique_ptr<UCollator, CollatorCloser> m_plainCollator;
    bool m_plainLocale; // the C locale: the case-folded text's UTF-8 is the key
};
