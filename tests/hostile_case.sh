#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program on one hostile input and requires its own message, from
# the table data/hostile.tsv: status 1, no output, one report naming the file.
#
# usage: hostile_case.sh TABLE FILE POINTER_BITS WINDOWS -- PROGRAM [ARGS...]
#   FILE is a name in data/hostile/, which the program is given as
#   hostile/FILE; $MAKE_GRAYMAP in the table is the command the program's
#   --help gives for other pictures, whose IMAGE and OUTPUT become the file's
#   name and its output's (on Windows, WINDOWS 1, IMAGE the name in double
#   quotes), and the program is named by the path it is run by; POINTER_BITS
#   32 takes the table's 32-bit message where it has one.
set -u
table=$1 file=$2 bits=$3 windows=$4
[ "${5-}" = -- ] || { echo "hostile_case.sh: see its usage line" >&2; exit 2; }
shift 5
shopt -u patsub_replacement 2>/dev/null
make_graymap=$("$@" --help </dev/null | sed -n '/graymaps first:$/{n;s/^  //p;}')
[ -n "$make_graymap" ] || { echo "FAIL: no command in '$* --help'" >&2; exit 1; }
# Hints run the program as it was run: by its path, quoted, where the path
# holds a '/'.
program=${*: -1}
if [[ "$program" == */* ]]; then
  make_graymap=${make_graymap//"| grayface >"/"| '$program' >"}
fi
if [ "$windows" = 1 ]; then
  # The graymap is named after the picture, never a file's that exists.
  graymap=hostile/${file%.*}.pgm
  n=1
  while [ -e "$graymap" ]; do graymap=hostile/${file%.*}-$n.pgm; n=$((n + 1)); done
  make_graymap=${make_graymap//IMAGE/"\"hostile/$file\""}
  make_graymap=${make_graymap//GRAYMAP/"\"$graymap\""}
  make_graymap=${make_graymap//OUTPUT/"\"hostile/${file%.*}.fs\""}
else
  make_graymap=${make_graymap//IMAGE/"'hostile/$file'"}
  make_graymap=${make_graymap//OUTPUT/"'hostile/${file%.*}.fs'"}
fi
row=$(awk -F '\t' -v file="$file" '$1 == file' "$table")
[ -n "$row" ] || { echo "FAIL: $file has no row in $table" >&2; exit 1; }
message=$(cut -f 2 <<<"$row")
if [ "$bits" = 32 ] && [ -n "$(cut -s -f 3 <<<"$row")" ]; then
  message=$(cut -f 3 <<<"$row")
fi
message=${message//'$MAKE_GRAYMAP'/"$make_graymap"}
exec bash "$(dirname "$0")/run_case.sh" --status 1 --no-stdout \
  --stderr "grayface: 'hostile/$file': $message" -- "$@" "hostile/$file"
