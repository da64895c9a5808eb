#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release's archives carry the notices of what they hold: the page's
# zip the license; the Windows zip the license and the notices of what its
# program links statically (MinGW-w64's runtime, winpthreads); the static
# Linux archive the license, the GNU C Library's license and notices, and
# how to relink, with manuals that say the license (and the delegate) is
# beside them.
# release.sh runs it on what it made.
#
# usage: check_release.sh DIR VERSION
set -uo pipefail
dir=$1 version=$2
name=grayface-$version
failed=0
complain() { echo "FAIL: $*" >&2; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# holds ARCHIVE FILE PHRASE...: FILE in the archive holds each phrase.
holds() {
  local archive=$1 file=$2
  shift 2
  mkdir -p "$work/$archive" && (cd "$work/$archive" && cmake -E tar xf "$dir/$archive") ||
    { complain "$archive does not unpack"; return; }
  [ -f "$work/$archive/$file" ] || { complain "$archive has no $file"; return; }
  for phrase in "$@"; do
    grep -qF -- "$phrase" "$work/$archive/$file" || complain "$archive: $file lacks '$phrase'"
  done
}
holds "$name-web.zip" LICENSE "MIT License" "Permission is hereby granted"
holds "$name-win64.zip" "$name-win64/LICENSE" "Permission is hereby granted"
holds "$name-win64.zip" "$name-win64/NOTICES.txt" winpthreads "GCC Runtime Library Exception"
linux=$name-linux-x86_64
holds "$linux.tar.gz" "$linux/LICENSE" "Permission is hereby granted"
holds "$linux.tar.gz" "$linux/grayface.1" "which the archive holds beside this page."
holds "$linux.tar.gz" "$linux/grayface-batch.1" "which the archive holds beside this page." \
  '.IR delegates.xml ", beside this page"'
holds "$linux.tar.gz" "$linux/NOTICES" "GNU C Library" relink "$name.tar.gz" \
  "The GNU C Library is free software"
holds "$linux.tar.gz" "$linux/LGPL-2.1" "GNU LESSER GENERAL PUBLIC LICENSE" "Version 2.1"
exit "$failed"
