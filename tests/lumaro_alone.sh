#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumaro as a project of its own: built and installed alone from lumaro/,
# static and shared into one prefix, where a consumer's CMake picks either
# (LUMARO_STATIC), and its pkg-config file gives the install's real paths
# where the prefix is a system one or the libdir is absolute, and paths
# from where it lies otherwise.
#
# usage: lumaro_alone.sh CMAKE SOURCE_DIR DATA_DIR
set -euo pipefail
. "$(dirname "$0")/skipping.sh"
cmake=$1 source=$2 data=$3
command -v pkg-config >/dev/null || skip "pkg-config is missing (package pkg-config)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for kind in OFF ON; do
  "$cmake" -S "$source/lumaro" -B "$work/build-$kind" -DBUILD_SHARED_LIBS=$kind \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  "$cmake" --build "$work/build-$kind" -j "$(nproc)" >/dev/null
  "$cmake" --install "$work/build-$kind" --prefix "$work/prefix" >/dev/null
done
for static in OFF ON; do
  "$cmake" -S "$source/examples" -B "$work/example-$static" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DLUMARO_STATIC=$static >/dev/null
  "$cmake" --build "$work/example-$static" >/dev/null
  linked=$(readelf -d "$work/example-$static/graymap_info" | grep -c 'liblumaro\.so' || true)
  [ "$linked" = "$([ $static = ON ] && echo 0 || echo 1)" ] ||
    fail "LUMARO_STATIC=$static: the example links the shared reader $linked times"
  (cd "$data" && LD_LIBRARY_PATH="$work/prefix/lib" "$work/example-$static/graymap_info" \
    maxval5.pgm) | grep -qx 'maxval5.pgm: 6 x 1, maxval 5' || fail "LUMARO_STATIC=$static: wrong output"
done

# Moved elsewhere, the tree's pkg-config file still finds its headers.
mv "$work/prefix" "$work/moved"
cflags=$(PKG_CONFIG_PATH="$work/moved/lib/pkgconfig" pkg-config --cflags lumaro)
cflags=${cflags%% }
[ -f "${cflags#-I}/lumaro.h" ] || fail "moved, pkg-config gives $cflags"
# Under /usr, or with an absolute libdir, the install's own paths.
DESTDIR=$work/root "$cmake" --install "$work/build-OFF" --prefix /usr >/dev/null
grep -qx 'prefix=/usr' "$work/root/usr/lib/pkgconfig/lumaro.pc" ||
  fail "under /usr: $(head -n 3 "$work/root/usr/lib/pkgconfig/lumaro.pc")"
"$cmake" -S "$source/lumaro" -B "$work/build-absolute" -DCMAKE_INSTALL_LIBDIR=/opt/lib64 \
  -DCMAKE_INSTALL_INCLUDEDIR=/opt/include/lumaro >/dev/null
"$cmake" --build "$work/build-absolute" -j "$(nproc)" >/dev/null
DESTDIR=$work/root "$cmake" --install "$work/build-absolute" --prefix /opt/lumaro >/dev/null
pc=$work/root/opt/lib64/pkgconfig/lumaro.pc
cflags=$(PKG_CONFIG_PATH=${pc%/*} pkg-config --cflags lumaro)
[ "${cflags%% }" = "-I/opt/include/lumaro" ] || fail "an absolute libdir: $(cat "$pc")"
echo "ok: lumaro builds, installs and is found alone"
