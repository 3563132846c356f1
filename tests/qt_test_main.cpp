// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    // Test discovery runs this binary at build time, often without a display.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QuilloryApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
