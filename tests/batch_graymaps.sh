#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# grayface-batch on a tree of graymaps alone, which needs no ImageMagick: so
# it runs wherever the program does, under Wine too. Nested folders, the
# user's own .fs files, two inputs of one output, a damaged graymap, names
# with a space, a quote and a leading dash; at -j 1 and -j 8 each output must
# be the fixture's expected conversion, no file the user had may change,
# and every file must be in the report. Then pictures for ImageMagick,
# through STANDIN in its place, which shows what each step was given.
#
# usage: batch_graymaps.sh DATA STANDIN PROGRAM... (the program, under its
# emulator)
set -u
data=$(realpath "$1") standin=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

mkdir -p "$work/made/faces/a/b" "$work/made/faces/with space"
(
  cd "$work/made/faces" || exit 1
  cp "$data/maxval5.pgm" top.pgm
  cp "$data/bitmap-raw.pbm" a/bitmap.pbm
  cp "$data/gray.pam" a/b/gray.pam
  cp "$data/maxval100.pgm" "with space/it's.pgm"
  cp "$data/maxval15.pgm" ./-dash.pgm
  cp "$data/maxval2.pgm" pair.pbm
  cp "$data/maxval3-5x1.pgm" pair.pgm
  cp "$data/gray.fs" a/mine.fs
  cp "$data/maxval5.pgm" a/mine.pgm
  cp "$data/truncated.pgm" a/broken.pgm
  echo 'not a picture' > notes.txt
) || exit 2
# Input, and the fixture its output must equal ("-": no output of its own).
expected() {
  cat <<'EOF'
top.pgm|maxval5.fs
a/bitmap.pbm|bitmap-raw.fs
a/b/gray.pam|gray.fs
with space/it's.pgm|maxval100.fs
-dash.pgm|maxval15.fs
pair.pbm|maxval2.fs
EOF
}
listing() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(listing "$work/made")

for jobs in 1 8; do
  run=$work/run-$jobs
  cp -a "$work/made" "$run"
  (cd "$run" && "$@" -j $jobs faces > stdout 2> stderr)
  status=$?
  tr -d '\r' < "$run/stderr" > "$run/report"
  [ $status -eq 1 ] || fail "-j $jobs: status $status, not 1"
  while IFS='|' read -r input fixture; do
    cmp -s "$run/faces/${input%.*}.fs" "$data/$fixture" || fail "-j $jobs: $input: not $fixture"
  done < <(expected)
  after=$(listing "$run" | grep -vE ' \./(stdout|stderr|report)$')
  changed=$(comm -23 <(echo "$before" | sort) <(echo "$after" | sort))
  [ -z "$changed" ] || fail "-j $jobs: user files changed: $changed"
  made=$(comm -13 <(echo "$before" | sort) <(echo "$after" | sort) | sed 's/^[0-9a-f]*  //' | sort)
  [ "$made" = "$(expected | sed 's/\.[^.]*|.*$/.fs/; s|^|./faces/|' | sort)" ] ||
    fail "-j $jobs: made other files: $made"
  for line in \
    "grayface-batch: 'faces/a/broken.pgm': not converted: grayface: 'faces/a/broken.pgm': premature end of file" \
    "grayface-batch: 'faces/a/mine.fs': skipped: a FaceSaver file" \
    "grayface-batch: 'faces/a/mine.pgm': skipped: its output 'faces/a/mine.fs' exists: left alone (--force replaces it)" \
    "grayface-batch: 'faces/notes.txt': skipped: not a picture" \
    "grayface-batch: 'faces/pair.pgm': skipped: its output 'faces/pair.fs' is that of 'faces/pair.pbm', which comes first in byte order" \
    "grayface-batch: 6 converted (0 replacing an output), 1 failed, 4 skipped (2 of them pictures whose output was in the way)"; do
    grep -qF "$line" "$run/report" || fail "-j $jobs: no line '$line' in: $(cat "$run/report")"
  done
  [ "$(grep -c '^grayface-batch: ' "$run/report")" -eq 6 ] || fail "-j $jobs: not six report lines"
done

# A dry run into a folder not made yet lists the outputs there, and makes
# nothing.
(cd "$work/made" && "$@" -n -o new faces/a > "$work/dry-run" 2> /dev/null)
tr -d '\r' < "$work/dry-run" | grep -qxF "convert 'faces/a/mine.pgm' -> 'new/mine.fs'" ||
  fail "-n -o: not listed under the output folder: $(cat "$work/dry-run")"
[ ! -e "$work/made/new" ] || fail "-n -o: the output folder was made"

# -f replaces the user's file, says so, and nothing else changes.
force=$work/force
cp -a "$work/made" "$force"
(cd "$force" && "$@" -f faces/a > /dev/null 2> stderr)
cmp -s "$force/faces/a/mine.fs" "$data/maxval5.fs" || fail "-f: mine.fs is not mine.pgm's output"
tr -d '\r' < "$force/stderr" | grep -qF "grayface-batch: 'faces/a/mine.pgm': converted, replacing 'faces/a/mine.fs' (--force)" ||
  fail "-f: the replacement is not reported"

# The ImageMagick route's steps read the picture's bytes on standard input,
# each from the first byte; a plain pixmap whose last sample no whitespace
# follows gets a line end after them. The stand-in writes what it read as a
# graymap's samples: so each output must be the batch's conversion of such
# a graymap of the picture's bytes. On Windows magick is found in the
# current folder, elsewhere identify and convert on PATH.
route=$work/route
mkdir -p "$route/pictures" "$route/expected" "$route/bin"
case $standin in
  *.exe) cp "$standin" "$route/magick.exe" ;;
  *) cp "$standin" "$route/bin/identify" && cp "$standin" "$route/bin/convert" ;;
esac
printf 'P3\n1 1\n255\n1 2 3' > "$route/pictures/plain.ppm"
printf 'P3\n1 1\n255\n1 2 3\n' > "$route/pictures/ended.ppm"
printf 'P6\n1 1\n255\nabc' > "$route/pictures/snap[0].ppm"
for name in plain ended 'snap[0]'; do
  picture=$route/pictures/$name.ppm
  if [ "$name" = plain ]; then given=$(cat "$picture"; printf '\n.'); else given=$(cat "$picture"; printf .); fi
  given=${given%.}
  { printf 'P5\n%d 1\n255\n' "${#given}"; printf '%s' "$given"; } > "$route/expected/$name.pgm"
done
(cd "$route" && PATH=$route/bin:$PATH "$@" pictures expected > /dev/null 2> stderr)
status=$?
[ $status -eq 0 ] || fail "route: status $status: $(cat "$route/stderr")"
for name in plain ended 'snap[0]'; do
  cmp -s "$route/pictures/$name.fs" "$route/expected/$name.fs" ||
    fail "route: $name.ppm: not the conversion of the bytes it holds"
done

exit $failed
