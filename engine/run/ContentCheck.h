// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <string>

// Whether the regular file at part (no link) holds nothing but the first bytes of the file at
// whole: a copy of whole cut off part way, or made whole. Removing such a file loses nothing.
bool HoldsStartOf(const PosixCalls &calls, const std::string &part, const std::string &whole);
