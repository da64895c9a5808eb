#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converts a raw graymap and its plain twin (the same samples written as
# decimal text, with line breaks at random places) and requires the same
# FaceSaver text from both: the plain scan against the raw reader, on
# whatever machine the program runs.
#
# usage: plain_twin.sh RAW_PGM -- PROGRAM [ARGS...]
#   RAW_PGM is a P5 file whose header reads "P5 W H MAXVAL" on up to three
#   lines without comments, maxval below 256.
set -u
raw=$(realpath "$1")
[ "$2" = -- ] || { echo "plain_twin.sh: usage: plain_twin.sh RAW_PGM -- PROGRAM [ARGS...]" >&2; exit 2; }
shift 2
# The program too is found from the work folder.
[[ "$1" == */* && "$1" != /* ]] && set -- "$PWD/$1" "${@:2}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

read -r -a header < <(head -c 64 "$raw" | tr -s ' \n' '  ' | cut -d' ' -f1-4)
[ "${header[0]}" = P5 ] && [ "${header[3]}" -lt 256 ] || { echo "FAIL: $raw is not a plain-headed 8-bit P5" >&2; exit 2; }
samples=$((header[1] * header[2]))
size=$(wc -c <"$raw")
{
  printf 'P2\n%s %s\n%s\n' "${header[1]}" "${header[2]}" "${header[3]}"
  tail -c "$samples" "$raw" | od -An -v -tu1 |
    awk 'BEGIN { srand(7) } { for (i = 1; i <= NF; i++) printf "%s%s", $i, (rand() < 0.1 ? "\n" : " ") }'
} >"$work/plain.pgm"
[ "$size" -gt "$samples" ] || { echo "FAIL: $raw is shorter than its samples" >&2; exit 2; }
cp "$raw" "$work/raw.pgm"
# Names relative to the work folder, which an emulated Windows program reads too.
cd "$work" || exit 2

# Every stream is the script's own: a helper process that an emulator starts
# must not hold the test runner's output open.
"$@" raw.pgm </dev/null >raw.fs 2>err || { echo "FAIL: the raw file was refused: $(cat err)" >&2; exit 1; }
"$@" plain.pgm </dev/null >plain.fs 2>err || { echo "FAIL: the plain twin was refused: $(cat err)" >&2; exit 1; }
cmp raw.fs plain.fs >&2 || { echo "FAIL: the plain twin converts differently" >&2; exit 1; }
