// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a shell starts it: the two informational options, ignored arguments, and
// the start without a display, none of which may need or abort on a display.
#include "core/Version.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using testing::Eq;
using testing::IsEmpty;
using testing::Matcher;
using testing::StartsWith;

namespace {

enum class Display { None, Unreachable };

struct CommandLineCase
{
    std::string name;
    QStringList arguments;
    Display display = Display::None;
    Matcher<std::string> out;
    Matcher<std::string> err;
    int exitCode = 0;
};

void PrintTo(const CommandLineCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::string version = "Quillory " QUILLORY_VERSION "\n";
const std::string usage = "Usage: quillory [--help | --version]\n";
const std::string cannotOpenDisplay = "quillory: cannot open display\n";

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
protected:
    // No display of any kind, and a home of its own: the program must touch nothing real.
    QProcessEnvironment environment(Display display) const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        if (display == Display::Unreachable)
            env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        return env;
    }

    QTemporaryDir m_home;
};

TEST_P(CommandLineTest, PrintsAndExits)
{
    const auto &c = GetParam();
    ASSERT_TRUE(m_home.isValid());
    QProcess quillory;
    quillory.setProcessEnvironment(environment(c.display));
    quillory.setWorkingDirectory(m_home.path());
    quillory.start(QStringLiteral(QUILLORY_BINARY), c.arguments);
    ASSERT_TRUE(quillory.waitForStarted(30'000));
    if (!quillory.waitForFinished(60'000)) {
        quillory.kill();
        quillory.waitForFinished();
        FAIL() << "still running: an argument was taken for a start, or Qt read its own options";
    }
    EXPECT_EQ(quillory.exitStatus(), QProcess::NormalExit) << "Qt aborted the process";
    EXPECT_EQ(quillory.exitCode(), c.exitCode);
    EXPECT_THAT(quillory.readAllStandardOutput().toStdString(), c.out);
    EXPECT_THAT(quillory.readAllStandardError().toStdString(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Quillory, CommandLineTest,
    testing::Values(
        CommandLineCase{
            .name = "Version", .arguments = {"--version"}, .out = Eq(version), .err = IsEmpty()},
        CommandLineCase{
            .name = "Help", .arguments = {"--help"}, .out = StartsWith(usage), .err = IsEmpty()},
        CommandLineCase{.name = "VersionAfterOtherArguments",
                        .arguments = {"-platform", "offscreen", "photos", "--version"},
                        .out = Eq(version),
                        .err = IsEmpty()},
        CommandLineCase{.name = "FirstOfHelpAndVersionWins",
                        .arguments = {"--frobnicate", "--help", "--version"},
                        .out = StartsWith(usage),
                        .err = IsEmpty()},
        CommandLineCase{.name = "NoDisplay",
                        .arguments = {},
                        .out = IsEmpty(),
                        .err = Eq(cannotOpenDisplay),
                        .exitCode = 1},
        CommandLineCase{.name = "UnreachableDisplay",
                        .arguments = {},
                        .display = Display::Unreachable,
                        .out = IsEmpty(),
                        .err = Eq(cannotOpenDisplay),
                        .exitCode = 1},
        CommandLineCase{.name = "UnknownArgumentIgnored",
                        .arguments = {"--frobnicate", "photos"},
                        .out = IsEmpty(),
                        .err = Eq(cannotOpenDisplay),
                        .exitCode = 1},
        CommandLineCase{.name = "QtOptionsIgnored",
                        .arguments = {"-platform", "offscreen", "-reverse"},
                        .out = IsEmpty(),
                        .err = Eq(cannotOpenDisplay),
                        .exitCode = 1}),
    [](const testing::TestParamInfo<CommandLineCase> &info) { return info.param.name; });

} // namespace
