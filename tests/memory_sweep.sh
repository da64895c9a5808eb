#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every run ends in a message and status 1 (or 0), never in an abort,
# however little memory it has: long names, options and extra operands,
# and pictures larger than the memory, under address-space limits from
# 1 MiB up. Status 127 is the dynamic loader's, failing before the program
# starts at the smallest limits. A static program has no loader: where a
# limit cannot hold the program itself (below twice its size), its start-up
# ends on SIGSEGV, status 139, before main, and says nothing.
#
# usage: memory_sweep.sh PROGRAM
set -u
. "$(dirname "$0")/skipping.sh"
program=$1
command -v prlimit >/dev/null || skip "prlimit is missing (package util-linux)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 16 MiB of samples: more than the smaller limits leave.
graymap=$work/big.pgm
{ printf 'P5 2048 2048 255\n'; head -c 4194304 /dev/zero; } >"$graymap"
long=$(head -c 120000 /dev/zero | tr '\0' a)
medium=$(head -c 3000 /dev/zero | tr '\0' b)
static_floor_kib=0
if ! readelf -d "$program" 2>/dev/null | grep -q NEEDED; then
  static_floor_kib=$(($(stat -c %s "$program") * 2 / 1024))
fi
failed=0
for kib in 1024 1536 2048 2304 2560 2688 2816 2944 3072 3328 3584 4096 6144 8192 16384 32768; do
  for case in long-name medium-name long-option extra-operand picture named-picture; do
    input=/dev/null
    case $case in
      long-name) args=("$long.pgm") ;;
      medium-name) args=("$medium.pgm") ;;
      long-option) args=("--$long") ;;
      extra-operand) args=("$graymap" "$long") ;;
      picture) args=(); input=$graymap ;;
      named-picture) args=("$graymap") ;;
    esac
    err=$(prlimit --as=$((kib * 1024)) "$program" "${args[@]}" <"$input" 2>&1 >/dev/null)
    status=$?
    case $status in
      0 | 127) ;;
      139) [ "$kib" -lt "$static_floor_kib" ] && [ -z "$err" ] ||
        { echo "FAIL: $case at $kib KiB: status 139: ${err:0:200}" >&2; failed=1; } ;;
      1) [[ "$err" == *": "* ]] || { echo "FAIL: $case at $kib KiB: status 1 without a message" >&2; failed=1; } ;;
      *) echo "FAIL: $case at $kib KiB: status $status: ${err:0:200}" >&2; failed=1 ;;
    esac
  done
done
exit "$failed"
