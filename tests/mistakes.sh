#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Mistakes the messages name, in a scratch folder: the input file given as
# the output too, a file whose name starts with '-', as a wildcard brings
# it, and a picture read from a FIFO.
#
# usage: mistakes.sh CASE PROGRAM GRAYMAP
#   input-is-output   grayface f.pgm > f.pgm, and >> f.pgm
#   dash-file         grayface *.pgm where the match is -x.pgm
#   fifo-hint         a picture read from a FIFO: the hint keeps IMAGE
set -u
case=$1 program=$2 graymap=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0
expect() {  # WHAT STATUS EXPECTED_STDERR: the last run's
  if [ "$status" != "$2" ] || [ "$(cat err)" != "$3" ]; then
    echo "FAIL: $1: status $status, standard error:" >&2
    cat err >&2
    failed=1
  fi
}
case $case in
  input-is-output)
    cp "$graymap" f.pgm
    "$program" f.pgm >f.pgm 2>err
    status=$?
    expect "> f.pgm" 1 "grayface: 'f.pgm': the input file is also the output"
    cp "$graymap" f.pgm
    "$program" f.pgm >>f.pgm 2>err
    status=$?
    expect ">> f.pgm" 1 "grayface: 'f.pgm': the input file is also the output"
    cmp -s f.pgm "$graymap" || { echo "FAIL: f.pgm was written to" >&2; failed=1; }
    ;;
  dash-file)
    cp "$graymap" ./-x.pgm
    "$program" -x.pgm >out 2>err
    status=$?
    expect "-x.pgm" 1 "grayface: unknown option '-x.pgm'
To name the file '-x.pgm', write './-x.pgm' or put '--' before it.
Try 'grayface --help' for more information."
    ;;
  fifo-hint)
    # A FIFO is drained by the run: the hint names no file to read again.
    mkfifo pictures
    printf '\211PNG\r\n\032\n' >pictures &
    "$program" pictures >out 2>err
    status=$?
    wait
    # The command as the help gives it, run by the path it was run by.
    hint=$("$program" --help | sed -n '/graymaps first:$/{n;s/^  //p;}')
    expect "a PNG through a FIFO" 1 "grayface: 'pictures': a PNG image, not a PBM, PGM or PAM graymap: convert it to PGM first, e.g. ${hint/"| grayface >"/"| '$program' >"}"
    ;;
  *) echo "mistakes.sh: unknown case $case" >&2; exit 2 ;;
esac
exit "$failed"
