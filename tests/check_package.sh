#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a configured build directory into a scratch
# folder and checks its files, its control fields, that what it installs
# runs, and what lintian says of it.
#
# usage: check_package.sh CPACK BUILD_DIR VERSION
set -u
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
complain() { echo "FAIL: $*" >&2; failed=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
deb=$(find "$work" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] || { echo "FAIL: no package made" >&2; exit 1; }
[ "$(basename "$deb")" = "grayface_${version}_$(dpkg --print-architecture).deb" ] ||
  complain "package file named $(basename "$deb")"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(printf '%s\n' ./usr/bin/grayface ./usr/bin/grayface-batch ./usr/share/doc/grayface/NEWS.md.gz \
  ./usr/share/doc/grayface/README.md.gz ./usr/share/doc/grayface/changelog.gz \
  ./usr/share/doc/grayface/copyright ./usr/share/grayface/delegates.xml \
  ./usr/share/man/man1/grayface-batch.1.gz \
  ./usr/share/man/man1/grayface.1.gz)
[ "$files" = "$expected" ] || complain "package files are:
$files"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = grayface ] || complain "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || complain "Version: $(field Version)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || complain "Maintainer: $(field Maintainer)"
[[ "$(field Depends)" == *libc6* ]] || complain "Depends: $(field Depends)"
[ "$(field Description | head -n 1)" = "convert portable graymaps to FaceSaver text" ] ||
  complain "Description: $(field Description | head -n 1)"
[ "$(field Description | wc -l)" -gt 1 ] || complain "no long description"

dpkg-deb -x "$deb" "$work/root"
# The changelog is the package's own, made from NEWS.md: its newest entry
# is this version's, by the package's maintainer.
gzip -dc "$work/root/usr/share/doc/grayface/changelog.gz" >"$work/changelog"
changelog() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(changelog Version)" = "$version" ] ||
  complain "the changelog's latest entry is for $(changelog Version), not $version"
[ "$(changelog Maintainer)" = "$(field Maintainer)" ] ||
  complain "the changelog is signed by $(changelog Maintainer), the package by $(field Maintainer)"
[ "$("$work/root/usr/bin/grayface" --version | head -n 1)" = "grayface $version" ] ||
  complain "the packaged program does not report its version"
# Each manual names the license where the package puts it, grayface-batch's
# the delegate too.
for page in grayface grayface-batch; do
  gzip -dc "$work/root/usr/share/man/man1/$page.1.gz" |
    grep -qxF ".IR /usr/share/doc/grayface/copyright ." ||
    complain "the packaged $page.1 does not name /usr/share/doc/grayface/copyright"
  if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$work/root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || complain "the packaged manual page $page.1: $warnings"
  fi
done
gzip -dc "$work/root/usr/share/man/man1/grayface-batch.1.gz" |
  grep -qxF ".I /usr/share/grayface/delegates.xml" ||
  complain "the packaged grayface-batch.1 does not name /usr/share/grayface/delegates.xml"

# Debian's own checks, pedantic ones and hardening among them: not one tag.
if command -v lintian >/dev/null; then
  tags=$(lintian -I -E --pedantic --tag-display-limit 0 "$deb" 2>/dev/null)
  [ -z "$tags" ] || complain "lintian: $tags"
else
  echo "lintian is not installed: the package's Debian checks are left out" >&2
fi
exit "$failed"
