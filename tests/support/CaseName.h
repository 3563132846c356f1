// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

// A table row's name for the test's own: the description's words run together, each
// capitalised ("copy onto itself" -> CopyOntoItself), so that a row can be run alone with
// --gtest_filter.
inline std::string CaseName(std::string_view description)
{
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += wordStart ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name.empty() ? "Unnamed" : name;
}

template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case> &info)
{
    return CaseName(std::string_view(info.param.name));
}
