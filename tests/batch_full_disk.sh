#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# grayface-batch on a full disk: a 16 KiB tmpfs that holds a graymap whose
# FaceSaver text does not fit. The output must not be left partial or
# empty, nothing of the user's may go, and the report must give grayface's
# reason. Mounting needs root (skipped, status 77, otherwise).
#
# usage: batch_full_disk.sh GRAYFACE-BATCH
set -u
. "$(dirname "$0")/skipping.sh"
batch=$(realpath "$1")
work=$(mktemp -d)
trap 'umount "$work" 2>/dev/null; rmdir "$work"' EXIT
mount -t tmpfs -o size=16k tmpfs "$work" 2>/dev/null || skip "cannot mount a small tmpfs (needs root)"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
mkdir "$work/faces"
{ printf 'P5\n100 100\n255\n' && head -c 10000 /dev/zero; } > "$work/faces/big.pgm"
echo mine > "$work/faces/mine.fs"
(cd "$work" && "$batch" faces 2> /tmp/batch_full_disk.$$)
status=$?
report=$(cat /tmp/batch_full_disk.$$)
rm -f /tmp/batch_full_disk.$$
[ $status -eq 1 ] || fail "status $status, not 1"
[ "$(ls -A "$work/faces")" = "$(printf 'big.pgm\nmine.fs')" ] || fail "left: $(ls -A "$work/faces")"
[ "$(cat "$work/faces/mine.fs")" = mine ] || fail "the user's file changed"
grep -qF "grayface-batch: 'faces/big.pgm': not converted: grayface: error writing standard output: No space left on device" <<<"$report" ||
  fail "the reason is not grayface's: $report"
exit $failed
