#!/usr/bin/env bash
# Makes the Windows release archive of a configured windows build in a
# scratch folder, checks what it holds, and runs the program from it under
# Wine: its version, its help, and the bundled example against its expected
# text.
#
# usage: check_windows_archive.sh CPACK BUILD_DIR VERSION EXAMPLE EXPECTED -- WINE
set -u
cpack=$1 build=$2 version=$3 example=$4 expected=$5
[ "$6" = -- ] || { echo "check_windows_archive.sh: see its usage line" >&2; exit 2; }
shift 6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
complain() { echo "FAIL: $*" >&2; failed=1; }

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
name=grayface-$version-win64
[ -f "$work/$name.zip" ] || { echo "FAIL: no $name.zip; made: $(ls "$work")" >&2; exit 1; }

files=$(cmake -E tar tf "$work/$name.zip" | grep -v '/$' | sort)
expected_files=$(printf "$name/%s\n" LICENSE README.md grayface.exe grayface.html)
[ "$files" = "$expected_files" ] || complain "the archive holds:
$files"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/$name.zip") || complain "the archive does not unpack"
grep -q '<title>GRAYFACE</title>' "$work/unpacked/$name/grayface.html" ||
  complain "grayface.html is not the rendered manual"

cd "$work/unpacked/$name" || exit 1
cp "$example" example.pgm
# Every stream is the script's own: a helper process that Wine starts must
# not hold the test runner's output open.
"$@" grayface.exe --version </dev/null >version.txt 2>&1
[ "$(head -n 1 version.txt)" = "grayface $version" ] ||
  complain "the unpacked program does not report its version: $(cat version.txt)"
"$@" grayface.exe --help </dev/null >help.txt 2>&1
grep -q 'grayface\.html' help.txt || complain "--help does not point to grayface.html"
"$@" grayface.exe example.pgm </dev/null >example.fs 2>err.txt ||
  complain "the unpacked program failed on the example: $(cat err.txt)"
cmp "$expected" example.fs >&2 || complain "the unpacked program's text differs from $expected"
exit "$failed"
