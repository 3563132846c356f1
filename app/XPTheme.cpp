#include "app/XPTheme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

void applyXPTheme()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}
