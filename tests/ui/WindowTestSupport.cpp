// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

QString shownText(const QWidget *widget)
{
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
        return memo->toPlainText();
    return QString();
}

void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as its own press and release that carry the character as text with
    // no key code, so the widget inserts exactly that character whatever the keyboard layout.
    // sendEvent delivers both events at once straight to the given widget, without going through
    // the focus.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void retype(QWidget *widget, const QString &text)
{
    // Ctrl+A selects the whole field and Delete removes the selection, so the typed text replaces
    // what was there; an empty text leaves the field empty.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    typeText(widget, text);
}

bool showActive(QWidget *window)
{
    window->show();
    // activateWindow is only a request to the window system; the wait below is what confirms it
    // took effect.
    window->activateWindow();
    return waitForFocus(window);
}

bool waitForFocus(const QWidget *window)
{
    // qWaitFor keeps processing events until the window's handle becomes the focus window, and
    // gives false if its default timeout passes first.
    return QTest::qWaitFor(
        [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

UrlCatcher::UrlCatcher()
{
    // Routes QDesktopServices::openUrl calls for these three schemes to this object's open slot,
    // so a test records the link instead of starting a browser or mail program. The destructor
    // removes the same three handlers.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlCatcher::open(const QUrl &url)
{
    // Appends in the order the calls arrive; the same URL opened twice is recorded twice.
    urls << url;
}

QStringList visibleFiles(const std::string &folder)
{
    // Without QDir::Hidden the list leaves out hidden files, and QDir::Name sorts it by name; a
    // folder that does not exist gives an empty list.
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
}
