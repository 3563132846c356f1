// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    // Test discovery runs this binary at build time, often without a display.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A run writes its journal to the state folder and sends replaced files to the Trash:
    // the tests get a home of their own.
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const auto homePath = home.path().toStdString();
    setenv("HOME", homePath.c_str(), 1);
    setenv("XDG_STATE_HOME", (homePath + "/state").c_str(), 1);
    setenv("XDG_DATA_HOME", (homePath + "/data").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QuilloryApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
