#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hint for a picture grayface refuses, as it gives it on Windows, run
# by cmd as pasted (here from a batch file): it converts into the output it
# names; it leaves an output that is there already as it was, and says so;
# and it leaves no output where ImageMagick or grayface fails. magick is a
# stand-in that writes the graymap GRAYFACE_STANDIN_GRAYMAP names, or
# fails where it names none.
#
# usage: windows_hints.sh WINE PROGRAM.exe STANDIN.exe GRAYMAP EXPECTED.fs DAMAGED.pgm
set -u
wine=$1 program=$2 standin=$3 graymap=$4 expected=$5 damaged=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
cp "$program" grayface.exe
cp "$standin" magick.exe
printf 'P2 1 1 256 7\n' >photo.pgm
"$wine" grayface.exe photo.pgm >/dev/null 2>message
hint=$(tr -d '\r' <message | sed -n 's/.*, e\.g\. //p')
[[ "$hint" == *'"photo.fs"'* ]] || { echo "FAIL: no hint that names photo.fs: $(cat message)"; exit 1; }
printf '@echo off\r\n%s\r\n' "$hint" >hint.cmd
failed=0
run() {  # MADE: what the hint said, its line ends dropped
  GRAYFACE_STANDIN_GRAYMAP=$1 "$wine" cmd /c hint.cmd </dev/null 2>&1 | tr -d '\r'
  rm -f photo-1.pgm
}

run "$(winepath -w "$graymap")" >said
cmp -s "$expected" photo.fs || { echo "FAIL: not converted: $(cat said)"; failed=1; }

printf 'mine\n' >photo.fs
run "$(winepath -w "$graymap")" >said
[ "$(cat photo.fs)" = mine ] || { echo "FAIL: an output there already was replaced"; failed=1; }
grep -qF '"photo.fs" is there already' said || { echo "FAIL: not said to be there: $(cat said)"; failed=1; }

rm photo.fs
run "" >said
[ ! -e photo.fs ] || { echo "FAIL: ImageMagick failed, and photo.fs was left: $(cat said)"; failed=1; }

run "$(winepath -w "$damaged")" >said
[ ! -e photo.fs ] || { echo "FAIL: grayface failed, and photo.fs was left: $(cat said)"; failed=1; }
grep -q '^grayface: ' said || { echo "FAIL: grayface's refusal was not shown: $(cat said)"; failed=1; }

[ "$failed" = 0 ] && echo "ok: the hint converts, and leaves what was there"
exit "$failed"
