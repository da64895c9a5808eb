#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library as another program uses it: examples/graymap_info.c built
# against the installed tree as examples/README.md says, with pkg-config and
# with CMake's package, and run on a good, a truncated and a good file,
# from the scratch prefix it was installed in, with nothing telling the
# loader where a shared library is but what the build put in the program
# (CMake's build run path, and -Wl,-rpath from pkg-config's libdir).
#
# usage: installed_example.sh CMAKE BUILD_DIR SOURCE_DIR DATA_DIR
set -euo pipefail
. "$(dirname "$0")/skipping.sh"
cmake=$1 build=$2 source=$3 data=$4
command -v pkg-config >/dev/null || skip "pkg-config is missing (package pkg-config)"
command -v cc >/dev/null || skip "no C compiler (cc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/lumaro
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name lumaro.pc)")/..

cd "$source"
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -pedantic -Werror examples/graymap_info.c \
  $(pkg-config --cflags --libs lumaro) -Wl,-rpath,"$(pkg-config --variable=libdir lumaro)" \
  -o "$work/info-pkg-config"
"$cmake" -S examples -B "$work/info-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$work/info-cmake" >/dev/null

unset LD_LIBRARY_PATH
for program in "$work/info-pkg-config" "$work/info-cmake/graymap_info"; do
  status=0
  (cd "$data" && "$program" maxval5.pgm truncated.pgm width1.pgm) >"$work/out" 2>"$work/err" ||
    status=$?
  expected_out='maxval5.pgm: 6 x 1, maxval 5
width1.pgm: 1 x 3, maxval 255'
  expected_err='truncated.pgm: premature end of file at row 1, column 1'
  if [ "$status" != 1 ] || [ "$(cat "$work/out")" != "$expected_out" ] ||
     [ "$(cat "$work/err")" != "$expected_err" ]; then
    printf '%s: status %s\nstdout:\n%s\nstderr:\n%s\n' "$program" "$status" \
      "$(cat "$work/out")" "$(cat "$work/err")" >&2
    exit 1
  fi
done

# The reader needs only the C library: its archive asks for nothing of the
# C++ runtime (exceptions, run-time types, the C++ library, new and
# delete), so plain cc links it with nothing else.
if [ -f "$libdir/liblumaro.a" ]; then
  runtime=$(nm -u "$libdir/liblumaro.a" | awk '{ print $2 }' |
    grep -E '^(__cxa_|__gxx_personality|_Unwind_|_ZNSt|_ZSt|_Znw|_Zna|_Zdl|_Zda|_ZTI|_ZTV|_ZTS)' |
    sort -u || true)
  [ -z "$runtime" ] || { printf 'liblumaro.a needs the C++ runtime:\n%s\n' "$runtime" >&2; exit 1; }
  cc -std=c11 -Wall -Wextra -pedantic -Werror -I"$prefix/include" examples/graymap_info.c \
    "$libdir/liblumaro.a" -o "$work/info-archive"
  (cd "$data" && "$work/info-archive" maxval5.pgm) | grep -qx 'maxval5.pgm: 6 x 1, maxval 5' ||
    { echo "graymap_info linked with liblumaro.a alone does not work" >&2; exit 1; }
fi
