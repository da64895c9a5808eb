#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What `cmake --install` puts under a prefix, for any distribution: the
# program, its manual page, and README, NEWS and LICENSE as they are. The
# Debian-only files (the changelog in Debian's form, the copyright file)
# are the Debian package's alone.
#
# usage: check_install.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
got=$(cd "$work/prefix" && find bin share -type f | sort)
expected=$(printf '%s\n' bin/grayface bin/grayface-batch share/doc/grayface/LICENSE \
  share/doc/grayface/NEWS.md.gz share/doc/grayface/README.md.gz share/grayface/delegates.xml \
  share/man/man1/grayface-batch.1.gz \
  share/man/man1/grayface.1.gz)
[ "$got" = "$expected" ] || { printf 'installed:\n%s\n' "$got" >&2; exit 1; }
gzip -dc "$work/prefix/share/doc/grayface/NEWS.md.gz" | grep -q '^# What changed in grayface$' ||
  { echo "NEWS.md.gz is not NEWS.md" >&2; exit 1; }
# Each manual names where the license is, under the prefix the build was
# configured with; grayface-batch's where the delegate is too.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
for page in grayface grayface-batch; do
  gzip -dc "$work/prefix/share/man/man1/$page.1.gz" | grep -qxF ".IR $prefix/share/doc/grayface/LICENSE ." ||
    { echo "the manual $page.1 does not name $prefix/share/doc/grayface/LICENSE" >&2; exit 1; }
done
gzip -dc "$work/prefix/share/man/man1/grayface-batch.1.gz" |
  grep -qxF ".I $prefix/share/grayface/delegates.xml" ||
  { echo "grayface-batch.1 does not name $prefix/share/grayface/delegates.xml" >&2; exit 1; }
