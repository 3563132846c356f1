// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A run cut off before it moved anything leaves its journal; the next start finishes it
// before anything else, also when the start then fails for want of a display.
#include "engine/journal/RunJournal.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/PosixFileSystem.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::string readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

TEST(StartUp, FinishesARunThatWasCutOff)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto state = home.filePath(QStringLiteral("state"));
    const auto data = home.filePath(QStringLiteral("data"));
    // The program finds its places in the environment it is started with; this test is
    // handed the same.
    const ScopedEnginePlaces places{
        EnginePlaces{state.toStdString() + "/quillory", data.toStdString() + "/Trash"}};
    const auto photos = home.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(photos));
    {
        QFile file(photos + QStringLiteral("/a.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    TBatchSettings settings;
    settings.Rule.Prefix = "p";
    settings.Rule.Start = 1;
    settings.Rule.Count = 1;
    settings.DestFolder = photos.toStdString() + "/";
    PosixFileSystem fs;
    const auto record = RecordBatch(settings, {photos.toStdString() + "/a.jpg"}, fs);
    RunJournal journal(PosixCalls::system());
    ASSERT_EQ(
        journal.create(EnginePlaces::current().stateFolder, record.runId, EncodeRunRecord(record)),
        0);
    journal.keep();

    auto env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    QProcess quillory;
    quillory.setProcessEnvironment(env);
    quillory.setWorkingDirectory(home.path());
    quillory.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(quillory.waitForStarted(30'000));
    ASSERT_TRUE(quillory.waitForFinished(60'000));

    EXPECT_EQ(readAll(photos + QStringLiteral("/p1.jpg")), "content");
    EXPECT_FALSE(QFile::exists(photos + QStringLiteral("/a.jpg")));
    EXPECT_TRUE(QDir(state + QStringLiteral("/quillory"))
                    .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
