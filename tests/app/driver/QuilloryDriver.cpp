// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the program's window as a user would, for the smoke run of the program as installed.
// Qt loads it by itself (QT_QPA_GENERIC_PLUGINS=quillorydriver:PREFIX): the program has no
// way in of its own for this. Once the main window shows, the driver types PREFIX into the
// prefix field, presses the start button and then the close button. A box that comes up on
// the way is refused, and the program then ends with exit code 3.
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {

constexpr int ExitCodeOnFailure = 3;
constexpr qint64 WindowWait = 60'000;

class Driver : public QObject
{
public:
    explicit Driver(QString prefix) : m_prefix(std::move(prefix))
    {
        m_waited.start();
        QTimer::singleShot(0, this, [this] { drive(); });
        // Boxes run event loops of their own, in which this keeps looking.
        auto *boxWatch = new QTimer(this);
        connect(boxWatch, &QTimer::timeout, this, [this] { refuseBoxes(); });
        boxWatch->start(50);
    }

private:
    void drive()
    {
        QWidget *form = mainWindow();
        if (!form) {
            if (m_waited.elapsed() > WindowWait)
                fail("the main window did not show");
            else
                QTimer::singleShot(50, this, [this] { drive(); });
            return;
        }
        auto *prefix = form->findChild<QLineEdit *>(QStringLiteral("Edit_Simv"));
        auto *start = form->findChild<QPushButton *>(QStringLiteral("But_Start"));
        auto *close = form->findChild<QPushButton *>(QStringLiteral("But_Close"));
        if (!prefix || !start || !close) {
            fail("the window has no prefix field, start button or close button");
            return;
        }
        prefix->setFocus();
        QTest::keyClicks(prefix, m_prefix);
        QTest::mouseClick(start, Qt::LeftButton);
        if (m_failed)
            QCoreApplication::exit(ExitCodeOnFailure);
        else
            QTest::mouseClick(close, Qt::LeftButton);
    }

    static QWidget *mainWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Form1") && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    void refuseBoxes()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            std::fprintf(stderr, "quillorydriver: a box came up: %s\n", qPrintable(box->text()));
            m_failed = true;
            box->reject();
        }
    }

    void fail(const char *why)
    {
        std::fprintf(stderr, "quillorydriver: %s\n", why);
        QCoreApplication::exit(ExitCodeOnFailure);
    }

    QString m_prefix;
    QElapsedTimer m_waited;
    bool m_failed = false;
};

} // namespace

class QuilloryDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "quillorydriver.json")
public:
    QObject *create(const QString &key, const QString &specification) override
    {
        return key.compare(QLatin1String("quillorydriver"), Qt::CaseInsensitive) == 0
                   ? new Driver(specification)
                   : nullptr;
    }
};

#include "QuilloryDriver.moc"
