#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ImageMagick route grayface-batch's manual shows is the one grayface's
# --help gives: each of its lines a part of that command.
#
# usage: check_batch_manual.sh MANUAL GRAYFACE
set -u
manual=$1 grayface=$2
route=$("$grayface" --help | sed -n '/graymaps first:$/{n;s/^  //p;}')
[ -n "$route" ] || { echo "FAIL: no command in grayface --help"; exit 1; }
shown=$(sed -n '/hints print, run without a shell:/,/^\.EE$/p' "$manual" |
  sed '1,/^\.EX$/d; /^\.EE$/d; s/\\-/-/g')
[ "$(printf '%s\n' "$shown" | wc -l)" -eq 2 ] || { echo "FAIL: not two lines: $shown"; exit 1; }
failed=0
while IFS= read -r line; do
  case $route in
    *"$line"*) ;;
    *) echo "FAIL: the manual's '$line' is not in grayface's route: $route"; failed=1 ;;
  esac
done <<<"$shown"
exit $failed
