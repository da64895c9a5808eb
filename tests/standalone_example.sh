#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The graymap library stands on its own: examples/graymap_size.cpp, which
# uses nothing but lumaro.h, builds against the library as installed and
# reads a graymap.
#
# usage: standalone_example.sh CMAKE CXX BUILD_DIR SOURCE GRAYMAP EXPECTED
set -euo pipefail
cmake=$1 cxx=$2 build=$3 source=$4 graymap=$5 expected=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
"$cmake" --install "$build" --prefix "$prefix" --component lumaro_development >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'liblumaro.*' | head -n 1)")
"$cxx" -std=c++17 -I"$prefix/include" "$source" -L"$libdir" -llumaro -Wl,-rpath,"$libdir" \
  -o "$work/graymap_size"
got=$("$work/graymap_size" "$graymap")
[ "$got" = "$expected" ] || { echo "printed: $got" >&2; exit 1; }
