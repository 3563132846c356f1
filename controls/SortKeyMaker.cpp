// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SortKeyMaker.h"

#include "controls/NameCollation.h"

#include <QStringDecoder>
#include <array>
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

// Well-formed UTF-8 (no surrogates, no overlong forms) that does not start with a byte order
// mark: the decoder gives exactly its code points, as ICU reads them.
bool isWellFormedUtf8(std::string_view bytes)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = at + bytes.size();
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return false;
    const auto continuation = [&](std::size_t ahead, unsigned char low, unsigned char high) {
        return at + ahead < end && at[ahead] >= low && at[ahead] <= high;
    };
    while (at < end) {
        const unsigned char lead = *at;
        std::size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = continuation(1, 0x80, 0xBF) ? 2 : 0;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = continuation(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) &&
                             continuation(2, 0x80, 0xBF)
                         ? 3
                         : 0;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = continuation(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) &&
                             continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF)
                         ? 4
                         : 0;
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

int sign(UCollationResult result)
{
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace

void SortKeyMaker::Text::reset(std::string_view name)
{
    m_bytes = name;
    m_wellFormed = isWellFormedUtf8(name);
    m_decoded = false;
}

const std::vector<char16_t> &SortKeyMaker::Text::units()
{
    if (!m_decoded) {
        m_units.resize(m_bytes.size() + 1);
        m_units.resize(std::size_t(decodeInto(m_bytes, m_units.data())));
        m_decoded = true;
    }
    return m_units;
}

// ICU's comparison agrees with the comparison of its keys, and reads well-formed UTF-8 as the
// code points it holds; the plain locale's key is the case-folded text's UTF-8, whose bytes
// compare in code point order.
int SortKeyMaker::compare(Text &a, Text &b) const
{
    if (m_plainLocale) {
        const auto folded = [](Text &text) {
            const std::vector<char16_t> &units = text.units();
            return QString::fromUtf16(units.data(), qsizetype(units.size()))
                .toCaseFolded()
                .toStdString();
        };
        const int byText = folded(a).compare(folded(b));
        return (byText > 0) - (byText < 0);
    }
    if (!m_collator)
        return 0;
    if (a.m_wellFormed && b.m_wellFormed) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            ucol_strcollUTF8(m_collator.get(), a.m_bytes.data(), int32_t(a.m_bytes.size()),
                             b.m_bytes.data(), int32_t(b.m_bytes.size()), &status);
        if (U_SUCCESS(status))
            return sign(result);
    }
    const std::vector<char16_t> &aUnits = a.units(), &bUnits = b.units();
    return sign(ucol_strcoll(m_collator.get(), aUnits.data(), int(aUnits.size()), bUnits.data(),
                             int(bUnits.size())));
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
    const int units = decodeInto(name, text);
    // Most keys fit here; ICU tells the length of one that does not.
    std::array<uint8_t, 1024> shortKey;
    int length =
        ucol_getSortKey(m_collator.get(), text, units, shortKey.data(), int(shortKey.size()));
    if (std::size_t(length) <= shortKey.size()) {
        key.append(reinterpret_cast<const char *>(shortKey.data()), std::size_t(length));
        return;
    }
    std::vector<uint8_t> longKey(static_cast<std::size_t>(length));
    length = ucol_getSortKey(m_collator.get(), text, units, longKey.data(), length);
    key.append(reinterpret_cast<const char *>(longKey.data()), std::size_t(length));
}
