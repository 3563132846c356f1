// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RussianCount.h"

QString countOf(std::uint64_t count, const NounForms &noun)
{
    const auto lastTwo = count % 100;
    const auto last = count % 10;
    const char *form = noun.many;
    // The teens 11 to 14 always take the many form, whatever their last digit. For example, 112
    // gives lastTwo 12 and so many, 122 gives lastTwo 22 with last 2 and so few, and 0 gives many.
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            form = noun.one;
        else if (last >= 2 && last <= 4)
            form = noun.few;
    }
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(form);
}
