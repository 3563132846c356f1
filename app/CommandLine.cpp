// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "core/Version.h"

#include <cstdio>
#include <string_view>

CommandLineRequest commandLineRequest(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version")
            return CommandLineRequest::Version;
        if (argument == "--help")
            return CommandLineRequest::Help;
    }
    return CommandLineRequest::Run;
}

std::string versionText()
{
    return "Quillory " QUILLORY_VERSION "\n";
}

std::string helpText()
{
    return "Usage: quillory [--help | --version]\n"
           "Give the files of a folder new, sequentially numbered names.\n"
           "Quillory takes no arguments: it opens its window in the current folder,\n"
           "where you pick the source and destination folders and the new names.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::optional<int> answerCommandLine(int argc, const char *const *argv)
{
    std::string text;
    switch (commandLineRequest(argc, argv)) {
    case CommandLineRequest::Run:
        return std::nullopt;
    case CommandLineRequest::Version:
        text = versionText();
        break;
    case CommandLineRequest::Help:
        text = helpText();
        break;
    }
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}
