#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every hint the program gives for a picture it refuses must work as given,
# on the file it names and no other, leaving every file it did not write:
# the command is taken from the program's own message and run as it stands
# by sh (dash where Debian has it, with no pipefail), where it makes the
# graymap and converts it into the output file it names. The pictures are a 16-bit gray PNG, a 16-bit
# color TIFF and a 16-bit PGM, and what photographs bring: a JPEG whose EXIF
# orientation says it is turned (it must come out upright), a transparent
# PNG (white), an animated GIF (its first frame, and no SIGPIPE). Needs
# ImageMagick's convert (skipped, status 77, without it); the JPEG needs
# Pillow. A truncated JPEG's hint must fail and leave no output; names that
# need more than single quotes (a tab, a byte the C locale does not show)
# must paste into sh in the C locale.
#
# usage: hints_work.sh PROGRAM
set -u
. "$(dirname "$0")/skipping.sh"
program=$1
command -v convert >/dev/null || skip "ImageMagick's convert is missing (package imagemagick)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
# The hints end in "| grayface": this program, by that name.
mkdir bin && ln -s "$program" bin/grayface
export PATH=$work/bin:$PATH

convert -size 40x30 gradient: -depth 16 gray16.png &&
  convert -size 40x30 gradient:red-blue -depth 16 color16.tif &&
  convert -size 40x30 gradient: -depth 16 deep16.pgm &&
  convert -size 40x30 gradient: -depth 8 gray8.pgm &&
  convert -size 10x10 'xc:rgba(255,0,0,0)' clear.png &&
  convert -size 10x10 xc:black xc:white anim.gif || { echo "FAIL: cannot make the pictures"; exit 1; }
pictures="gray16.png color16.tif deep16.pgm clear.png anim.gif"
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  /usr/bin/python3 -c '
from PIL import Image
picture = Image.linear_gradient("L").resize((40, 30))
exif = Image.Exif()
exif[0x0112] = 6  # turned: to be shown rotated a quarter clockwise
picture.save("turned.jpg", exif=exif.tobytes())' || { echo "FAIL: cannot make turned.jpg"; exit 1; }
  pictures="$pictures turned.jpg"
  # A PDF, whose hint is poppler's pdftoppm: ImageMagick refuses PDF.
  if command -v pdftoppm >/dev/null; then
    /usr/bin/python3 -c '
from PIL import Image
Image.linear_gradient("L").resize((40, 30)).save("scan.pdf")' || { echo "FAIL: cannot make scan.pdf"; exit 1; }
    pictures="$pictures scan.pdf"
  fi
fi

# What each output must show: its size line, and a data line where it matters.
expect() {
  case $1 in
    turned.jpg) echo "PicData: 30 40 8" ;;
    scan.pdf) echo "PicData: 84 63 8" ;;  # 40 x 30 points at 150 dots an inch
    clear.png | anim.gif) echo "PicData: 10 10 8" ;;
    *) echo "PicData: 40 30 8" ;;
  esac
}
failed=0
for picture in $pictures; do
  grayface "$picture" >/dev/null 2>message
  status=$?
  # The command is what follows "e.g. " in the message's last line.
  hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
  if [ "$status" != 1 ] || [ -z "$hint" ]; then
    echo "FAIL: $picture: expected a refusal with a hint, got status $status: $(cat message)"
    failed=1
    continue
  fi
  output=${picture%.*}.fs
  if ! sh -c "$hint" 2>errors; then
    echo "FAIL: $picture: '$hint' failed (status $?): $(cat errors)"
    failed=1
  elif ! grep -qx "$(expect "$picture")" "$output"; then
    echo "FAIL: $picture: '$hint' gave $(sed -n 10p "$output"), not $(expect "$picture")"
    failed=1
  elif [ "$picture" = clear.png ] && grep -q '[^f]' <(sed -n '13,$p' "$output"); then
    echo "FAIL: $picture: transparent areas are not white"
    failed=1
  elif [ "$picture" = anim.gif ] && grep -q '[^0]' <(sed -n '13,$p' "$output"); then
    echo "FAIL: $picture: not the first frame"
    failed=1
  elif [ -s errors ]; then
    echo "FAIL: $picture: '$hint' said: $(cat errors)"
    failed=1
  else
    echo "ok: $picture: $hint"
  fi
done

# A damaged picture: ImageMagick only warns of a JPEG cut short, and the
# hint must fail all the same, with no output left behind.
convert -size 200x200 plasma:fractal whole.jpg && head -c 3000 whole.jpg >cut.jpg ||
  { echo "FAIL: cannot make cut.jpg"; exit 1; }
grayface cut.jpg >/dev/null 2>message
hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
if sh -c "$hint" 2>errors; then
  echo "FAIL: cut.jpg: '$hint' succeeded on a truncated JPEG"
  failed=1
elif [ -e cut.fs ]; then
  echo "FAIL: cut.jpg: '$hint' left cut.fs behind"
  failed=1
else
  echo "ok: cut.jpg fails: $hint"
fi

# Names the kit quotes with $'...', which sh does not take, in the C locale.
for name in "tab$(printf '\t')here.png" "$(printf 'caf\351')'s 100%.png" "back\\tick$(printf '\t').png"; do
  cp gray16.png "$name"
  LC_ALL=C grayface "$name" >/dev/null 2>message
  hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
  output=${name%.*}.fs
  if ! LC_ALL=C sh -c "$hint" 2>errors || ! grep -qx "PicData: 40 30 8" "$output"; then
    echo "FAIL: '$hint' failed in sh: $(cat errors)"
    failed=1
  else
    echo "ok: in sh: $hint"
  fi
done

# The hint converts the file it names and nothing else: ImageMagick reads
# more into a name (brackets as a frame list or a size, a wildcard, a name
# without its brackets), and a file may hold another's path. Each picture
# is 40 x 30; the others about are 10 x 10, and secret.png must never be
# what a hint converts. Cases: name, what it holds.
convert -size 10x10 xc:gray secret.png && cp secret.png face.png && cp secret.png pic &&
  cp secret.png star-other.png && cp secret.png picka.png && cp secret.png pick.png ||
  { echo "FAIL: cannot make the decoys"; exit 1; }
printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="10"><image xlink:href="secret.png" width="10" height="10"/></svg>\n' >svg.txt
printf 'push graphic-context\nviewbox 0 0 10 10\nimage over 0,0 10,10 "secret.png"\npop graphic-context\n' >mvg.txt
for entry in 'face[1].png|gray16.png' 'face[1x1].png|gray16.png' 'pic[0]|gray16.png' \
  'star*.png|gray16.png' 'pick?.png|gray16.png' 'face[1].png|path' 'held.png|svg.txt' 'held.png|mvg.txt'; do
  name=${entry%%|*} holds=${entry#*|}
  case $holds in
    path) printf 'secret.png' >"$name" ;;
    *) cp "$holds" "$name" ;;
  esac
  output=${name%.*}.fs
  [ "$name" = "pic[0]" ] && output="pic[0].fs"
  rm -f "$output"
  grayface "$name" >/dev/null 2>message
  hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
  if [ -z "$hint" ]; then
    echo "FAIL: $name holding $holds: no hint: $(cat message)"
    failed=1
  elif sh -c "$hint" 2>errors; then
    if ! grep -qx "PicData: 40 30 8" "$output"; then
      echo "FAIL: $name holding $holds: '$hint' wrote $(sed -n 10p "$output"), not its own 40 x 30"
      failed=1
    else
      echo "ok: $name holding $holds converts itself: $hint"
    fi
  elif [ -e "$output" ]; then
    echo "FAIL: $name holding $holds: '$hint' failed and left $output"
    failed=1
  elif [ "$holds" = gray16.png ]; then
    echo "FAIL: $name: '$hint' failed: $(cat errors)"
    failed=1
  else
    echo "ok: $name holding $holds is refused: $hint"
  fi
  rm -f "$name" "$output"
done

# The user's own NAME.fs stays as it is: beside a damaged picture, whose
# hint fails, and beside a good one, whose hint stops before writing.
for picture in cut.jpg gray16.png; do
  stored=${picture%.*}.fs
  echo "the user's own" >"$stored"
  grayface "$picture" >/dev/null 2>message
  hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
  if sh -c "$hint" 2>errors; then
    echo "FAIL: $picture: '$hint' succeeded over an existing $stored"
    failed=1
  elif [ "$(cat "$stored" 2>/dev/null)" != "the user's own" ]; then
    echo "FAIL: $picture: '$hint' removed or changed the existing $stored"
    failed=1
  else
    echo "ok: $picture leaves the existing $stored: $(cat errors)"
  fi
  rm -f "$stored"
done

# Compressed data without an extension, in a folder whose name has a dot:
# the output is named after the last part of the path.
mkdir photos.2024 && convert -size 40x30 gradient: -depth 8 pgm:- | gzip -c >photos.2024/face
grayface photos.2024/face >/dev/null 2>message
hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
if ! sh -c "$hint" 2>errors || ! grep -qx "PicData: 40 30 8" photos.2024/face.fs; then
  echo "FAIL: photos.2024/face: '$hint' failed: $(cat errors)"
  failed=1
elif [ -e photos.fs ]; then
  echo "FAIL: photos.2024/face: '$hint' wrote photos.fs"
  failed=1
else
  echo "ok: photos.2024/face: $hint"
fi

# Plain files whose last sample no whitespace follows, which ImageMagick
# refuses as they are, and a graymap with a sample above its maxval.
printf 'P3 2 1 255\n10 20 30 200 210 220' >plain.ppm
printf 'P2 2 1 65535\n0 65535' >plain16.pgm
printf 'P5 2 1 100\n\001\145' >over.pgm
for picture in plain.ppm plain16.pgm over.pgm; do
  grayface "$picture" >/dev/null 2>message
  hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
  if [ -z "$hint" ] || ! sh -c "$hint" 2>errors || ! grep -qx "PicData: 2 1 8" "${picture%.*}.fs"; then
    echo "FAIL: $picture: '$hint' failed: $(cat message errors)"
    failed=1
  else
    echo "ok: $picture: $hint"
  fi
done

# The program run by names a shell reads more into, found on PATH or by a
# path: pasted into dash and into bash, the hint runs that program, and
# nothing of its name runs as a command.
mkdir "by$(printf '\t')path"
ln -s "$program" "by$(printf '\t')path/grayface"
ln -s "$program" 'bin/gf$(touch ran)'
ln -s "$program" "bin/gf$(printf '\t')tab"
for run_as in 'gf$(touch ran)' "gf$(printf '\t')tab" "./by$(printf '\t')path/grayface"; do
  for shell in dash bash; do
    command -v "$shell" >/dev/null || continue
    rm -f gray16.fs
    "$run_as" gray16.png >/dev/null 2>message
    hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
    if ! "$shell" -c "$hint" 2>errors || ! grep -qx "PicData: 40 30 8" gray16.fs; then
      echo "FAIL: run as '$run_as', '$hint' failed in $shell: $(cat errors)"
      failed=1
    elif [ -e ran ]; then
      echo "FAIL: run as '$run_as', '$hint' ran part of the name in $shell"
      failed=1
    else
      echo "ok: run as '$run_as', in $shell: $hint"
    fi
    # An output file named as an input: the line that says how to write it.
    rm -f other.fs
    "$run_as" gray8.pgm other.fs >/dev/null 2>message
    meant=$(sed -n 's/^The FaceSaver text goes to standard output: //p' message)
    if ! "$shell" -c "$meant" 2>errors || ! [ -s other.fs ] || [ -e ran ]; then
      echo "FAIL: run as '$run_as', '$meant' did not convert gray8.pgm in $shell: $(cat errors)"
      failed=1
    fi
  done
done

# Run by a path, as after the quick start's build, the program is not on
# PATH: the hint names it by that path, and works pasted where PATH has no
# grayface.
mkdir built && cp "$program" built/grayface
rm -f gray16.fs
PATH=${PATH#"$work/bin:"} built/grayface gray16.png >/dev/null 2>message
hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
if [[ "$hint" != *"| 'built/grayface' > 'gray16.fs' || { rm -f 'gray16.fs'; false; }; }" ]]; then
  echo "FAIL: run as built/grayface, the hint is: $hint"
  failed=1
elif ! PATH=${PATH#"$work/bin:"} sh -c "$hint" 2>errors ||
     ! grep -qx "PicData: 40 30 8" gray16.fs; then
  echo "FAIL: run as built/grayface, '$hint' failed: $(cat errors)"
  failed=1
else
  echo "ok: run as built/grayface: $hint"
fi
exit "$failed"
