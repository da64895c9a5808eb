#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# File names outside any ANSI code page on Windows: a Japanese, a Greek and
# an emoji name, each given directly, through the runtime's wildcards and in
# a cmd for loop, must convert; a missing one must be named right in the
# message; the hint for a picture it cannot take names the file.
#
# usage: windows_names.sh WINE PROGRAM.exe GRAYMAP EXPECTED.fs
set -u
wine=$1 program=$2 graymap=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
program_windows=$(winepath -w "$program" 2>/dev/null) || { echo "FAIL: winepath"; exit 1; }
failed=0
check() {  # WHAT FILE: FILE must hold the expected text
  cmp -s "$expected" "$2" || { echo "FAIL: $1: $(head -c 300 "$2")"; failed=1; }
}
# name, and a wildcard that matches only it
for entry in "顔.pgm 顔*" "Ωμέγα.pgm Ωμ*.pgm" "😀.pgm 😀*"; do
  read -r name pattern <<<"$entry"
  cp "$graymap" "$name"
  "$wine" "$program" "$name" >out 2>err
  check "$name given directly" out
  "$wine" "$program" "$pattern" >out 2>err
  check "$name through the wildcard $pattern" out
  # Wine would pass quotes to cmd as \", which cmd does not take: the
  # build's path has no spaces, so none are needed.
  "$wine" cmd /c "for %f in ($pattern) do @$program_windows %f" >out 2>err
  check "$name in a cmd for loop" out
  "$wine" "$program" "no-$name" >out 2>err
  message="grayface: cannot open 'no-$name': No such file or directory"
  [ "$(tr -d '\r' <err)" = "$message" ] || { echo "FAIL: missing $name reported as: $(cat err)"; failed=1; }
  rm -f "$name"
done
# The hint for a picture it cannot take names the file in double quotes,
# unless cmd or PowerShell would read something else in the name, or a
# message would escape part of it (a right-to-left override), or ImageMagick
# would read more into it (a frame list in brackets).
for entry in '顔.pgm| "顔.pgm" ' '100%.pgm| IMAGE ' 'a$b.pgm| IMAGE ' $'a\u202eb.pgm| IMAGE ' \
  'face[1].pgm| IMAGE '; do
  name=${entry%%|*} hint=${entry#*|}
  printf 'P2 1 1 300 0\n' >"$name"
  "$wine" "$program" "$name" >out 2>err
  grep -qF -- "$hint" err || { echo "FAIL: the hint for $name: $(cat err)"; failed=1; }
  rm -f "$name"
done
[ "$failed" = 0 ] && echo "all names converted"
exit "$failed"
