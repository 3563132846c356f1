#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# build-deb.sh DIR [SOURCE_DATE_EPOCH] [JOBS]: builds the binary package from debian/ with
# dpkg-buildpackage in DIR/quillory, a fresh copy of the tracked files as they are in the
# working tree; the package lands in DIR. The same DIR, time and tree give the same package.
set -euo pipefail

dir=$1
epoch=${2:-}
jobs=${3:-$(nproc)}
rm -rf "$dir"
mkdir -p "$dir/quillory"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$dir/quillory"
[ -z "$epoch" ] || export SOURCE_DATE_EPOCH=$epoch
cd "$dir/quillory"
DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b
