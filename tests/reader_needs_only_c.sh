#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The reader needs only the C library, as its header says, whatever flags
# it was built with: the library asks for nothing of the C++ runtime or of
# libgcc's shared helpers (no C++ name, no __cxa_, _Unwind_ or __ctzdi2), a
# shared one needs no library but the C library, and examples/graymap_info.c
# links with the C compiler alone and reads a graymap.
#
# usage: reader_needs_only_c.sh CC SOURCE_DIR DATA_DIR LIBRARY... [-- EMULATOR...]
#          checks each built library (liblumaro.a, liblumaro.so.*);
#        reader_needs_only_c.sh --build CMAKE CXX CC SOURCE_DIR DATA_DIR FLAGS...
#          builds the reader alone, shared, with each set of compiler flags,
#          and checks it and the archive of the same objects.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${1-}" = --build ]; then
  cmake=$2 cxx=$3 cc=$4 source=$5 data=$6
  shift 6
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  n=0
  for flags in "$@"; do
    n=$((n + 1))
    build=$work/build-$n
    "$cmake" -S "$source/lumaro" -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_SHARED_LIBS=ON \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" >"$work/log" 2>&1 &&
      "$cmake" --build "$build" >>"$work/log" 2>&1 || { cat "$work/log" >&2; fail "$flags: no build"; }
    # The static library is these objects (lumaro/CMakeLists.txt).
    find "$build" -path '*lumaro_core_objects.dir*' -name '*.o' -print0 | sort -z |
      xargs -0 ar rcs "$build/liblumaro.a"
    echo "with $flags:"
    bash "$0" "$cc" "$source" "$data" "$build/liblumaro.a" "$(echo "$build"/liblumaro.so.*.*.*)"
  done
  exit 0
fi

cc=$1 source=$2 data=$3
shift 3
libraries=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  libraries+=("$1")
  shift
done
[ "${1-}" = -- ] && shift
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What only the C++ runtime or libgcc_s gives; the C library has the
# __cxa_ functions that run a shared object's destructors.
runtime='^(_Z|__cxa_|__gxx_|__gcc_personality|_Unwind_|__ctz|__clz|__popcount|__ffs)'
of_libc='^__cxa_(finalize|atexit|thread_atexit_impl)$'
for library in "${libraries[@]}"; do
  [ -f "$library" ] || fail "no $library"
  case $library in
    *.a)
      nm "$library" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u >"$work/undefined"
      nm --defined-only "$library" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u >"$work/defined"
      needs=$(comm -23 "$work/undefined" "$work/defined" | grep -E "$runtime" | grep -vE "$of_libc" || true)
      ;;
    *)
      needs=$(nm -D --undefined-only "$library" | awk '{ print $NF }' | sed 's/@.*//' |
        grep -E "$runtime" | grep -vE "$of_libc" || true)
      needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
      others=$(grep -vE '^libc\.so\.[0-9]+$' <<<"$needed" || true)
      [ -z "$others" ] || fail "$library needs $(echo $others)"
      ;;
  esac
  [ -z "$needs" ] || fail "$library asks for the C++ runtime's or libgcc's: $(echo $needs | c++filt)"

  # Linked with the C compiler and nothing else.
  "$cc" -std=c11 -I"$source/lumaro/include" "$source/examples/graymap_info.c" "$library" \
    -Wl,-rpath,"$(cd "$(dirname "$library")" && pwd)" -o "$work/info" ||
    fail "cc does not link graymap_info with $library alone"
  got=$(cd "$data" && "${emulator[@]}" "$work/info" maxval5.pgm)
  [ "$got" = "maxval5.pgm: 6 x 1, maxval 5" ] || fail "graymap_info with $library printed '$got'"
  echo "ok: $library"
done
