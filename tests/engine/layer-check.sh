#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# layer-check.sh CHECK ENGINE_DIR LAYERS_FILE
# The engine's layers hold, and the check sees each kind of fault planted in a copy of the
# engine: an include from a lower layer into a higher one, an include planning may not make,
# and a folder that is no layer.
set -u
check=$1 engine=$2 layers=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() { cmake -DENGINE_DIR="$1" -DLAYERS_FILE="$layers" -P "$check" 2>&1; }

if ! out=$(run "$engine"); then
    echo "the engine's layers do not hold:"; echo "$out"; exit 1
fi
fails=0
expect_refused() { # NAME EXPECTED-MESSAGE: plants with the commands on stdin
    rm -rf "$scratch/engine" && cp -r "$engine" "$scratch/engine"
    (cd "$scratch/engine" && bash)
    if out=$(run "$scratch/engine"); then
        echo "FAIL $1: the check passed"; fails=1
    elif ! grep -qF "$2" <<<"$out"; then
        echo "FAIL $1: expected '$2' in:"; echo "$out"; fails=1
    else
        echo "ok $1"
    fi
}
expect_refused "an include up" "engine/journal/RunJournal.cpp: journal does not use run" <<'PLANT'
sed -i '0,/^#include "engine/s//#include "engine\/run\/BatchRun.h"\n&/' journal/RunJournal.cpp
PLANT
expect_refused "planning touches the system" "engine/plan/RunPlan.h: plan does not use system" <<'PLANT'
sed -i 's/^#pragma once$/&\n#include "engine\/system\/PosixCalls.h"/' plan/RunPlan.h
PLANT
expect_refused "a folder that is no layer" "engine/extra is no layer" <<'PLANT'
mkdir extra && touch extra/Extra.h
PLANT
exit $fails
