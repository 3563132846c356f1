// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/XPTheme.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

constexpr int HintPause = 500; // ms the pointer rests on a link before its hint shows

// Fusion, with hints coming up after the pause the links were designed with.
class QuilloryStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void applyXPTheme(const QString &styleName)
{
    QStyle *base = styleName.isEmpty() ? nullptr : QStyleFactory::create(styleName);
    if (!base)
        base = QStyleFactory::create(QStringLiteral("Fusion"));
    // The application takes ownership of the style.
    auto *style = new QuilloryStyle(base);
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
}
