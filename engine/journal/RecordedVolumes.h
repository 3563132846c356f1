// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

struct RunRecord;

// Whether every folder of the record is on the volume it was on, each found by its path, its
// inode and the file system's id (or, where the volume gives none, its device number). A
// volume that came back under another device number has its files' identities moved over.
bool PlaceVolumes(RunRecord &record, const PosixCalls &calls);
