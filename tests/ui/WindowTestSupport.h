// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QtPrinters.h"
#include "support/BoxAnswerer.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

// A named child of a window; fails the test when it is missing.
template <class T> T *child(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no child " << name;
    return found;
}

// The caption or text a control shows, whatever its class.
QString shownText(const QWidget *widget);

// Types text as key events that carry it, Cyrillic included.
void typeText(QWidget *widget, const QString &text);

// Replaces the whole text of a focused line edit by typing.
void retype(QWidget *widget, const QString &text);

// Shows a window and waits until it is the active one.
bool showActive(QWidget *window);
// Waits until the window has the focus. (Qt calls a window active also while another window
// of its transient family has the focus.)
bool waitForFocus(const QWidget *window);

// Receives what the desktop is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);
};

// The visible file names of a folder, sorted.
QStringList visibleFiles(const std::string &folder);
