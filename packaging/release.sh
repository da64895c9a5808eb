#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release's files in DIR: the source tarball (exactly the files git
# tracks at HEAD), the Debian packages for amd64, i386, arm64 and armhf (and
# the graymap reader's, liblumaro2 and liblumaro-dev, for amd64), the
# static program for any x86-64 Linux, the Windows zip, the page's zip, and
# SHA256SUMS of them all. Each is built from the tarball,
# unpacked in a scratch folder, so what is released is what the tarball
# builds. Every date in them is the commit's (SOURCE_DATE_EPOCH), so two runs
# of the same commit give the same files, whatever the folder, the umask or
# the clock; --check builds the release twice and compares.
#
# Needs what .ci/run installs: clang++, Debian's cross compilers for i686,
# aarch64 and arm-linux-gnueabihf, MinGW-w64, dpkg-dev, file, mandoc and
# emscripten.
# The packages' maintainer is DEBFULLNAME <DEBEMAIL>, else git's user.
#
# usage: packaging/release.sh DIR
#        packaging/release.sh --check DIR   (twice, then compared; DIR gets the first)
set -euo pipefail

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
if [ "${1-}" = --check ]; then
  [ $# = 2 ] || { echo "usage: release.sh --check DIR" >&2; exit 2; }
  dir=$2
  again=$(mktemp -d)
  trap 'rm -rf "$again"' EXIT
  "$self" "$dir"
  # The second run elsewhere, with another umask and the clock a day on
  # where faketime is at hand.
  faketime=()
  if command -v faketime >/dev/null; then
    faketime=(faketime -f +1d)
  else
    echo "release.sh: faketime is not installed; the second run keeps the clock" >&2
  fi
  (cd / && umask 002 && "${faketime[@]}" "$self" "$again/release")
  if diff <(cd "$dir" && cat SHA256SUMS) <(cd "$again/release" && cat SHA256SUMS); then
    echo "reproducible: both runs made the same $(wc -l <"$dir/SHA256SUMS") files"
  else
    echo "release.sh: the two runs differ" >&2
    exit 1
  fi
  exit 0
fi

[ $# = 1 ] || { echo "usage: release.sh DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
version=$(sed -n 's/^  VERSION \([0-9][0-9.]*\)$/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
# A release says truly what it is: NEWS.md's newest entry is this version,
# dated. An "Unreleased" entry is work that no version holds yet.
newest=$(grep -m 1 '^## ' "$root/NEWS.md" || true)
if ! [[ "$newest" =~ ^"## $version ("[0-9]{4}-[0-9]{2}-[0-9]{2}")"$ ]]; then
  echo "release.sh: NEWS.md's newest entry is '$newest', not '## $version (YYYY-MM-DD)':" \
    "name the release in NEWS.md and in CMakeLists.txt's version first" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
# The Debian packages and their changelog name whoever makes the release,
# as Debian's own tools do: DEBFULLNAME and DEBEMAIL, else git's identity.
maintainer_name=${DEBFULLNAME:-$(git -C "$root" config user.name || true)}
maintainer_address=${DEBEMAIL:-$(git -C "$root" config user.email || true)}
[ -n "$maintainer_name" ] && [ -n "$maintainer_address" ] || {
  echo "release.sh: who makes the release? Set DEBFULLNAME and DEBEMAIL, or git's user.name and user.email" >&2
  exit 1
}
maintainer="$maintainer_name <$maintainer_address>"
export TZ=UTC LC_ALL=C
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What is released is HEAD: a change not committed would be left out
# without a word.
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the work tree has changes that are not committed; commit or stash them" >&2
  exit 1
fi
name=grayface-$version
# The tarball's bytes are git's, whatever the releaser's settings.
git -C "$root" -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf \
  archive --format=tar --prefix="$name/" HEAD | gzip -9 -n >"$dir/$name.tar.gz"
tar -xzf "$dir/$name.tar.gz" -C "$work"
source=$work/$name

# package NAME GENERATOR CMAKE-ARGS...: configures and builds the program
# alone in $work/NAME and packs it into $dir.
package() {
  local build=$work/$1 generator=$2
  shift 2
  { cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DGRAYFACE_STATIC_CXX_RUNTIME=ON "$@" &&
    cmake --build "$build" -j "$(nproc)" &&
    (cd "$build" && cpack -G "$generator" -B "$work/packed-$1"); } >"$build.log" 2>&1 ||
    { cat "$build.log" >&2; exit 1; }
  find "$work/packed-$1" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) \
    -exec cp {} "$dir/" \;
}
deb=(-DGRAYFACE_PACKAGE_MAINTAINER="$maintainer")
package amd64 DEB "${deb[@]}" -DCMAKE_CXX_COMPILER=clang++
package i386 DEB "${deb[@]}" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/i686-linux-gnu.cmake"
package arm64 DEB "${deb[@]}" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/aarch64-linux-gnu.cmake"
package armhf DEB "${deb[@]}" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/arm-linux-gnueabihf.cmake"
package windows ZIP -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake"
# The reader's own packages, liblumaro2 and liblumaro-dev, for amd64: the
# command-line kit stays the program's, linked into it.
DEBFULLNAME=$maintainer_name DEBEMAIL=$maintainer_address \
  bash "$source/packaging/library_debs.sh" "$source" "$dir" >/dev/null

# The static programs for any x86-64 Linux (grayface-batch runs the grayface
# beside it), with their manuals, the ImageMagick delegate, README, NEWS and
# LICENSE, in a folder named like the archive.
linux=$name-linux-x86_64
{ cmake -S "$source" -B "$work/static" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DGRAYFACE_STATIC=ON &&
  cmake --build "$work/static" -j "$(nproc)" &&
  cmake --install "$work/static" --prefix "$work/static-root" --strip --component Unspecified; } \
  >"$work/static.log" 2>&1 || { cat "$work/static.log" >&2; exit 1; }
mkdir -p "$work/$linux"
cp "$work/static-root/bin/grayface" "$work/static-root/bin/grayface-batch" \
  "$work/static/archive/grayface.1" "$work/static/archive/grayface-batch.1" "$work/static/delegates.xml" \
  "$source/README.md" "$source/NEWS.md" "$source/LICENSE" "$work/$linux/"
# The GNU C Library is linked in: its license, its notices and how to
# relink the program go with it.
{ sed "s/@VERSION@/$version/g" "$source/packaging/linux-static/NOTICES.in" &&
  cat /usr/share/doc/libc6/copyright; } >"$work/$linux/NOTICES"
cp /usr/share/common-licenses/LGPL-2.1 "$work/$linux/LGPL-2.1"
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  --mode=u+rw,go=rX,a-s -cf - "$linux" | gzip -9 -n >"$dir/$linux.tar.gz"

# The page, its files at the top of the zip, dated by the commit.
{ NODE_PATH=/usr/share/nodejs cmake -S "$source" -B "$work/web" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake &&
  NODE_PATH=/usr/share/nodejs cmake --build "$work/web" -j "$(nproc)"; } >"$work/web.log" 2>&1 ||
  { cat "$work/web.log" >&2; exit 1; }
# The page's license goes with it, as MIT asks of every copy.
cp "$source/LICENSE" "$work/web/page/LICENSE"
python3 - "$work/web/page" "$dir/$name-web.zip" <<'ZIP'
import os, sys, time, zipfile
page, archive = sys.argv[1:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in sorted(os.listdir(page)):
        entry = zipfile.ZipInfo(name, stamp)
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(page, name), "rb") as f:
            z.writestr(entry, f.read())
ZIP

cd "$dir"
files=("$name.tar.gz" grayface_"${version}"_{amd64,i386,arm64,armhf}.deb "$linux.tar.gz"
  "$name-win64.zip" "$name-web.zip" {liblumaro2,liblumaro-dev}_"${version}-1_amd64.deb")
for file in "${files[@]}"; do
  [ -f "$file" ] || { echo "release.sh: $file was not made; DIR holds: $(ls)" >&2; exit 1; }
done
# Each archive carries the notices of what it holds, and the library's
# packages install, build the example and purge clean (as root).
bash "$source/tests/check_release.sh" "$dir" "$version"
bash "$source/tests/check_library_debs.sh" "$source" "$dir" || [ $? = 77 ]
sha256sum "${files[@]}" >SHA256SUMS
cat SHA256SUMS
