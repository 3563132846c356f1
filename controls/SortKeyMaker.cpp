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
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    const auto *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(text),
                                             QByteArrayView(name.data(), qsizetype(name.size())));
    const auto units = int(end - reinterpret_cast<QChar *>(text));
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
