#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# grayface-batch on a messy archive, as a user has one: graymaps of every
# form and photographs mixed in nested folders, the user's own .fs files,
# two inputs of one output, damaged files, awkward names, a planted link to
# a file outside. Run with -j 1 and -j 8, each output must be the whole
# conversion of one input, byte for byte what grayface or the hint's own
# command (taken from grayface's refusal) writes; no file the user had may
# change; every file must be accounted for in the report. Then, with a
# stand-in grayface that writes half an output and waits, an interrupted run
# must leave no partial output and no temporary file.
#
# usage: batch_archive.sh GRAYFACE-BATCH GRAYFACE DATA
set -u
. "$(dirname "$0")/skipping.sh"
batch=$(realpath "$1") grayface=$(realpath "$2") data=$(realpath "$3")
command -v convert >/dev/null || skip "ImageMagick's convert is missing (package imagemagick)"
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The archive, into folder $1: each input with what must become of it.
# Table lines: outcome, then the path under the archive.
make_archive() (
  cd "$1" || exit 1
  mkdir -p outside archive/2019/summer archive/2020 'archive/with space' || exit 1
  echo 'export SECRET=1' > outside/.bashrc
  a=archive
  cp "$data/comments.pgm" $a/plain.pgm
  cp "$data/bitmap-raw.pbm" $a/2019/bitmap.pbm
  cp "$data/gray.pam" $a/2019/summer/gray.pam
  cp "$data/maxval100.pgm" "$a/with space/two words.pgm"
  cp "$data/maxval5.pgm" "$a/it's \"quoted\".pgm"
  cp "$data/maxval15.pgm" "$a/-dash.pgm"
  cp "$data/maxval2.pgm" "$a/new"$'\n'"line.pgm"
  cp "$data/maxval3-5x1.pgm" "$a/esc"$'\e[31m'"red.pgm"
  cp "$data/maxval1-3x2.pgm" "$a/bad"$'\xff'"utf8.pgm"
  cp "$data/maxval300.pgm" $a/2020/deep.pgm
  convert -size 40x30 gradient: $a/2019/beach.jpg
  convert -size 40x30 gradient: -depth 16 $a/2019/summer/gray16.png
  convert -size 10x10 'xc:rgba(255,0,0,0)' $a/2020/clear.png
  convert -size 10x10 xc:black xc:white $a/2020/anim.gif
  convert -size 20x10 gradient:red-blue "$a/with space/my photo.tif"
  # Names ImageMagick reads more into: snap[0] as frame 0 of snap.
  convert -size 10x10 gradient: png:$a/2020/snap
  convert -size 30x10 gradient: png:$a/2020/snap.new && mv $a/2020/snap.new "$a/2020/snap[0]"
  # A plain pixmap whose last sample no whitespace follows.
  printf 'P3\n2 1\n255\n255 0 0 0 0 255' > $a/2020/plain.ppm
  # Same stem: the JPEG comes first in byte order.
  convert -size 12x12 gradient: $a/face.jpg
  cp "$data/maxval5.pgm" $a/face.pgm
  # The user's own FaceSaver files, beside pictures and alone.
  cp "$data/gray.fs" $a/2020/bob.fs
  convert -size 8x8 gradient: $a/2020/bob.jpg
  cp "$data/maxval5.fs" $a/jane.fs
  cp "$data/truncated.pgm" $a/jane.pgm
  cp "$data/maxval15.fs" $a/old.fs
  # Damaged.
  cp "$data/truncated.pgm" $a/broken.pgm
  head -c 200 $a/2019/beach.jpg > $a/2019/cut.jpg
  # Not pictures, hidden, empty.
  echo 'shopping list' > $a/notes.txt
  : > $a/empty.pgm
  cp "$data/maxval5.pgm" $a/.hidden.pgm
  # A planted link where an output goes.
  cp "$data/maxval5.pgm" $a/y.pgm
  ln -s ../outside/.bashrc $a/y.fs
) || exit 2

# What must become of each file: converted, failed or skipped.
outcomes() {
  cat <<'EOF'
converted plain.pgm
converted 2019/bitmap.pbm
converted 2019/summer/gray.pam
converted with space/two words.pgm
converted it's "quoted".pgm
converted -dash.pgm
converted esc-red.pgm
converted bad-utf8.pgm
converted new-line.pgm
converted 2020/deep.pgm
converted 2019/beach.jpg
converted 2019/summer/gray16.png
converted 2020/clear.png
converted 2020/anim.gif
converted with space/my photo.tif
converted 2020/snap
converted 2020/snap[0]
converted 2020/plain.ppm
converted face.jpg
skipped face.pgm
skipped 2020/bob.fs
skipped 2020/bob.jpg
skipped jane.fs
skipped jane.pgm
skipped old.fs
failed broken.pgm
failed 2019/cut.jpg
skipped notes.txt
skipped empty.pgm
skipped .hidden.pgm
skipped y.pgm
skipped y.fs
EOF
}
# The table's names with their awkward bytes.
real_name() {
  case $1 in
    esc-red.pgm) printf 'esc\033[31mred.pgm' ;;
    bad-utf8.pgm) printf 'bad\377utf8.pgm' ;;
    new-line.pgm) printf 'new\nline.pgm' ;;
    *) printf '%s' "$1" ;;
  esac
}
count() { outcomes | grep -c "^$1 "; }

# Every file's checksum, links by their target, one NUL-ended record each.
sums() (
  cd "$1" && find . \( -type f -o -type l \) -print0 | sort -z |
    while IFS= read -r -d '' f; do
      if [ -L "$f" ]; then printf '%s -> %s\0' "$f" "$(readlink "$f")"; else printf '%s %s\0' "$f" "$(sha256sum < "$f")"; fi
    done
)

# The hint's own command for a picture grayface refuses, run by sh in a
# folder of its own on a copy of the picture under a plain name.
hint_output() {
  local picture=$1 ext=${1##*/} dir
  case $ext in *.*) ext=.${ext##*.} ;; *) ext= ;; esac
  dir=$(mktemp -d "$work/hint.XXXX")
  cp "$picture" "$dir/p$ext"
  local hint
  hint=$(cd "$dir" && "$grayface" "p$ext" 2>&1 >/dev/null | sed -n 's/.*e\.g\. //p')
  [ -n "$hint" ] || { echo "no hint for $picture" >&2; return 1; }
  (cd "$dir" && sh -c "$hint") && cat "$dir/p.fs"
}

mkdir "$work/made" && make_archive "$work/made"
before=$(sums "$work/made" | tr '\0' '\n')
for jobs in 1 8; do
  run=$work/run-$jobs
  cp -a "$work/made" "$run"
  (cd "$run" && "$batch" -j $jobs archive > stdout 2> stderr)
  status=$?
  [ $status -eq 1 ] || fail "-j $jobs: status $status, not 1 (some failed)"
  [ -s "$run/stdout" ] && fail "-j $jobs: wrote to standard output"
  # Every file the user had is as it was, the link outside too.
  after=$(sums "$run" | grep -zavE '^\./(stdout|stderr) ' | tr '\0' '\n')
  missing=$(comm -23 <(echo "$before" | sort) <(echo "$after" | sort))
  [ -z "$missing" ] || fail "-j $jobs: user files changed: $missing"
  # Every new file is the output of a picture that is converted.
  new=$(comm -13 <(echo "$before" | sort) <(echo "$after" | sort) | sed 's/ [^ ]*  -$//')
  expected_new=$(outcomes | sed -n 's/^converted //p' | while IFS= read -r f; do
    name=$(real_name "$f")
    printf './archive/%s\n' "${name%.*}.fs"
  done | sort)
  [ "$(echo "$new" | sort)" = "$expected_new" ] ||
    fail "-j $jobs: new files are not the outputs: $(diff <(echo "$new" | sort) <(echo "$expected_new"))"
  while read -r outcome f; do
    name=$(real_name "$f")
    input=$run/archive/$name output=$run/archive/${name%.*}.fs
    if [ "$outcome" != converted ]; then
      continue
    elif head -c 2 "$input" | grep -q '^P[1-7]' && [ "$f" != 2020/deep.pgm ] && [ "$f" != 2020/plain.ppm ]; then
      cmp -s "$output" <("$grayface" -- "$input") || fail "-j $jobs: $f: not grayface's output"
    else
      cmp -s "$output" <(hint_output "$input") || fail "-j $jobs: $f: not the hint's output"
    fi
  done < <(outcomes)
  # Every file is accounted for: one line each for those not converted,
  # one line (quoted, escaped) a name, and the counts.
  lines=$(grep -acE "^grayface-batch: '.*': (skipped|not converted): " "$run/stderr")
  not_converted=$(($(count skipped) + $(count failed)))
  [ "$lines" -eq $not_converted ] || fail "-j $jobs: $lines report lines, not $not_converted"
  summary="grayface-batch: $(count converted) converted (0 replacing an output), $(count failed) failed, $(count skipped) skipped (4 of them pictures whose output was in the way)"
  grep -aqxF "$summary" "$run/stderr" || fail "-j $jobs: no summary '$summary' in: $(tail -1 "$run/stderr")"
  grep -aq $'\r' "$run/stderr" && fail "-j $jobs: a progress line where standard error is no terminal"
  grep -aq $'\e' "$run/stderr" && fail "-j $jobs: a raw escape sequence in the report"
  grep -aq '^line' "$run/stderr" && fail "-j $jobs: a raw line end in the report"
  grep -qF "'archive/y.pgm': skipped: its output 'archive/y.fs' is a symbolic link" "$run/stderr" ||
    fail "-j $jobs: the planted link is not reported"
  grep -qF "'archive/broken.pgm': not converted: grayface: 'archive/broken.pgm': " "$run/stderr" ||
    fail "-j $jobs: a damaged graymap's refusal is not grayface's"
done
cmp -s <(cd "$work/run-1" && sums archive) <(cd "$work/run-8" && sums archive) ||
  fail "-j 1 and -j 8 wrote different outputs"

# -o: the same outputs in a tree of their own; the archive as it was.
out=$work/out
cp -a "$work/made" "$out"
(cd "$out" && "$batch" -o faces archive 2> stderr)
[ "$(sums "$out" | grep -zavE '^\./(stderr|faces/)' | tr '\0' '\n')" = "$before" ] ||
  fail "-o: the archive changed"
while read -r outcome f; do
  [ "$outcome" = converted ] || continue
  name=$(real_name "$f")
  cmp -s "$out/faces/${name%.*}.fs" "$work/run-1/archive/${name%.*}.fs" || fail "-o: $f's output differs"
done < <(outcomes)
cmp -s "$out/faces/2020/bob.fs" <(hint_output "$out/archive/2020/bob.jpg") ||
  fail "-o: bob.jpg, whose output is not in the way there, is not converted"

# --force replaces the user's file, and says so; never the link.
force=$work/force
cp -a "$work/made" "$force"
(cd "$force" && "$batch" --force archive/2020 archive/y.pgm 2> stderr)
cmp -s "$force/archive/2020/bob.fs" <(hint_output "$force/archive/2020/bob.jpg") ||
  fail "--force: bob.fs is not bob.jpg's output"
grep -qF "'archive/2020/bob.jpg': converted, replacing 'archive/2020/bob.fs' (--force)" "$force/stderr" ||
  fail "--force: the replacement is not reported"
[ "$(cat "$force/outside/.bashrc")" = 'export SECRET=1' ] && [ -L "$force/archive/y.fs" ] ||
  fail "--force: wrote through or replaced the planted link"

# A dry run writes nothing and lists every file.
dry=$work/dry
cp -a "$work/made" "$dry"
(cd "$dry" && "$batch" -n archive > list 2> stderr)
[ $? -eq 1 ] || fail "dry run: status not 1 (outputs in the way)"
[ "$(sums "$dry" | grep -zavE '^\./(list|stderr) ' | tr '\0' '\n')" = "$before" ] || fail "dry run: wrote a file"
[ "$(wc -l < "$dry/list")" -eq "$(outcomes | wc -l)" ] || fail "dry run: not one line a file"
grep -qxF "skip 'archive/.hidden.pgm': a hidden file (--hidden takes it)" "$dry/list" ||
  fail "dry run: the hidden file is not listed as skipped"
(cd "$dry" && "$batch" -n --hidden archive > hidden-list 2> /dev/null)
grep -qxF "convert 'archive/.hidden.pgm' -> 'archive/.hidden.fs'" "$dry/hidden-list" ||
  fail "--hidden: the hidden file is not taken"

# On a terminal, one line of progress, rewritten in place, and gone at the end.
if command -v script >/dev/null; then
  tty=$work/tty
  mkdir -p "$tty/faces"
  for n in 1 2 3; do cp "$data/maxval5.pgm" "$tty/faces/$n.pgm"; done
  (cd "$tty" && script -qec "$(printf '%q' "$batch") -j 1 faces" /dev/null > screen)
  grep -aq $'\r[0-3] of 3 done, 0 failed, ' "$tty/screen" || fail "no progress line on a terminal"
  grep -aqF "grayface-batch: 3 converted" "$tty/screen" || fail "no summary on a terminal"
fi

# Interrupted: 1.pgm converts, 2.pgm fails after half an output, 3.pgm
# writes half and waits; SIGINT or SIGTERM once it waits. 4.pgm is never
# started.
stop=$work/stop
mkdir -p "$stop/bin"
cp "$batch" "$stop/bin/grayface-batch"
mkfifo "$stop/never"
cat > "$stop/bin/grayface" <<EOF
#!/usr/bin/env bash
last=\${@: -1}
case "\$last" in
  */late.pgm) echo mine > "\${last%.pgm}.fs"; exec "$grayface" "\$@" ;;
  */2.pgm) printf 'FirstName:\n'; exit 1 ;;
  */3.pgm) printf 'FirstName:\n'; : > "\${last%/*}.waiting"; read -r < "$stop/never" ;;
  *) exec "$grayface" "\$@" ;;
esac
EOF
chmod +x "$stop/bin/grayface"
for signal in INT:130:Interrupt TERM:143:Terminated; do
  IFS=: read -r name code text <<<"$signal"
  faces=$stop/faces-$name
  mkdir "$faces"
  for n in 1 2 3 4; do cp "$data/maxval5.pgm" "$faces/$n.pgm"; done
  cp "$data/gray.fs" "$faces/mine.fs"
  (cd "$stop" && exec bin/grayface-batch -j 1 "faces-$name" 2> "stderr-$name") &
  pid=$!
  while [ ! -e "$faces.waiting" ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
  kill -"$name" $pid
  wait $pid
  status=$?
  [ $status -eq "$code" ] || fail "SIG$name: status $status, not $code"
  cmp -s "$faces/1.fs" "$data/maxval5.fs" || fail "SIG$name: the finished output is not whole"
  cmp -s "$faces/mine.fs" "$data/gray.fs" || fail "SIG$name: the user's file changed"
  left=$(cd "$faces" && find . -type f ! -name '?.pgm' ! -name 1.fs ! -name mine.fs)
  [ -z "$left" ] || fail "SIG$name: left behind: $left"
  grep -qF "grayface-batch: 1 converted (0 replacing an output), 1 failed, 1 skipped (0 of them pictures whose output was in the way), 2 left undone: $text" "$stop/stderr-$name" ||
    fail "SIG$name: the summary is wrong: $(cat "$stop/stderr-$name")"
done

# Killed outright, the batch cannot remove its temporary file; a later run
# knows it by its name and leaves it, even where hidden files are taken.
faces=$stop/faces-KILL
mkdir "$faces"
for n in 1 2 3 4; do cp "$data/maxval5.pgm" "$faces/$n.pgm"; done
(cd "$stop" && exec bin/grayface-batch -j 1 faces-KILL 2> stderr-KILL) &
pid=$!
while [ ! -e "$faces.waiting" ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
kill -KILL $pid
wait $pid
# The stand-in, left waiting, ends (opened both ways, the FIFO never blocks).
printf '\n' 1<>"$stop/never"
left=$(cd "$faces" && find . -type f ! -name '?.pgm' ! -name 1.fs)
[ "$(printf '%s\n' "$left" | wc -l)" -eq 1 ] && [ -n "$left" ] ||
  fail "SIGKILL: not one temporary file left: $left"
(cd "$stop" && bin/grayface-batch -n --hidden faces-KILL > dry-KILL 2>&1)
grep -qxF "skip 'faces-KILL/${left#./}': a temporary file of grayface-batch's, left by a run that was ended" \
  "$stop/dry-KILL" || fail "SIGKILL: the temporary file left is not named as such: $(cat "$stop/dry-KILL")"

# An output that appears while its picture is converted is left alone.
mkdir "$stop/late"
cp "$data/maxval5.pgm" "$stop/late/late.pgm"
(cd "$stop" && bin/grayface-batch late 2> late.err)
status=$?
[ $status -eq 1 ] || fail "appeared meanwhile: status $status, not 1"
[ "$(cat "$stop/late/late.fs")" = mine ] || fail "appeared meanwhile: the new file was replaced"
grep -qF "'late/late.pgm': not converted: a file of the output's name appeared meanwhile: left alone" "$stop/late.err" ||
  fail "appeared meanwhile: not reported: $(cat "$stop/late.err")"
[ "$(ls -A "$stop/late")" = "$(printf 'late.fs\nlate.pgm')" ] || fail "appeared meanwhile: left $(ls -A "$stop/late")"

exit $failed
