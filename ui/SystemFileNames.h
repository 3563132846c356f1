// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// A source list holding one of these names looks like a system folder: the window asks
// before a run.
inline constexpr std::array<std::string_view, 3> SystemFileNames = {"command.com", "win.ini",
                                                                    "desk.cpl"};
