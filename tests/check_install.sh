#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What `cmake --install` puts under a prefix, for any distribution: the
# program, its manual page, and README, NEWS and LICENSE as they are. The
# Debian-only files (the changelog in Debian's form, the copyright file)
# are the Debian package's alone. A shared build installs one shared
# library, the reader, and nothing installed exports the command-line
# kit's names. Given a picture and its FaceSaver text, the installed
# programs are run where they lie, with nothing telling the loader where
# their library is.
#
# usage: check_install.sh CMAKE BUILD_DIR [PICTURE EXPECTED.fs]
set -euo pipefail
cmake=$1 build=$2 picture=${3-} expected_fs=${4-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
got=$(cd "$work/prefix" && find bin share -type f | sort)
expected=$(printf '%s\n' bin/grayface bin/grayface-batch share/doc/grayface/LICENSE \
  share/doc/grayface/NEWS.md.gz share/doc/grayface/README.md.gz share/grayface/delegates.xml \
  share/man/man1/grayface-batch.1.gz \
  share/man/man1/grayface.1.gz)
[ "$got" = "$expected" ] || { printf 'installed:\n%s\n' "$got" >&2; exit 1; }
gzip -dc "$work/prefix/share/doc/grayface/NEWS.md.gz" | grep -q '^# What changed in grayface$' ||
  { echo "NEWS.md.gz is not NEWS.md" >&2; exit 1; }
# Each manual names where the license is, under the prefix the build was
# configured with; grayface-batch's where the delegate is too.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
for page in grayface grayface-batch; do
  gzip -dc "$work/prefix/share/man/man1/$page.1.gz" | grep -qxF ".IR $prefix/share/doc/grayface/LICENSE ." ||
    { echo "the manual $page.1 does not name $prefix/share/doc/grayface/LICENSE" >&2; exit 1; }
done
gzip -dc "$work/prefix/share/man/man1/grayface-batch.1.gz" |
  grep -qxF ".I $prefix/share/grayface/delegates.xml" ||
  { echo "grayface-batch.1 does not name $prefix/share/grayface/delegates.xml" >&2; exit 1; }

# The shared library, one, and the kit's names nowhere.
libraries=$(cd "$work/prefix" && find . -name '*.so*' -type f | sed 's|.*/||' | sort)
if [ -n "$libraries" ] && ! [[ "$libraries" =~ ^liblumaro\.so\.[0-9.]+$ ]]; then
  printf 'shared libraries installed:\n%s\n' "$libraries" >&2
  exit 1
fi
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  kit=$(nm -D "$file" 2>/dev/null | awk '{ print $NF }' | grep -E '^(pm|pgm)_' || true)
  [ -z "$kit" ] || { printf '%s exports the kit'"'"'s names:\n%s\n' "$file" "$kit" >&2; exit 1; }
done < <(find "$work/prefix" -type f -print0)

if [ -n "$picture" ]; then
  env -u LD_LIBRARY_PATH "$work/prefix/bin/grayface" "$picture" >"$work/out.fs" ||
    { echo "the installed grayface did not convert $picture" >&2; exit 1; }
  cmp -s "$work/out.fs" "$expected_fs" ||
    { echo "the installed grayface wrote other text than $expected_fs" >&2; exit 1; }
  env -u LD_LIBRARY_PATH "$work/prefix/bin/grayface-batch" --version >/dev/null ||
    { echo "the installed grayface-batch did not start" >&2; exit 1; }
fi
