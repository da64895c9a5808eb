#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Advice is made while a report is, when memory may be short: with each of
# the run's allocations failed in turn (that one alone, and that one and all
# after it), every run that refuses a picture still ends in status 1 and one
# report, never an abort, and a report that gives a command gives the whole
# command, as an unhindered run does. The runs: the hints of a picture of
# another kind, of compressed data, of a maxval above 255 and of a name that
# printf writes, and the advice for an output named as an input.
#
# usage: hints_memory.sh SHIM PROGRAM
set -u
. "$(dirname "$0")/skipping.sh"
shim=$1 program=$2
readelf -d "$program" 2>/dev/null | grep -q NEEDED || skip "a static program takes no preloaded allocator"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
printf '\211PNG\r\n\032\n' >rose.png
printf '\037\213\010' >rose.pgm.gz
printf 'P5 1 1 65535\n\0\1' >deep.pgm
cp rose.png "tab$(printf '\t')rose.png"
failed=0
for args in rose.png rose.pgm.gz deep.pgm "tab$(printf '\t')rose.png" "deep.pgm face.fs"; do
  read -r -a argv <<<"$args"
  [[ "$args" == tab* ]] && argv=("$args")
  expected=$("$program" "${argv[@]}" 2>&1 >/dev/null)
  for onward in "" 1; do
    n=1
    while [ "$n" -lt 100000 ]; do
      rm -f failed
      message=$(env LD_PRELOAD="$shim" FAIL_ALLOCATION=$n ${onward:+FAIL_ALLOCATIONS_FROM=1} \
        FAIL_ALLOCATION_NOTE="$work/failed" "$program" "${argv[@]}" 2>&1 >/dev/null)
      status=$?
      if [ "$status" != 1 ] || [[ "$message" != grayface:* ]]; then
        echo "FAIL: ${argv[*]}, allocation $n failed${onward:+ and on}: status $status: ${message:0:300}"
        failed=1
      elif [[ "$message" == *"e.g. "* ]] && [ "$message" != "$expected" ]; then
        echo "FAIL: ${argv[*]}, allocation $n failed${onward:+ and on}: a command other than the whole one: ${message:0:300}"
        failed=1
      fi
      [ -e failed ] || break
      n=$((n + 1))
    done
    echo "ok: ${argv[*]}: each of $((n - 1)) allocations failed${onward:+, and all after it}"
  done
done
exit "$failed"
