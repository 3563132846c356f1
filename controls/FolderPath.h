// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Path.h"

#include <string>

// Folder paths as the lists keep them (core/Path.h), from what the process knows.

// The folder in the lists' form; a relative path is taken from the working folder.
std::string normalFolder(const std::string &path);

// The process's working folder; throws EInOutError when it cannot be found.
std::string workingFolder();

// The folder the panes open in: the one given at start-up, else the working folder.
std::string startFolder();
// Taken as is: give it in the lists' form.
void setStartFolder(std::string folder);
