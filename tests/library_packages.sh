#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the reader's Debian packages from the source, as release.sh does,
# and checks them (check_library_debs.sh).
#
# usage: library_packages.sh SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/skipping.sh"
source=$1
command -v dpkg-gensymbols >/dev/null || skip "dpkg-dev is missing (package dpkg-dev)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DEBFULLNAME="lumaro's tests" DEBEMAIL=tests@example.org bash "$source/packaging/library_debs.sh" \
  "$source" "$work" >/dev/null || exit 1
exec bash "$(dirname "$0")/check_library_debs.sh" "$source" "$work"
