#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the program does to standard error, seen by strace, from the
# fixtures' folder:
#   one-write  a refusal's message is one write, so runs that share
#              standard error (xargs -P) never break into each other's lines
#   left-open  standard error is flushed and checked at exit, never closed: a
#              close that fails (EINTR, after which Linux has closed it all
#              the same) cannot turn a complete conversion into a failure,
#              and a sanitizer's report after the exit handlers still has
#              somewhere to go
#
# usage: standard_error_calls.sh one-write|left-open PROGRAM
set -u
. "$(dirname "$0")/skipping.sh"
command -v strace >/dev/null || skip "strace is missing (package strace)"
mode=$1 program=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
case "$mode" in
  one-write)
    strace -o "$log" -e trace=write,writev "$program" maxval5.pgm maxval2.pgm 2>/dev/null && exit 1
    writes=$(grep -c '^write(2,\|^writev(2,' "$log")
    [ "$writes" = 1 ] || { cat "$log"; exit 1; } ;;
  left-open)
    strace -o "$log" -e trace=close "$program" trailing/three-images.pgm >/dev/null 2>&1 || exit 1
    ! grep '^close(2)' "$log" ;;
  *) echo "usage: standard_error_calls.sh one-write|left-open PROGRAM" >&2; exit 2 ;;
esac
