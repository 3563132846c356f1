// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "controls/FolderPath.h"
#include "core/Version.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Exit status for a wrong command line. answerCommandLine returns it, and the help text promises
// it as 2.
constexpr int WrongCommandLine = 2;

// Shared by helpText and the error message of answerCommandLine, so both show the same usage.
const char *const usageLine = "Usage: quillory [OPTION]... [FOLDER]\n";

// The options QGuiApplication and QApplication read from argv, with or without a value.
const char *const qtValueOptions[] = {"platform",    "platformpluginpath", "platformtheme",
                                      "plugin",      "qmljsdebugger",      "qwindowgeometry",
                                      "qwindowicon", "qwindowtitle",       "session",
                                      "display",     "geometry",           "style",
                                      "stylesheet"};
// These take no value. They are registered so that parse() accepts them instead of failing on an
// unknown option.
const char *const qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb"};

// Gives true only when both the write and the flush succeed. The flush surfaces buffered write
// errors, such as stdout going to a full device, so that --help can exit with 1.
bool print(std::FILE *stream, const std::string &text)
{
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

} // namespace

// Reads argv with Qt's parser alone, needing no application object. Only -style is kept from Qt's
// options; the others are merely accepted.
CommandLine parseCommandLine(int argc, const char *const *argv)
{
    QCommandLineParser parser;
    // Qt's own options are single-dash words, as in every Qt program.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Each option lists both names, so names() matches either the short or the long form given.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // A non-empty value name makes the option take a value, so "-platform offscreen" consumes
    // "offscreen" instead of leaving it as a positional FOLDER.
    for (const char *name : qtValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("x")));
    for (const char *name : qtFlagOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    QStringList arguments;
    // argv[0] is included because parse() treats the first argument as the program name.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine result;
    // Fails on an unknown option or on a value option given without its value. Qt's error text is
    // kept for answerCommandLine to print.
    if (!parser.parse(arguments)) {
        result.request = CommandLine::Request::Wrong;
        result.error = parser.errorText().toStdString();
        return result;
    }
    // The first of --help and --version answers, as GNU programs do.
    for (const QString &name : parser.optionNames()) {
        // optionNames() keeps the order the options were given, so "-v --help" answers with the
        // version.
        if (help.names().contains(name)) {
            result.request = CommandLine::Request::Help;
            return result;
        }
        if (version.names().contains(name)) {
            result.request = CommandLine::Request::Version;
            return result;
        }
    }
    const QStringList positional = parser.positionalArguments();
    // For example, "quillory a b" is refused with "Too many folders: 'b'."
    if (positional.size() > 1) {
        result.request = CommandLine::Request::Wrong;
        result.error = "Too many folders: '" + positional[1].toStdString() + "'.";
        return result;
    }
    if (!positional.isEmpty()) {
        // The bytes as given: a name need not be valid UTF-8.
        result.folder = positional.front().toLocal8Bit().toStdString();
        // Looks for the argv entry whose decoding equals the positional and takes its raw bytes; a
        // later match overwrites an earlier one. If none matches, the re-encoded form set above
        // stays. The search starts at 1 to skip the program name.
        for (int i = 1; i < argc; ++i) {
            if (QString::fromLocal8Bit(argv[i]) == positional.front())
                result.folder = argv[i];
        }
    }
    // Empty when -style is not given.
    result.style = parser.value(QStringLiteral("style")).toStdString();
    return result;
}

// The GNU form: the version, then the copyright, the licence and the warranty.
std::string versionText()
{
    // QUILLORY_VERSION must be a string literal so that it joins the adjacent literals at compile
    // time.
    return "Quillory " QUILLORY_VERSION "\n"
           "Copyright (C) 2026 The Quillory authors.\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string helpText()
{
    // Wrapping usageLine in std::string lets the literals that follow be appended with +.
    return std::string(usageLine) +
           "Give the files of a folder new, sequentially numbered names.\n"
           "Quillory opens its window with both panes in FOLDER, or in the current folder\n"
           "when none is given; there you pick the source and destination folders and the\n"
           "new names.\n"
           "\n"
           "Ctrl+Z, with the focus outside the text fields, or the file lists' context menu\n"
           "takes back the newest run after a question: moved files get their old names\n"
           "again, copies go to the Trash and the files the run replaced come back from it.\n"
           "Each further undo takes back the run before it. A file changed or moved since\n"
           "the run stays as it is.\n"
           "\n"
           "  -h, --help         show this help and exit\n"
           "  -v, --version      show the version and exit\n"
           "\n"
           "Qt's own options work as in any Qt program, among them:\n"
           "  -platform NAME     the platform plugin to draw with (xcb, wayland, offscreen)\n"
           "  -display DISPLAY   the X display to open\n"
           "  -style NAME        the widget style the look is built on (Fusion by default)\n"
           "  -reverse           lay the windows out from right to left\n"
           "\n"
           "Exit status: 0 after a normal end, 1 when FOLDER cannot be opened or the\n"
           "window cannot start, 2 for a wrong command line.\n"
           "\n"
           "Report bugs at <" QUILLORY_HOMEPAGE ">.\n";
}

std::optional<std::string> openableFolder(const std::string &folder, std::string &error)
{
    // The error_code overloads report failures through code instead of throwing.
    std::error_code code;
    // Where a shell's cd would go, and whether it could: as when started there, a folder
    // that can be entered but not listed opens with empty lists.
    const auto path = std::filesystem::canonical(folder, code);
    // Zero means no failure so far. Each later check runs only while it is still zero.
    int errorNumber = code.value();
    // An existing non-folder gets ENOTDIR, unless is_directory itself failed with its own code.
    if (!code && !std::filesystem::is_directory(path, code))
        errorNumber = code ? code.value() : ENOTDIR;
    else if (!code && ::access(path.c_str(), X_OK) != 0)
        errorNumber = errno;
    if (errorNumber) {
        // For example, "/nope" gives "cannot open folder '/nope': " followed by the system's text
        // for ENOENT.
        error = "cannot open folder '" + folder + "': " + std::strerror(errorNumber);
        return std::nullopt;
    }
    return path.string();
}

std::optional<int> answerCommandLine(const CommandLine &commandLine)
{
    switch (commandLine.request) {
    case CommandLine::Request::Help:
        // The exit code is 0 only if the text reached stdout fully, else 1.
        return print(stdout, helpText()) ? 0 : 1;
    case CommandLine::Request::Version:
        return print(stdout, versionText()) ? 0 : 1;
    case CommandLine::Request::Wrong:
        // A failure to print is ignored here: the exit status stays 2.
        print(stderr, "quillory: " + commandLine.error + "\n" + usageLine +
                          "Try 'quillory --help' for more information.\n");
        return WrongCommandLine;
    case CommandLine::Request::Run:
        break;
    }
    // With no FOLDER, no start folder is set and startup simply continues.
    if (commandLine.folder.empty())
        return std::nullopt;
    std::string error;
    const auto folder = openableFolder(commandLine.folder, error);
    if (!folder) {
        print(stderr, "quillory: " + error + "\n");
        return 1;
    }
    // Passes the canonical absolute path, not the bytes as given.
    setStartFolder(*folder);
    return std::nullopt;
}
