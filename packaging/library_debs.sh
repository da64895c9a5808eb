#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian packages of lumaro's reader from a source tree, as a
# distribution would ship it: liblumaro2 (the shared library, its symbols
# file) and liblumaro-dev (the header, the link, lumaro.pc and the CMake
# package), built with Debian's flags (dpkg-buildflags) and installed under
# /usr with its multiarch library directory. The command-line kit is the
# program's and is not among them.
#
# As a distribution versions every binary of a source package by the
# source, the packages carry grayface's version (1.1.0-1), not the
# library's own (2.0.0, its SONAME's 2 in the package's name). The symbols
# file, packaging/debian/liblumaro2.symbols, says in which version of the
# source each symbol appeared; it is kept by hand, and the packages are
# not made when the library's symbols differ from it.
#
# The packages' maintainer is DEBFULLNAME <DEBEMAIL>, and every date in
# them SOURCE_DATE_EPOCH's, as release.sh sets them.
#
# usage: packaging/library_debs.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
maintainer="${DEBFULLNAME:?who makes the packages: DEBFULLNAME} <${DEBEMAIL:?and DEBEMAIL}>"
: "${SOURCE_DATE_EPOCH:=$(date +%s)}"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
library_version=$(sed -n 's/^#define LUMARO_VERSION_STRING "\(.*\)"$/\1/p' \
  "$source/lumaro/include/lumaro.h")
soversion=${library_version%%.*}
library=liblumaro$soversion
version=$(sed -n 's/^  VERSION \([0-9][0-9.]*\)$/\1/p' "$source/CMakeLists.txt")
revision=$version-1

# The reader alone, as Debian builds a CMake project: build type None and
# dpkg-buildflags' flags with every hardening feature. The build's paths,
# and the flags that name them, are kept out of what is built, so that the
# same source gives the same packages wherever it lies.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
{ cmake -S "$source/lumaro" -B "$work/build" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_CXX_FLAGS="$(cd "$source" && dpkg-buildflags --get CPPFLAGS) $(cd "$source" && dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$source=. -ffile-prefix-map=$work=build -gno-record-gcc-switches" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" &&
  cmake --build "$work/build" --target lumaro -j "$(nproc)" &&
  DESTDIR="$work/staging" cmake --install "$work/build" --component lumaro --strip; } \
  >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
libdir=usr/lib/$multiarch

# stage PACKAGE FILE...: moves the staged files into the package's tree.
stage() {
  local package=$1
  shift
  for file in "$@"; do
    mkdir -p "$work/$package/$(dirname "$file")"
    mv "$work/staging/$file" "$work/$package/$file"
  done
}
stage "$library" "$libdir/liblumaro.so.$soversion" "$libdir/liblumaro.so.$library_version"
# Debian's dh_strip also drops the compilers' .comment section.
objcopy --remove-section=.comment "$work/$library/$libdir/liblumaro.so.$library_version"
stage liblumaro-dev usr/include/lumaro.h "$libdir/liblumaro.so" "$libdir/pkgconfig/lumaro.pc" \
  "$libdir/cmake/lumaro"
leftover=$(cd "$work/staging" && find . -type f -o -type l)
[ -z "$leftover" ] || { echo "library_debs.sh: installed but in no package: $leftover" >&2; exit 1; }

# The library comes from grayface's source, whose history the packages
# carry with the copyright file: NEWS.md as the upstream changelog, and in
# Debian's form, each version with the packages' revision.
printf '%s\n' "include(\"$source/cmake/news.cmake\")" \
  "grayface_debian_changelog(\"$source/NEWS.md\" \"$work/changelog\" \"$maintainer\" -1)" \
  >"$work/changelog.cmake"
cmake -P "$work/changelog.cmake"
for package in "$library" liblumaro-dev; do
  doc=$work/$package/usr/share/doc/$package
  mkdir -p "$doc"
  cp "$source/packaging/debian/copyright" "$doc/copyright"
  gzip -9 -n <"$work/changelog" >"$doc/changelog.Debian.gz"
  gzip -9 -n <"$source/NEWS.md" >"$doc/changelog.gz"
done

description_body=" lumaro reads the gray forms of the portable anymap family (PGM plain
 and raw, PBM plain and raw, PAM of depth 1) into memory, from a stream or
 from bytes in memory, and returns what is wrong with a file rather than
 ending the process. Its C interface needs only the C library."

# control PACKAGE FIELDS...: the package's control file, md5sums and size.
control() {
  local package=$1
  shift
  local tree=$work/$package
  mkdir -p "$tree/DEBIAN"
  (cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
  {
    echo "Package: $package"
    echo "Source: grayface"
    echo "Version: $revision"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$tree" | cut -f 1)"
    printf '%s\n' "$@"
  } >"$tree/DEBIAN/control"
}

# The shared library: its symbols, each with the version of the source
# that first had it, checked against what the library exports (-c4: a
# symbol added or gone fails), and the dependencies dpkg-shlibdeps finds.
mkdir -p "$work/debian"
printf 'Source: grayface\n\nPackage: %s\nArchitecture: any\n' "$library" >"$work/debian/control"
cp "$source/packaging/debian/$library.symbols" "$work/debian/$library.symbols"
(cd "$work" && dpkg-gensymbols -c4 -p"$library" -P"$work/$library" -v"$revision" \
  -O"$work/symbols" >"$work/symbols.log" 2>&1) || {
  echo "library_debs.sh: the library's symbols are not those of packaging/debian/$library.symbols:" >&2
  cat "$work/symbols.log" >&2
  exit 1
}
depends=$(cd "$work" && dpkg-shlibdeps -O -e"$work/$library/$libdir/liblumaro.so.$library_version" \
  2>/dev/null | sed -n 's/^shlibs:Depends=//p')
control "$library" "Multi-Arch: same" "Section: libs" "Priority: optional" "Depends: $depends" \
  "Description: graymap reader library (PGM, PBM, gray PAM)" "$description_body" \
  " ." " This package holds the shared library."
cp "$work/symbols" "$work/$library/DEBIAN/symbols"
printf 'liblumaro %s %s (>= %s)\n' "$soversion" "$library" "$version" >"$work/$library/DEBIAN/shlibs"
printf 'activate-noawait ldconfig\n' >"$work/$library/DEBIAN/triggers"

control liblumaro-dev "Multi-Arch: same" "Section: libdevel" "Priority: optional" \
  "Depends: $library (= $revision)" \
  "Description: graymap reader library (PGM, PBM, gray PAM) - development files" \
  "$description_body" " ." " This package holds the header, lumaro.pc for pkg-config and the" \
  " CMake package (find_package(lumaro CONFIG), lumaro::lumaro)."

for package in "$library" liblumaro-dev; do
  find "$work/$package" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$work/$package" \
    "$out/${package}_${revision}_$arch.deb" >/dev/null
  echo "$out/${package}_${revision}_$arch.deb"
done
