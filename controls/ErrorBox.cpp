// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ErrorBox.h"

#include "controls/NameCollation.h"
#include "core/ErrorText.h"
#include "core/Version.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// The window the box comes up over: the active one, else (its activation may still be on the
// way) the window of the widget whose handler failed.
QWidget *boxOwner(QObject *receiver)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    auto *widget = qobject_cast<QWidget *>(receiver);
    return widget && widget->isVisible() ? widget->window() : nullptr;
}

// Room a window manager's title bar takes beside the caption: icon, buttons, margins.
constexpr int TitleBarControlsWidth = 128;

// A box sized for a short message is narrower than its caption, which a window manager then
// shortens ("Qu... 1.0"): the box gets room for the whole caption in a bold title font.
void keepCaptionWhole(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarControlsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void showBox(const QString &title, const QString &text, QWidget *owner)
{
    const QPointer<QWidget> previous = owner;
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
    // Messages carry file names; they are never markup.
    box.setTextFormat(Qt::PlainText);
    keepCaptionWhole(box);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Not every window manager hands the activation back to the box's owner.
    if (previous && previous->isVisible())
        previous->activateWindow();
}

} // namespace

void ErrorBox::show(const QString &message, QObject *failedReceiver)
{
    showBox(QString::fromUtf8(ApplicationTitle), text(message), boxOwner(failedReceiver));
}

// A message may carry a file name: its control characters show as symbols, as in the lists.
QString ErrorBox::text(const QString &message)
{
    return withVisibleControls(QString::fromStdString(withFullStop(message.toStdString())));
}

void ErrorBox::showStartupError(const QString &text)
{
    showBox(QString::fromLatin1(StartupErrorTitle), text, boxOwner(nullptr));
}

QString ErrorBox::startupErrorText(const QString &kind, const QString &program,
                                   const QString &message)
{
    return QStringLiteral("Exception %1 in module %2.\n%3").arg(kind, program, text(message));
}
