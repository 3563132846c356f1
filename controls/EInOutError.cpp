// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EInOutError.h"

#include "core/ErrorText.h"

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(ioErrorMessage(errorCode)), m_errorCode(errorCode)
{}
