#!/usr/bin/env bash
# Every hint the program gives for a picture it refuses must work as given:
# for a 16-bit gray PNG, a 16-bit color TIFF and a 16-bit PGM, the command
# is taken from the program's own message, run on the picture, and its
# output converted with status 0. Needs ImageMagick's convert; skipped
# (status 77) without it.
#
# usage: hints_work.sh PROGRAM
set -u
program=$1
command -v convert >/dev/null || { echo "ImageMagick's convert is missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

convert -size 40x30 gradient: -depth 16 gray16.png &&
  convert -size 40x30 gradient:red-blue -depth 16 color16.tif &&
  convert -size 40x30 gradient: -depth 16 gray16.pgm || { echo "FAIL: cannot make the pictures"; exit 1; }

failed=0
for picture in gray16.png color16.tif gray16.pgm; do
  "$program" "$picture" >/dev/null 2>message
  status=$?
  # The command is what follows "e.g. " in the message's last line.
  hint=$(tail -n 1 message | sed -n 's/.*e\.g\. //p')
  if [ "$status" != 1 ] || [ -z "$hint" ]; then
    echo "FAIL: $picture: expected a refusal with a hint, got status $status: $(cat message)"
    failed=1
    continue
  fi
  # IMAGE stands for the picture; the command writes the graymap to its
  # standard output (pgm:-), which the program reads.
  made=${hint//IMAGE/$picture}
  if ! bash -c "set -o pipefail; $made | \"\$0\" >face.fs" "$program" 2>errors; then
    echo "FAIL: $picture: '$made | grayface' failed: $(cat errors)"
    failed=1
  elif ! grep -qx 'PicData: 40 30 8' face.fs; then
    echo "FAIL: $picture: '$made | grayface' did not give an 8-bit face: $(sed -n 10p face.fs)"
    failed=1
  else
    echo "ok: $picture: $made"
  fi
done
exit "$failed"
