// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

namespace {

// Message of the exception being handled; call only inside a catch block.
QString currentErrorMessage()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return QString::fromLatin1(QuilloryApplication::OutOfMemoryMessage);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QString::fromLatin1(QuilloryApplication::UnknownErrorMessage);
    }
}

// Readable type name of the exception being handled; call only inside a catch block.
QString currentErrorKind()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

// A held mouse button must not stay captured behind the box.
void cancelMouseCapture()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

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

QuilloryApplication::QuilloryApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    if (m_qtTexts.load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
}

bool QuilloryApplication::notify(QObject *receiver, QEvent *event)
{
    // The box is a widget: it can only come up on the GUI thread.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        message = currentErrorMessage();
    }
    cancelMouseCapture();
    showBox(QString::fromUtf8(ApplicationTitle), errorBoxText(message), boxOwner(receiver));
    return false;
}

void QuilloryApplication::showErrorBox(const QString &message)
{
    showBox(QString::fromUtf8(ApplicationTitle), errorBoxText(message), boxOwner(nullptr));
}

QString QuilloryApplication::errorBoxText(const QString &message)
{
    // Every character beyond ASCII counts as above "." (46), as a byte above 127 would.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void QuilloryApplication::runHandler(const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (...) {
        message = currentErrorMessage();
    }
    cancelMouseCapture();
    showErrorBox(message);
}

int QuilloryApplication::runGuarded(const std::function<int()> &startUp)
{
    QString text;
    try {
        return startUp();
    } catch (...) {
        const QString program = QCoreApplication::instance()
                                    ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                    : QStringLiteral("quillory");
        text = startupErrorText(currentErrorKind(), program, currentErrorMessage());
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        showBox(QString::fromLatin1(StartupErrorTitle), text, boxOwner(nullptr));
    else
        std::fprintf(stderr, "%s: %s\n", StartupErrorTitle, text.toLocal8Bit().constData());
    return 1;
}

QString QuilloryApplication::startupErrorText(const QString &kind, const QString &program,
                                              const QString &message)
{
    return QStringLiteral("Exception %1 in module %2.\n%3")
        .arg(kind, program, errorBoxText(message));
}
