#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The reader's Debian packages as a distribution would have them: lintian
# --pedantic finds nothing in them; installed into an empty dpkg root, they
# build examples/graymap_info.c with pkg-config and with CMake's package,
# which then reads a graymap; purged, they leave nothing behind.
#
# usage: check_library_debs.sh SOURCE_DIR DIR   (DIR holds liblumaro*.deb)
set -uo pipefail
. "$(dirname "$0")/skipping.sh"
source=$1 dir=$2
command -v lintian >/dev/null || skip "lintian is missing (package lintian)"
command -v pkg-config >/dev/null || skip "pkg-config is missing (package pkg-config)"
[ "$(id -u)" = 0 ] || skip "dpkg --root needs root"
failed=0
complain() { echo "FAIL: $*"; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
debs=("$dir"/liblumaro2_*.deb "$dir"/liblumaro-dev_*.deb)
for deb in "${debs[@]}"; do [ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }; done

tags=$(lintian -I -E --pedantic --tag-display-limit 0 "${debs[@]}" 2>&1 |
  grep -v "^running with root privileges is not recommended")
[ -z "$tags" ] || complain "lintian says:
$tags"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The C library is the host's, not the empty root's.
dpkg --root="$root" --force-depends --force-script-chrootless -i "${debs[@]}" >"$work/dpkg.log" 2>&1 ||
  { complain "dpkg could not install them: $(cat "$work/dpkg.log")"; exit 1; }
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$root/usr/lib/$multiarch
export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -pedantic -Werror "$source/examples/graymap_info.c" \
  $(pkg-config --cflags --libs lumaro) -o "$work/info-pkg-config" ||
  complain "graymap_info does not build with pkg-config"
cmake -S "$source/examples" -B "$work/info-cmake" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null &&
  cmake --build "$work/info-cmake" >/dev/null || complain "graymap_info does not build with CMake"
for program in "$work/info-pkg-config" "$work/info-cmake/graymap_info"; do
  [ -x "$program" ] || continue
  got=$(cd "$source/tests/data" && LD_LIBRARY_PATH=$libdir "$program" maxval5.pgm)
  [ "$got" = "maxval5.pgm: 6 x 1, maxval 5" ] || complain "$program printed '$got'"
done

dpkg --root="$root" --force-script-chrootless --purge liblumaro-dev liblumaro2 >"$work/dpkg.log" 2>&1 ||
  complain "dpkg could not purge them: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find . -path ./var -prune -o \( -type f -o -type l \) -print)
[ -z "$left" ] || complain "left behind after the purge: $left"
[ "$failed" = 0 ] && echo "ok: ${debs[*]##*/}"
exit "$failed"
