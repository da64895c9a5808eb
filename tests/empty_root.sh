#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A static program runs where there is nothing else: in a root that holds
# only the program and its pictures (chroot, or unshare where chroot is
# refused), it converts the example exactly, and says a non-ASCII name as it
# can there. With no locale files in that root, bytes above ASCII are
# escaped whatever the locale's name; on the machine itself, under a UTF-8
# locale, the name shows as it is, as the dynamic program shows it.
#
# usage: empty_root.sh PROGRAM EXAMPLE EXPECTED WARNED
#   WARNED: a picture that draws a warning naming it
set -euo pipefail
. "$(dirname "$0")/skipping.sh"
program=$1 example=$2 expected=$3 warned=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cp "$program" "$root/grayface"
cp "$example" "$root/face.pgm"
cp "$warned" "$root/visage-é.pgm"
if chroot "$root" /grayface /face.pgm >/dev/null 2>&1; then
  inside=(chroot "$root")
elif unshare -r -R "$root" /grayface /face.pgm >/dev/null 2>&1; then
  inside=(unshare -r -R "$root")
else
  skip "neither chroot nor unshare -r -R is allowed here"
fi
"${inside[@]}" /grayface /face.pgm | cmp - "$expected"
failed=0
said=$(cd "$root" && LC_ALL=C.UTF-8 ./grayface visage-é.pgm 2>&1 >/dev/null)
[ "$said" = "grayface: 'visage-é.pgm': warning: another image follows, and only the first is used" ] ||
  { echo "on the machine: $said" >&2; failed=1; }
said=$(LC_ALL=C.UTF-8 "${inside[@]}" /grayface /visage-é.pgm 2>&1 >/dev/null)
[ "$said" = "grayface: '/visage-'\$'\\303'\$'\\251''.pgm': warning: another image follows, and only the first is used" ] ||
  { echo "in the empty root: $said" >&2; failed=1; }
exit "$failed"
