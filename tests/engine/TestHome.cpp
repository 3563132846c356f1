// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs write their journals to the state folder and send replaced files to the Trash: every
// test of this program is handed a home of its own, so that none reaches the user's.
#include "support/PrivateHome.h"

namespace {

const PrivateHome testHome;

} // namespace
