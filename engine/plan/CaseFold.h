// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Letter case of file names, for volumes that compare names without regard to case.
// Names are bytes: valid UTF-8 sequences are mapped by their code point, every other
// byte passes through unchanged.

// The name with every letter in upper case: two names that differ only in case fold alike.
std::string FoldCase(std::string_view name);

// The name with the case of every letter swapped ("Img.JPG" -> "iMG.jpg"); equal to the
// name itself when it holds no letter that has another case.
std::string SwapCase(std::string_view name);
