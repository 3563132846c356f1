// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The program's message for an errno of a folder that cannot be entered or read.
std::string ioErrorMessage(int errorCode);

// Why a file of the program's own (its journal, its history) could not be written, to follow a
// Russian sentence: the program's own words for the reasons a user can meet, the system's text
// for the rest.
std::string errorReason(int errorCode);

// The error box's text: the message (UTF-8) with a full stop appended when its last
// character's code is above that of "." (46).
std::string withFullStop(std::string_view message);
