// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"
#include "support/OffscreenByDefault.h"
#include "support/PrivateHome.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// An error that reaches the application's dispatch has unwound through Qt's frames: the
// handler it left runs without its guard. The test during which it happened fails.
class UnguardedErrorCheck : public ::testing::EmptyTestEventListener
{
public:
    explicit UnguardedErrorCheck(QuilloryApplication &app) : m_app(app) {}

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (const QString &message : m_app.takeUnguardedErrors())
            ADD_FAILURE() << "an error left a handler unguarded: " << message.toStdString();
    }

private:
    QuilloryApplication &m_app;
};

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenUnlessTold();
    // A run writes its journal to the state folder and sends replaced files to the Trash:
    // the tests get a home of their own, which Qt's own look-ups find too.
    const PrivateHome home;
    setenv("HOME", home.path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QuilloryApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnguardedErrorCheck(app));
    return RUN_ALL_TESTS();
}
