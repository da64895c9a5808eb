#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a 32-bit machine a file of 2 GiB or more opens only with 64-bit
# offsets: the program opens its input FILE with O_LARGEFILE, as the
# emulator's system call trace (its -strace) shows.
#
# usage: large_file_open.sh FILE EMULATOR... -strace PROGRAM FILE
set -uo pipefail
file=$1
shift
trace=$("$@" 2>&1 >/dev/null)
if ! grep -qF "$file\",O_RDONLY|O_LARGEFILE" <<<"$trace"; then
  printf 'FAIL: %s was not opened with O_LARGEFILE; the opens were:\n%s\n' "$file" \
    "$(grep -F 'open' <<<"$trace")"
  exit 1
fi
echo "ok: $file opened with O_LARGEFILE"
