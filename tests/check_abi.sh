#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shared library's ABI against the description committed for 2.0.0
# (lumaro/abi/, made by abidw from Debian's abigail-tools). A function
# added is growth; any other change fails, a change to a struct a caller
# allocates included, even where abidiff would call it compatible: such a
# change is made on purpose, with the description made anew (--write).
#
# usage: check_abi.sh [--write] ABI_DIR HEADERS_DIR LIBRARY.so...
set -uo pipefail
. "$(dirname "$0")/skipping.sh"
write=0
[ "${1-}" = --write ] && { write=1; shift; }
abi=$1 headers=$2
shift 2
command -v abidiff >/dev/null || skip "abidiff is missing (package abigail-tools)"
failed=0
for library in "$@"; do
  name=$(basename "$library")
  name=${name%%.so*}.abi
  if [ "$write" = 1 ]; then
    abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types \
      --headers-dir "$headers" "$library" | sed -E "s|path='[^']*/lumaro/|path='lumaro/|" \
      >"$abi/$name" || exit 1
    echo "wrote $abi/$name"
    continue
  fi
  if ! report=$(abidiff --no-added-syms "$abi/$name" "$library" 2>&1); then
    printf 'FAIL: %s differs from %s:\n%s\n' "$library" "$abi/$name" "$report"
    failed=1
  else
    echo "ok: $library keeps the ABI of $abi/$name"
  fi
done
exit "$failed"
