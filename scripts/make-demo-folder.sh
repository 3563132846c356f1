#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes FOLDER anew with a dozen small files named as a camera names its photos, so that a
# first try of Quillory (make run) renames these and nothing of anyone's own.
set -euo pipefail
folder=${1:?usage: make-demo-folder.sh FOLDER}

rm -rf "$folder"
mkdir -p "$folder"
for n in $(seq 1 12); do
  name=$(printf 'DSC_%04d.JPG' "$n")
  printf 'Quillory demo photo %d\n' "$n" > "$folder/$name"
done
