#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every hint the program gives for a picture it refuses must work as given:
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
  convert -size 40x30 gradient: -depth 16 gray16.pgm &&
  convert -size 10x10 'xc:rgba(255,0,0,0)' clear.png &&
  convert -size 10x10 xc:black xc:white anim.gif || { echo "FAIL: cannot make the pictures"; exit 1; }
pictures="gray16.png color16.tif gray16.pgm clear.png anim.gif"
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

# Run by a path, as after the quick start's build, the program is not on
# PATH: the hint names it by that path, and works pasted where PATH has no
# grayface.
mkdir built && cp "$program" built/grayface
rm -f gray16.fs
PATH=${PATH#"$work/bin:"} built/grayface gray16.png >/dev/null 2>message
hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
if [[ "$hint" != *"| 'built/grayface' > 'gray16.fs' || { rm -f 'gray16.fs'; false; }" ]]; then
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
