// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SortKeyMaker.h"

#include "controls/NameCollation.h"

#include <QStringDecoder>
#include <array>
#include <optional>
#include <unicode/ucol.h>
#include <vector>

void SortKeyMaker::CollatorCloser::operator()(UCollator *collator) const
{
    ucol_close(collator);
}

// The settings QCollator gives its ICU collator for a case-insensitive, non-numeric collation
// that counts punctuation. A locale ICU cannot open leaves no collator: every key is empty and
// the tie by bytes alone orders, as it does with QCollator then.
SortKeyMaker::SortKeyMaker(const QLocale &locale) : m_plainLocale(locale.language() == QLocale::C)
{
    if (m_plainLocale)
        return;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    m_collator.reset(ucol_open(name.constData(), &status));
    if (U_FAILURE(status)) {
        m_collator.reset();
        return;
    }
    const std::pair<UColAttribute, UColAttributeValue> settings[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto &[attribute, value] : settings) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(m_collator.get(), attribute, value, &status);
    }
    status = U_ZERO_ERROR;
    m_plainCollator.reset(ucol_clone(m_collator.get(), &status));
    if (U_FAILURE(status)) {
        m_plainCollator.reset();
        return;
    }
    ucol_setAttribute(m_plainCollator.get(), UCOL_NORMALIZATION_MODE, UCOL_OFF, &status);
    if (U_FAILURE(status))
        m_plainCollator.reset();
}

SortKeyMaker::~SortKeyMaker() = default;

namespace {

// Decodes name as decodedName does into text, which must have room for name.size() units (no
// name needs more UTF-16 units than it has bytes); returns the units written.
int decodeInto(std::string_view name, char16_t *text)
{
    // Stateless: nothing carries over from one name to the next.
    thread_local QStringDecoder decoder(QStringConverter::System,
                                        QStringConverter::Flag::Stateless);
    const auto *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(text),
                                             QByteArrayView(name.data(), qsizetype(name.size())));
    return int(end - reinterpret_cast<QChar *>(text));
}

// No code point of these blocks (Latin, Greek, Cyrillic, but their combining marks) starts
// with a combining mark, even decomposed: text of them alone is in FCD form, which ICU
// compares alike with or without its normalization.
bool startsWithoutMark(char32_t c)
{
    return c < 0x300 || (c >= 0x370 && c < 0x483) || (c >= 0x48A && c < 0x530);
}

// Decodes well-formed UTF-8 (no surrogates, no overlong forms, no byte order mark in front,
// which the decoder would drop) into units, as the decoder would; false for anything else.
// unnormalized tells whether every code point is one of those that startsWithoutMark.
// units has room for bytes.size() units; returns how many it took.
std::optional<std::size_t> decodeWellFormed(std::string_view bytes, char16_t *units,
                                            bool &unnormalized)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = at + bytes.size();
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    char16_t *out = units;
    unnormalized = true;
    const auto continuation = [&](std::size_t ahead, unsigned char low, unsigned char high) {
        return at + ahead < end && at[ahead] >= low && at[ahead] <= high;
    };
    while (at < end) {
        const unsigned char lead = *at;
        char32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF && continuation(1, 0x80, 0xBF)) {
            code = char32_t(lead & 0x1F) << 6 | (at[1] & 0x3F);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF &&
                   continuation(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) &&
                   continuation(2, 0x80, 0xBF)) {
            code = char32_t(lead & 0x0F) << 12 | char32_t(at[1] & 0x3F) << 6 | (at[2] & 0x3F);
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 &&
                   continuation(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) &&
                   continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF)) {
            code = char32_t(lead & 0x07) << 18 | char32_t(at[1] & 0x3F) << 12 |
                   char32_t(at[2] & 0x3F) << 6 | (at[3] & 0x3F);
            length = 4;
        } else {
            return std::nullopt;
        }
        if (code >= 0x10000) {
            *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *out++ = char16_t(code);
        }
        unnormalized = unnormalized && startsWithoutMark(code);
        at += length;
    }
    return std::size_t(out - units);
}

int sign(UCollationResult result)
{
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace

void SortKeyMaker::Text::decode()
{
    if (m_units.size() <= m_bytes.size())
        m_units.resize(m_bytes.size() + 1);
    char16_t *units = m_units.data();
    if (m_ascii) {
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            units[i] = char16_t(m_bytes[i]);
        m_length = m_bytes.size();
        m_unnormalized = true;
    } else if (const auto length = decodeWellFormed(m_bytes, units, m_unnormalized)) {
        m_length = *length;
    } else {
        m_length = std::size_t(decodeInto(m_bytes, units));
        m_unnormalized = false;
    }
    m_decoded = true;
}

// ICU's comparison agrees with the comparison of its keys; the plain locale's key is the
// case-folded text's UTF-8, whose bytes compare in code point order.
int SortKeyMaker::compare(Text &a, Text &b) const
{
    for (Text *text : {&a, &b}) {
        if (!text->m_decoded)
            text->decode();
    }
    if (m_plainLocale) {
        const auto folded = [](const Text &text) {
            return QString::fromUtf16(text.m_units.data(), qsizetype(text.m_length))
                .toCaseFolded()
                .toStdString();
        };
        const int byText = folded(a).compare(folded(b));
        return (byText > 0) - (byText < 0);
    }
    if (!m_collator)
        return 0;
    UCollator *collator = a.m_unnormalized && b.m_unnormalized && m_plainCollator
                              ? m_plainCollator.get()
                              : m_collator.get();
    return sign(ucol_strcoll(collator, a.m_units.data(), int32_t(a.m_length), b.m_units.data(),
                             int32_t(b.m_length)));
}

void SortKeyMaker::appendKey(std::string_view name, std::string &key) const
{
    if (m_plainLocale) {
        key += decodedName(name).toCaseFolded().toStdString();
        key += '\0';
        return;
    }
    if (!m_collator) {
        key += '\0';
        return;
    }
    // Decoded as decodedName decodes, into a buffer on the stack: no name needs more UTF-16
    // units than it has bytes. Neither buffer is cleared first: each is written before read.
    std::array<char16_t, 512> shortText;
    std::vector<char16_t> longText;
    char16_t *text = shortText.data();
    if (name.size() >= shortText.size()) {
        longText.resize(name.size() + 1);
        text = longText.data();
    }
    // Text that needs no normalization is keyed without its check (the same key).
    bool unnormalized = false;
    int units = 0;
    if (const auto length = decodeWellFormed(name, text, unnormalized)) {
        units = int(*length);
    } else {
        units = decodeInto(name, text);
        unnormalized = false;
    }
    UCollator *collator =
        unnormalized && m_plainCollator ? m_plainCollator.get() : m_collator.get();
    // Most keys fit here; ICU tells the length of one that does not.
    std::array<uint8_t, 1024> shortKey;
    int length = ucol_getSortKey(collator, text, units, shortKey.data(), int(shortKey.size()));
    if (std::size_t(length) <= shortKey.size()) {
        key.append(reinterpret_cast<const char *>(shortKey.data()), std::size_t(length));
        return;
    }
    std::vector<uint8_t> longKey(static_cast<std::size_t>(length));
    length = ucol_getSortKey(collator, text, units, longKey.data(), length);
    key.append(reinterpret_cast<const char *>(longKey.data()), std::size_t(length));
}
