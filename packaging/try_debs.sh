#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tries each Debian package of a release on this machine, one at a time:
# installs it with dpkg, converts the example with the installed program
# (under qemu-user for another architecture), finds its manual page, then
# purges it and looks for anything it left behind. The example and the
# output expected of it come from the release's own tarball.
#
# Needs root, qemu-user, and the C library of each package's architecture
# (dpkg --add-architecture ARCH; apt-get update; apt-get install libc6:ARCH).
# Refuses to start if grayface is already installed, which it would replace.
#
# usage: packaging/try_debs.sh DIR   (DIR as packaging/release.sh made it)
set -euo pipefail

[ $# = 1 ] || { echo "usage: try_debs.sh DIR" >&2; exit 2; }
dir=$1
die() { echo "try_debs.sh: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || die "dpkg needs root"
if dpkg-query -W -f='${Status}' grayface 2>/dev/null | grep -q ' installed$'; then
  die "grayface is installed here; remove it first"
fi
tarball=$(find "$dir" -maxdepth 1 -name 'grayface-*.tar.gz' | head -n 1)
[ -n "$tarball" ] || die "no grayface-VERSION.tar.gz in $dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work" --strip-components=1 --wildcards \
  '*/examples/astronaut-face.pgm' '*/tests/data/astronaut-face.fs'

# The emulator for each architecture the host may not run itself.
emulator() {
  case $1 in
    arm64) echo qemu-aarch64 ;;
    armhf) echo qemu-arm ;;
    i386) echo qemu-i386 ;;
    *) echo "" ;;
  esac
}

failed=0
for deb in "$dir"/grayface_*.deb; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  name=$(basename "$deb")
  [[ $name == *_"$arch".deb ]] || { echo "FAIL $name: its control file says $arch"; failed=1; continue; }
  if [ "$arch" != "$(dpkg --print-architecture)" ] &&
     ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "FAIL $name: dpkg here does not take $arch (dpkg --add-architecture $arch)"
    failed=1
    continue
  fi
  if ! dpkg -i "$deb" >"$work/log" 2>&1; then
    echo "FAIL $name: dpkg -i:"; sed 's/^/    /' "$work/log"
    dpkg -P grayface >/dev/null 2>&1 || true
    failed=1
    continue
  fi
  files=$(dpkg-query -L grayface | while read -r path; do [ -d "$path" ] || echo "$path"; done)
  run=()
  if ! /usr/bin/grayface --version >/dev/null 2>&1; then
    run=("$(emulator "$arch")")
    [ -n "${run[0]}" ] || { echo "FAIL $name: no emulator known for $arch"; failed=1; }
  fi
  problems=""
  if ! "${run[@]}" /usr/bin/grayface "$work/examples/astronaut-face.pgm" >"$work/face.fs" 2>"$work/err" ||
     ! cmp -s "$work/face.fs" "$work/tests/data/astronaut-face.fs"; then
    problems+=" converts the example wrongly ($(head -c 200 "$work/err"));"
  fi
  man -w grayface >/dev/null 2>&1 || problems+=" man finds no page;"
  dpkg -P grayface >"$work/log" 2>&1 || problems+=" dpkg -P failed: $(cat "$work/log");"
  left=$(while read -r path; do [ ! -e "$path" ] || echo "$path"; done <<<"$files")
  [ -z "$left" ] || problems+=" left behind: $left;"
  for folder in /usr/share/doc/grayface /usr/lib/grayface; do
    [ ! -e "$folder" ] || problems+=" left behind: $folder;"
  done
  if [ -n "$problems" ]; then
    echo "FAIL $name:$problems"
    failed=1
  else
    echo "ok   $name: installed ${run[*]:+(run under ${run[*]}) }$(wc -l <<<"$files") files, converted the example, purged clean"
  fi
done
exit "$failed"
