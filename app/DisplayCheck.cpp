// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayCheck.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void endOnFatal(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        previousHandler(type, context, text);
        return;
    }
    // Printed as Qt prints it, but not as fatal: that would abort after printing.
    previousHandler(QtCriticalMsg, context, text);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

DisplayCheck::DisplayCheck()
{
    previousHandler = qInstallMessageHandler(endOnFatal);
}

DisplayCheck::~DisplayCheck()
{
    qInstallMessageHandler(previousHandler);
}
