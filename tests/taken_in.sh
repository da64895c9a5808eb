#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tree as others build it. Taken into another CMake project, by
# add_subdirectory or FetchContent (of the tree, or of lumaro/ with
# SOURCE_SUBDIR), it builds and installs the reader alone, which the
# project links as lumaro::lumaro. Built with BUILD_TESTING off (Debian's
# nocheck) where GoogleTest cannot be found, the program builds.
#
# usage: taken_in.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/main.c" <<'EOF'
#include <stdio.h>

#include "lumaro.h"

int main(void) { return puts(lumaro_version_string()) < 0; }
EOF
takes=(
  "add_subdirectory(\"$source\" grayface)"
  "include(FetchContent)
FetchContent_Declare(grayface SOURCE_DIR \"$source\")
FetchContent_MakeAvailable(grayface)"
  "include(FetchContent)
FetchContent_Declare(lumaro SOURCE_DIR \"$source\" SOURCE_SUBDIR lumaro)
FetchContent_MakeAvailable(lumaro)"
)
expected=$(printf '%s\n' bin/consumer include/lumaro.h lib/cmake/lumaro/lumaro-config-version.cmake \
  lib/cmake/lumaro/lumaro-config.cmake lib/cmake/lumaro/lumaro-static-targets-release.cmake \
  lib/cmake/lumaro/lumaro-static-targets.cmake lib/liblumaro.a lib/pkgconfig/lumaro.pc)
version=$(sed -n 's/^#define LUMARO_VERSION_STRING "\(.*\)"$/\1/p' "$source/lumaro/include/lumaro.h")
n=0
for take in "${takes[@]}"; do
  n=$((n + 1))
  project=$work/project-$n
  mkdir -p "$project"
  cp "$work/main.c" "$project/"
  printf '%s\n' "cmake_minimum_required(VERSION 3.25)" "project(consumer LANGUAGES C CXX)" "$take" \
    "add_executable(consumer main.c)" "target_link_libraries(consumer PRIVATE lumaro::lumaro)" \
    "install(TARGETS consumer)" >"$project/CMakeLists.txt"
  { "$cmake" -S "$project" -B "$project/build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON &&
    "$cmake" --build "$project/build" -j 2 &&
    "$cmake" --install "$project/build" --prefix "$project/prefix"; } >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "$take: no build"; }
  got=$(cd "$project/prefix" && find . -type f | sed 's|^\./||' | sort)
  [ "$got" = "$expected" ] || fail "$take installs:
$got"
  [ "$("$project/prefix/bin/consumer")" = "$version" ] || fail "$take: the consumer does not run"
done

# No tests, no GoogleTest.
{ "$cmake" -S "$source" -B "$work/nocheck" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON &&
  "$cmake" --build "$work/nocheck" -j 2; } >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "BUILD_TESTING=OFF without GoogleTest does not build"; }
"$work/nocheck/grayface" --version >/dev/null || fail "the nocheck build's program does not run"
echo "ok: taken in, the tree is the library alone; without tests it needs no GoogleTest"
