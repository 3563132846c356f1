// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The program does its work without arguments; only the two that every Linux program
// answers are understood, before any display is needed. Every other argument is ignored.
enum class CommandLineRequest { Run, Version, Help };

CommandLineRequest commandLineRequest(int argc, const char *const *argv);

std::string versionText();
std::string helpText();

// Answers --version or --help on stdout and gives the exit code; nothing for a normal start.
std::optional<int> answerCommandLine(int argc, const char *const *argv);
