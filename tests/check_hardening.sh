#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the README says an optimised build carries, read off the built
# program: position independence, full RELRO with immediate binding, the
# stack protector, fortified C library calls and, on x86-64, CET's branch
# markers in the program's own code; a static program (no library needed)
# names no loader either. Fails when any of it is gone.
#
# usage: check_hardening.sh PROGRAM
set -u
. "$(dirname "$0")/skipping.sh"
program=$1
failed=0
complain() { echo "FAIL: $*" >&2; failed=1; }
command -v readelf >/dev/null || skip "readelf is missing (package binutils)"

readelf -h "$program" | grep -q 'Type:.*DYN' || complain "not a position-independent executable"
readelf -lW "$program" | grep -q GNU_RELRO || complain "no RELRO segment"
readelf -d "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || complain "symbols not bound at start (no BIND_NOW)"
if readelf -d "$program" | grep -q NEEDED; then
  imports=$(nm -D --undefined-only "$program")
else
  # A static program: no library, no loader, the C library's functions
  # linked in, so they are read off its own symbols.
  readelf -lW "$program" | grep -q INTERP && complain "a static program that names a loader"
  imports=$(nm "$program")
fi
grep -q '__stack_chk_fail' <<<"$imports" || complain "no stack protector (__stack_chk_fail is not used)"
grep -Eq '__[a-z_]+_chk\b' <<<"${imports//__stack_chk_fail/}" ||
  complain "no fortified C library call (no __*_chk import)"
if [ "$(readelf -h "$program" | sed -n 's/.*Machine: *//p')" = "Advanced Micro Devices X86-64" ]; then
  objdump -d "$program" | grep -q endbr64 || complain "no CET branch markers (endbr64)"
fi
exit "$failed"
