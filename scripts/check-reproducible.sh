#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# check-reproducible.sh DIR [SOURCE_DATE_EPOCH] [JOBS]: builds the binary packages twice with
# reprotest from a fresh copy of the tracked files in DIR/quillory, the second time with the
# build path, the time (faketime, months later), the umask, the locale, the time zone, the host
# and domain names, the environment, HOME, PATH and the number of CPUs changed. The packages of
# the two builds must be byte-identical; where they are not, diffoscope says how they differ.
# The packages land in DIR/artifacts.
set -euo pipefail

dir=$1
epoch=${2:-}
jobs=${3:-$(nproc)}
rm -rf "$dir"
mkdir -p "$dir/quillory"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$dir/quillory"
[ -z "$epoch" ] || export SOURCE_DATE_EPOCH=$epoch
cd "$dir"
# domain_host without sudo: the build runs in a user and UTS namespace of its own.
reprotest --vary=-all,+build_path,+time,+umask,+locales,+timezone,+domain_host \
  --vary=+environment,+home,+exec_path,+num_cpus --min-cpus=1 --store-dir=artifacts \
  -c "DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage --no-sign -b" quillory '../*.deb' -- null
