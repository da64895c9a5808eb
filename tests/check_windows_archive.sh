#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Windows release archive of a configured windows build in a
# scratch folder, checks what it holds, and runs the program from it under
# Wine: its version, its help, and the bundled example against its expected
# text.
#
# usage: check_windows_archive.sh CPACK BUILD_DIR VERSION EXAMPLE EXPECTED LIBRARY -- WINE
# LIBRARY is the DLL of a shared lumaro, which goes beside the program, or none.
set -u
cpack=$1 build=$2 version=$3 example=$4 expected=$5 library=$6
[ "$7" = -- ] || { echo "check_windows_archive.sh: see its usage line" >&2; exit 2; }
shift 7
[ "$library" != none ] || library=""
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
expected_files=$(printf "$name/%s\n" LICENSE NOTICES.txt README.txt grayface-batch.exe grayface.exe \
  grayface.html $library | sort)
[ "$files" = "$expected_files" ] || complain "the archive holds:
$files"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/$name.zip") || complain "the archive does not unpack"
manual=$work/unpacked/$name/grayface.html
grep -q '<title>GRAYFACE(1)</title>' "$manual" || complain "grayface.html is not the rendered manual"
# The Windows manual speaks Windows: magick, cmd and PowerShell, the license
# beside the program; nothing of find, xargs, SIGPIPE, the shell's quoting,
# locales or Debian's paths.
text=$(sed 's/<[^>]*>//g; s/&amp;/\&/g; s/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g' "$manual")
for phrase in 'grayface-batch faces' 'PowerShell 5.1' 'cmd /c' 'LICENSE'; do
  grep -qF -- "$phrase" <<<"$text" || complain "grayface.html lacks '$phrase'"
done
for phrase in xargs SIGPIPE /usr/share '< IMAGE' 'grayface(1)' LC_ALL "\$'"; do
  ! grep -qF -- "$phrase" <<<"$text" || complain "grayface.html speaks of '$phrase'"
done
# Examples keep their layout: preformatted, a line a command.
grep -q '<pre>magick -regard-warnings photo.jpg -delete' "$manual" &&
  grep -qx 'grayface face.pgm &gt; face.fs</pre>' "$manual" ||
  complain "grayface.html does not keep the photograph example's layout in <pre>"
# The example's twelve header lines, the last of them empty.
grep -A1 '^Image: 6 1 4$' "$manual" | tail -n 1 | grep -qx '&#x00A0;\|' ||
  complain "grayface.html drops the example's empty twelfth header line"

# The README is Windows's own: the version, where the program goes, where
# ImageMagick comes from, with the line ends Notepad shows.
readme=$work/unpacked/$name/README.txt
[ "$(head -n 1 "$readme")" = "grayface $version for Windows"$'\r' ] ||
  complain "README.txt does not start with its version: $(head -n 1 "$readme")"
for phrase in PATH 'imagemagick.org' 'grayface face.pgm > face.fs'; do
  grep -qF -- "$phrase" "$readme" || complain "README.txt lacks '$phrase'"
done
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || complain "README.txt has lines without CR LF"

# What the program links statically is named, with its notices.
notices=$work/unpacked/$name/NOTICES.txt
for phrase in winpthreads 'Files: mingw-w64-libraries/winpthreads/*' 'Permission is hereby granted' \
  'GCC Runtime Library Exception'; do
  grep -qF -- "$phrase" "$notices" || complain "NOTICES.txt lacks '$phrase'"
done

cd "$work/unpacked/$name" || exit 1
cp "$example" example.pgm
# Every stream is the script's own: a helper process that Wine starts must
# not hold the test runner's output open.
"$@" grayface.exe --version </dev/null >version.txt 2>&1
[ "$(head -n 1 version.txt)" = "grayface $version" ] ||
  complain "the unpacked program does not report its version: $(cat version.txt)"
# The version resource, which Windows shows in the file's properties.
[ "$(strings -el grayface.exe | grep -A1 -x ProductVersion | tail -n 1)" = "$version" ] ||
  complain "grayface.exe has no version resource of $version"
"$@" grayface.exe --help </dev/null >help.txt 2>&1
grep -q 'grayface\.html' help.txt || complain "--help does not point to grayface.html"
# The command for other pictures, as --help gives it, is magick's, and the
# manual and the README show it: the one for photo.jpg, through face.pgm.
route=$(tr -d '\r' <help.txt | sed -n '/graymaps first:$/{n;s/^  //p;}')
[[ "$route" == *"(magick "* ]] || complain "--help does not suggest magick: $route"
grep -qF -- "$route" <<<"$text" || complain "grayface.html does not show --help's command: $route"
# Its ImageMagick step, which the README gives as a line of its own.
photo=${route#*"(magick "}
photo="magick ${photo%% & *}"
photo=${photo//IMAGE/photo.jpg}
photo=${photo//GRAYMAP/face.pgm}
grep -qF -- "$photo" "$readme" || complain "README.txt does not show --help's command: $photo"
"$@" grayface.exe example.pgm </dev/null >example.fs 2>err.txt ||
  complain "the unpacked program failed on the example: $(cat err.txt)"
cmp "$expected" example.fs >&2 || complain "the unpacked program's text differs from $expected"
# The batch, unpacked, finds the grayface.exe beside it.
mkdir faces && cp example.pgm faces/
"$@" grayface-batch.exe faces </dev/null >/dev/null 2>err.txt ||
  complain "the unpacked batch failed on the example: $(cat err.txt)"
cmp "$expected" faces/example.fs >&2 || complain "the unpacked batch's text differs from $expected"
exit "$failed"
