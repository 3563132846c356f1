// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

inline constexpr const char *OutOfMemoryMessage = "Out of memory";
inline constexpr const char *UnknownErrorMessage = "Unknown error";

// Message of the exception being handled; call only inside a catch block.
QString currentErrorMessage();
// Readable type name of the exception being handled; call only inside a catch block.
QString currentErrorKind();
