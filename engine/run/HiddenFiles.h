// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <string>
#include <vector>

class FileSystem;

// Brings the files a run left under its own hidden names (they carry its id) to visible names
// beside them, in the folders whose locks runs killed before their end left: for a run whose
// journal is lost whole, its locks are what still tells where it worked. Only the run's own
// hidden names are touched, and no name is replaced. Returns the visible names given.
std::vector<std::string> BringHiddenFilesToLight(const PosixCalls &calls, FileSystem &fs,
                                                 const std::string &stateFolder,
                                                 const std::string &runId);
