#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two threads reading two files through the public API, the library and the
# program built with ThreadSanitizer: no report, and every read succeeds.
#
# usage: threads.sh CXX CC SOURCE_DIR FILE FILE
set -euo pipefail
. "$(dirname "$0")/skipping.sh"
cxx=$1 cc=$2 source=$3 first=$4 second=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main(void) { return 0; }' >"$work/probe.c"
"$cc" -fsanitize=thread "$work/probe.c" -o "$work/probe" 2>/dev/null && "$work/probe" ||
  skip "ThreadSanitizer does not build or run here"
flags=(-fsanitize=thread -O1 -g -I"$source/lumaro/include" -I"$source/lumaro/core")
for unit in "$source"/lumaro/core/*.cpp; do
  "$cxx" -std=c++17 "${flags[@]}" -c "$unit" -o "$work/$(basename "$unit").o"
done
"$cc" -std=c11 "${flags[@]}" -c "$source/tests/support/two_threads.c" -o "$work/main.o"
"$cxx" -fsanitize=thread "$work"/*.o -lpthread -o "$work/two_threads"
got=$(TSAN_OPTIONS=halt_on_error=1 "$work/two_threads" "$first" "$second")
[ "$got" = "50 50" ] || { echo "reads that succeeded: $got" >&2; exit 1; }
