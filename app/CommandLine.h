// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// What the command line asks for, read without a display or an application object. Qt's own
// options (-platform, -style, -reverse, ...) are known here so that they pass; the
// application object takes them from the untouched argv.
struct CommandLine
{
    enum class Request { Run, Help, Version, Wrong };

    Request request = Request::Run;
    std::string folder; // FOLDER as given, bytes unchanged; empty for the working folder
    std::string style;  // -style, which the look is built on
    std::string error;  // why the command line is wrong
};

CommandLine parseCommandLine(int argc, const char *const *argv);

std::string versionText();
std::string helpText();

// The folder the panes open in, in the lists' form, or nothing with why in error.
std::optional<std::string> openableFolder(const std::string &folder, std::string &error);

// Answers --help, --version, a wrong command line and a folder that cannot be opened on
// stdout or stderr and gives the exit code; for a start, sets the start folder and gives
// nothing.
std::optional<int> answerCommandLine(const CommandLine &commandLine);
