// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a shell starts it: its own options, a folder, Qt's options and the start
// without a display, none of which may need a display before Qt itself is asked for one.
#include "app/CommandLine.h"

#include "core/Version.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using testing::AllOf;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Matcher;

namespace {

// None strips every display variable; Unreachable then sets DISPLAY to one the cases expect Qt to
// fail to connect to; NoSuchPlatform then names the platform plugin "nosuch", which Qt cannot
// find.
enum class Display { None, Unreachable, NoSuchPlatform };

// One run of the program: its arguments, the display it is given, matchers for its whole standard
// output and standard error, and the exit code it must return.
struct CommandLineCase
{
    std::string name;
    QStringList arguments;
    Display display = Display::None;
    Matcher<std::string> out;
    Matcher<std::string> err;
    int exitCode = 0;
};

// Googletest prints a failing parameter through this, so a failure names the case instead of
// dumping the struct's bytes and matchers.
void PrintTo(const CommandLineCase &c, std::ostream *os)
{
    *os << c.name;
}

// The GNU form, which help2man and packagers' tools read.
const std::string version = "Quillory " QUILLORY_VERSION "\n"
                            "Copyright (C) 2026 The Quillory authors.\n"
                            "License GPL-3.0-or-later: GNU GPL version 3 or later "
                            "<https://gnu.org/licenses/gpl.html>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";
// Taken from helpText() itself, so the cases check that the program prints exactly that text; only
// its ending is checked word for word, by the next test.
const std::string help = helpText();

// The bug line must follow a blank line and end the text with a newline.
TEST(CommandLineText, HelpEndsWithWhereToReportBugs)
{
    EXPECT_THAT(help, testing::EndsWith("\n\nReport bugs at <https://quillory.example.org/>.\n"));
}

// The whole standard error of a usage error: the program's name, the reason, then the usage and a
// pointer to --help; every case using it expects exit code 2.
std::string wrong(const std::string &why)
{
    return "quillory: " + why +
           "\nUsage: quillory [OPTION]... [FOLDER]\nTry 'quillory --help' for more information.\n";
}

// Qt's own words when it cannot start a platform.
const Matcher<std::string> noDisplay =
    AllOf(HasSubstr("could not connect to display"),
          HasSubstr("no Qt platform plugin could be initialized"));
// The same "nosuch" name the cases set through QT_QPA_PLATFORM or a -platform option, so either
// way the same words must come back.
const Matcher<std::string> noSuchPlatform =
    AllOf(HasSubstr("Could not find the Qt platform plugin \"nosuch\""),
          HasSubstr("no Qt platform plugin could be initialized"));

// Each case gets a fresh temporary home, removed again with the fixture.
class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
protected:
    // No display of any kind, and a home of its own: the program must touch nothing real.
    QProcessEnvironment environment(Display display) const
    {
        // The real environment keeps PATH and the like, but every variable that could point Qt at
        // a real display or session is removed from it.
        auto env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        // Added only after the removals, so it is the one display this case gives.
        if (display == Display::Unreachable)
            env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
        if (display == Display::NoSuchPlatform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuch"));
        // Every base folder is moved under the temporary home, so whatever the program writes to
        // state, data, config or cache lands there.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        return env;
    }

    // Created when the fixture is constructed; the test checks isValid before using any path in
    // it.
    QTemporaryDir m_home;
};

TEST_P(CommandLineTest, PrintsAndExits)
{
    const auto &c = GetParam();
    // The home must exist before a file or a working folder is placed in it.
    ASSERT_TRUE(m_home.isValid());
    {
        // An empty regular file for FolderThatIsAFile; the block closes it before the program
        // starts.
        QFile file(m_home.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QProcess quillory;
    quillory.setProcessEnvironment(environment(c.display));
    // Relative arguments such as "photos", "notes.txt" and "." resolve in the home, where no
    // photos folder exists.
    quillory.setWorkingDirectory(m_home.path());
    quillory.start(QStringLiteral(QUILLORY_BINARY), c.arguments);
    ASSERT_TRUE(quillory.waitForStarted(30'000));
    // A case meant to print and exit that is still running after a minute was taken for a start of
    // the window; it is killed and waited for so the QProcess is not destroyed while its child
    // runs.
    if (!quillory.waitForFinished(60'000)) {
        quillory.kill();
        quillory.waitForFinished();
        FAIL() << "still running: an argument was taken for a start";
    }
    // A crash or abort fails here even if the exit code and text happen to match.
    EXPECT_EQ(quillory.exitStatus(), QProcess::NormalExit) << "Qt aborted the process";
    EXPECT_EQ(quillory.exitCode(), c.exitCode);
    EXPECT_THAT(quillory.readAllStandardOutput().toStdString(), c.out);
    EXPECT_THAT(quillory.readAllStandardError().toStdString(), c.err);
}

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores. The cases show that --version or --help wins even after a folder or Qt options,
// the first of the two wins, an unknown option is reported before a later --help, usage errors
// exit 2, while a bad folder or no usable display exits 1, and Qt's own options, with one dash or
// two, reach Qt.
INSTANTIATE_TEST_SUITE_P(
    Quillory, CommandLineTest,
    testing::Values(
        CommandLineCase{
            .name = "Version", .arguments = {"--version"}, .out = Eq(version), .err = IsEmpty()},
        CommandLineCase{
            .name = "VersionShort", .arguments = {"-v"}, .out = Eq(version), .err = IsEmpty()},
        CommandLineCase{.name = "Help", .arguments = {"--help"}, .out = Eq(help), .err = IsEmpty()},
        CommandLineCase{
            .name = "HelpShort", .arguments = {"-h"}, .out = Eq(help), .err = IsEmpty()},
        CommandLineCase{.name = "VersionAfterOtherArguments",
                        .arguments = {"-platform", "offscreen", "photos", "--version"},
                        .out = Eq(version),
                        .err = IsEmpty()},
        CommandLineCase{.name = "HelpBeforeVersionWins",
                        .arguments = {"--help", "--version"},
                        .out = Eq(help),
                        .err = IsEmpty()},
        CommandLineCase{.name = "VersionBeforeHelpWins",
                        .arguments = {"-v", "-h"},
                        .out = Eq(version),
                        .err = IsEmpty()},
        CommandLineCase{.name = "UnknownOption",
                        .arguments = {"--frobnicate", "photos"},
                        .out = IsEmpty(),
                        .err = Eq(wrong("Unknown option 'frobnicate'.")),
                        .exitCode = 2},
        CommandLineCase{.name = "UnknownOptionBeforeHelp",
                        .arguments = {"-x", "--help"},
                        .out = IsEmpty(),
                        .err = Eq(wrong("Unknown option 'x'.")),
                        .exitCode = 2},
        CommandLineCase{.name = "QtOptionWithoutItsValue",
                        .arguments = {"-platform"},
                        .out = IsEmpty(),
                        .err = Eq(wrong("Missing value after '-platform'.")),
                        .exitCode = 2},
        CommandLineCase{.name = "TwoFolders",
                        .arguments = {".", "photos"},
                        .out = IsEmpty(),
                        .err = Eq(wrong("Too many folders: 'photos'.")),
                        .exitCode = 2},
        CommandLineCase{
            .name = "MissingFolder",
            .arguments = {"photos"},
            .out = IsEmpty(),
            .err = Eq("quillory: cannot open folder 'photos': No such file or directory\n"),
            .exitCode = 1},
        CommandLineCase{.name = "FolderThatIsAFile",
                        .arguments = {"notes.txt"},
                        .out = IsEmpty(),
                        .err = Eq("quillory: cannot open folder 'notes.txt': Not a directory\n"),
                        .exitCode = 1},
        CommandLineCase{.name = "FolderAfterDoubleDash",
                        .arguments = {"--", "-photos"},
                        .out = IsEmpty(),
                        .err = Eq("quillory: cannot open folder '-photos': No such file or "
                                  "directory\n"),
                        .exitCode = 1},
        CommandLineCase{.name = "NoDisplay",
                        .arguments = {},
                        .out = IsEmpty(),
                        .err = noDisplay,
                        .exitCode = 1},
        CommandLineCase{.name = "UnreachableDisplay",
                        .arguments = {},
                        .display = Display::Unreachable,
                        .out = IsEmpty(),
                        .err = HasSubstr("no Qt platform plugin could be initialized"),
                        .exitCode = 1},
        CommandLineCase{.name = "GoodFolderThenNoDisplay",
                        .arguments = {"."},
                        .out = IsEmpty(),
                        .err = noDisplay,
                        .exitCode = 1},
        CommandLineCase{.name = "PlatformFromTheEnvironment",
                        .arguments = {},
                        .display = Display::NoSuchPlatform,
                        .out = IsEmpty(),
                        .err = noSuchPlatform,
                        .exitCode = 1},
        CommandLineCase{.name = "QtOptionsReachQt",
                        .arguments = {"-style", "fusion", "-reverse", "-platform", "nosuch", "."},
                        .out = IsEmpty(),
                        .err = noSuchPlatform,
                        .exitCode = 1},
        CommandLineCase{.name = "QtOptionsWithDoubleDashReachQt",
                        .arguments = {"--platform", "nosuch"},
                        .out = IsEmpty(),
                        .err = noSuchPlatform,
                        .exitCode = 1}),
    [](const testing::TestParamInfo<CommandLineCase> &info) { return info.param.name; });

} // namespace
