#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times grayface on generated graymaps against reference commands on the
# same inputs, and prints a table of figures and the ratios the project aims at.
#
#   cat FILE       the cost of reading the input
#   xxd -p RAW     a C hex dumper doing only the hex step, on the 8-bit raster
#                  bytes of a picture of the same size
#   design_floor   bench/design_floor.cpp: the design's floor, the library's
#                  read and then two characters a sample through the stream,
#                  nothing else
#   floor FILE     bench/floor.c: the physical floor, the raster hex-encoded
#                  into one buffer and written once (8-bit rasters, bitmaps)
#
# Then the encoder's cost: instructions a sample at 8, 4 and 1 bits, counted
# by valgrind's callgrind (steady on a noisy machine), for the release build
# (clang++), a plain Release build with g++ and the static program (the Linux
# download), and instructions at start-up.
#
# Needs cmake, a C++ compiler, libbenchmark-dev, hyperfine, xxd, GNU time
# (/usr/bin/time) and valgrind. usage: bench/run.sh [RUNS]   (default 10 timed
# runs a command)
set -euo pipefail
runs=${1:-10}
source "$(dirname "$0")/common.sh"
cd "$root"
need hyperfine xxd /usr/bin/time valgrind
build_bench
grayface=$build/grayface
# The program as a distribution builds it: a plain Release build, no preset.
packager_build=$root/build-bench-packager
cmake -S "$root" -B "$packager_build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$packager_build" --target grayface -j "$(nproc)" >/dev/null
make=$build/bench/make_graymap
# The static program, as the Linux download is built (the static preset).
static_build=$root/build-bench-static
cmake -S "$root" -B "$static_build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DGRAYFACE_STATIC=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$static_build" --target grayface -j "$(nproc)" >/dev/null
static=$static_build/grayface

# name form width height maxval; the last has rows longer than a storage block
cases=(
  "raw8-1mp P5 1024 1024 255"
  "raw8-4mp P5 2048 2048 255"
  "raw8-16mp P5 4096 4096 255"
  "raw8-64mp P5 8192 8192 255"
  "bitmap-16mp P4 4096 4096 1"
  "raw1-16mp P5 4096 4096 1"
  "raw15-16mp P5 4096 4096 15"
  "raw100-16mp P5 4096 4096 100"
  "plain8-16mp P2 4096 4096 255"
  "raw8-wide-16mp P5 600000 28 255"
)
for entry in "${cases[@]}"; do
  read -r name form cols rows maxval <<<"$entry"
  [ -s "$inputs/$name" ] || "$make" "$form" "$cols" "$rows" "$maxval" >"$inputs/$name"
  raster=$inputs/raster-${cols}x$rows
  [ -s "$raster" ] || "$make" raster "$cols" "$rows" 255 >"$raster"
done

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# Start-up alone, on a one-pixel picture: subtracted where cost per megapixel is compared.
"$make" P5 1 1 255 >"$inputs/one-pixel"
t_start=$(median "$grayface $inputs/one-pixel" $((runs * 5)))

printf '%s, %s cores, %s\n\n' "$(uname -m)" "$(nproc)" \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
printf '%-15s %9s %8s %9s %9s %9s %9s %8s %8s\n' case median_ms MP/s in_MB/s out_MB/s peak_MiB "over_MiB" "x cat" "x xxd"
declare -A seconds
for entry in "${cases[@]}"; do
  read -r name form cols rows maxval <<<"$entry"
  input=$inputs/$name
  # Short runs get more of them: start-up noise weighs most there.
  t=$(median "$grayface $input" $((cols * rows < 8000000 ? runs * 5 : runs)))
  t_cat=$(median "cat $input")
  t_xxd=$(median "xxd -p $inputs/raster-${cols}x$rows")
  out_bytes=$("$grayface" "$input" | wc -c)
  in_bytes=$(wc -c <"$input")
  peak_kib=$(/usr/bin/time -f %M "$grayface" "$input" 2>&1 >/dev/null | tail -n 1)
  seconds[$name]=$t
  # over_MiB: peak memory beyond the four bytes a sample that the picture needs.
  awk -v n="$name" -v t="$t" -v tc="$t_cat" -v tx="$t_xxd" -v mp="$((cols * rows))" \
      -v ib="$in_bytes" -v ob="$out_bytes" -v kib="$peak_kib" 'BEGIN {
    printf "%-15s %9.1f %8.1f %9.1f %9.1f %9.1f %9.1f %8.1f %8.2f\n", n, t * 1000, mp / t / 1e6,
      ib / t / 1e6, ob / t / 1e6, kib / 1024, (kib * 1024 - 4 * mp) / 1048576, t / tc, t / tx }'
  [ "$name" = raw8-16mp ] && xxd16=$t_xxd && peak16=$peak_kib
done
t_packager=$(median "$packager_build/grayface $inputs/raw8-16mp" $((runs * 3)))
t_preset=$(median "$grayface $inputs/raw8-16mp" $((runs * 3)))

echo
awk -v raw="${seconds[raw8-16mp]}" -v xxd="$xxd16" -v plain="${seconds[plain8-16mp]}" \
    -v t1="${seconds[raw8-1mp]}" -v t4="${seconds[raw8-4mp]}" -v t16="${seconds[raw8-16mp]}" \
    -v t64="${seconds[raw8-64mp]}" -v t0="$t_start" \
    -v bits="${seconds[bitmap-16mp]}" -v four="${seconds[raw15-16mp]}" -v kib="$peak16" \
    -v packager="$t_packager" -v preset="$t_preset" '
function verdict(ok) { return ok ? "met" : "NOT met" }
BEGIN {
  mp = 4096 * 4096
  printf "16 MP raw / xxd -p of its raster:   %.2f (target at most 0.40: %s)\n", raw / xxd, verdict(raw / xxd <= 0.4)
  printf "16 MP plain / raw:                  %.2f (target at most 3: %s)\n", plain / raw, verdict(plain / raw <= 3)
  printf "16 MP raw, plain Release build:     %.1f ms against the preset'"'"'s %.1f ms: %.2f (target at most 1.05: %s)\n",
    packager * 1000, preset * 1000, packager / preset, verdict(packager / preset <= 1.05)
  # Cost per megapixel beyond start-up (%.1f ms); superlinear growth shows as a
  # step above 1 from one size to the next.
  c[1] = (t1 - t0) / 1; c[2] = (t4 - t0) / 4; c[3] = (t16 - t0) / 16; c[4] = (t64 - t0) / 64
  step = 0; low = c[1]; high = c[1]
  for (i = 2; i <= 4; i++) {
    if (c[i] / c[i - 1] > step) step = c[i] / c[i - 1]
    if (c[i] < low) low = c[i]; if (c[i] > high) high = c[i]
  }
  printf "ms per MP beyond %.1f ms start-up:   1 MP %.2f, 4 MP %.2f, 16 MP %.2f, 64 MP %.2f\n", t0 * 1000, c[1] * 1000, c[2] * 1000, c[3] * 1000, c[4] * 1000
  printf "  largest step to the next size:    %.2f (target at most 1.25: %s); spread %.2f\n", step, verdict(step <= 1.25), high / low
  over = kib * 1024 - 4 * mp
  printf "16 MP raw peak memory over 4 B/sample: %.1f MiB (target at most 8: %s)\n", over / 1048576, verdict(over <= 8 * 1048576)
  # Output bytes: 1 bit gives mp/8, 4 bits mp/2, 8 bits mp.
  printf "ns per output byte: 8-bit %.1f, 4-bit %.1f, 1-bit %.1f (target: 1 and 4 no slower than 8: %s)\n",
    raw / mp * 1e9, four / (mp / 2) * 1e9, bits / (mp / 8) * 1e9,
    verdict(four / (mp / 2) <= raw / mp && bits / (mp / 8) <= raw / mp)
  printf "ns per sample:      8-bit %.1f, 4-bit %.1f, 1-bit %.1f\n", raw / mp * 1e9, four / mp * 1e9, bits / mp * 1e9
}'

# Against the two floors, to /dev/null and through a pipe (where the reader
# of the text sets the pace, as it would in use), at 8, 4 and 1 bit and for a
# bitmap. The design floor writes two characters every sample, so at 4 and 1
# bit it writes two and eight times grayface's text.
design=$build/bench/design_floor
floor=$build/bench/floor
piped() { echo "bash -c '$1 | cat >/dev/null'"; }
echo
printf '%-15s %11s %11s %11s %11s\n' case "x design" "x design |" "x physical" "x phys. |"
for name in raw8-16mp raw15-16mp raw1-16mp bitmap-16mp; do
  input=$inputs/$name
  g=$(median "$grayface $input")
  g_pipe=$(median "$(piped "$grayface $input")")
  d=$(median "$design $input")
  d_pipe=$(median "$(piped "$design $input")")
  p="" p_pipe=""
  if "$floor" "$input" >/dev/null 2>&1; then
    p=$(median "$floor $input")
    p_pipe=$(median "$(piped "$floor $input")")
  fi
  awk -v n="$name" -v g="$g" -v gp="$g_pipe" -v d="$d" -v dp="$d_pipe" -v p="$p" -v pp="$p_pipe" '
  function ratio(a, b) { return b == "" ? sprintf("%11s", "-") : sprintf("%11.2f", a / b) }
  BEGIN { printf "%-15s %s %s %s %s\n", n, ratio(g, d), ratio(gp, dp), ratio(g, p), ratio(gp, pp) }'
  [ "$name" = raw8-16mp ] && design16="$g $d $g_pipe $d_pipe"
done
read -r g d gp dp <<<"$design16"
awk -v g="$g" -v d="$d" -v gp="$gp" -v dp="$dp" '
function verdict(ok) { return ok ? "met" : "NOT met" }
BEGIN {
  printf "16 MP 8-bit / design floor: %.2f to /dev/null, %.2f through a pipe (target at most 1.10: %s)\n",
    g / d, gp / dp, verdict(g / d <= 1.10 && gp / dp <= 1.10)
}'

# A thousand faces of 108 x 132, one run each, as a batch converts them.
faces=$inputs/faces
if [ ! -s "$faces/999.pgm" ]; then
  mkdir -p "$faces"
  "$make" P5 108 132 255 >"$faces/0.pgm"
  for i in $(seq 1 999); do cp "$faces/0.pgm" "$faces/$i.pgm"; done
fi
t_faces=$(median "bash -c 'for f in $faces/*.pgm; do $grayface \$f; done >/dev/null'" 3)
t_faces_static=$(median "bash -c 'for f in $faces/*.pgm; do $static \$f; done >/dev/null'" 3)
t_faces_cat=$(median "bash -c 'for f in $faces/*.pgm; do cat \$f; done >/dev/null'" 3)
awk -v faces="$t_faces" -v static="$t_faces_static" -v cat="$t_faces_cat" '
function verdict(ok) { return ok ? "met" : "NOT met" }
BEGIN {
  printf "1000 faces of 108 x 132 / cat:      %.2f (%.2f ms / %.2f ms a file; target at most 1.00: %s)\n", faces / cat, faces, cat, verdict(faces / cat <= 1.00)
  printf "  the static program / cat:         %.2f (%.2f ms a file; target at most 0.75: %s)\n", static / cat, static, verdict(static / cat <= 0.75)
}'

# The page's module (the web preset's build, in node) on the 16-megapixel
# graymap against the program: the conversion, and the same with the text
# handed out as the page's file to download.
if command -v emcc >/dev/null && command -v node >/dev/null; then
  (cd "$root" && cmake --preset web >/dev/null && cmake --build --preset web >/dev/null)
  read -r t_page t_page_file < <(NODE_PATH=/usr/share/nodejs node --no-experimental-fetch \
    "$root/bench/page_module.mjs" "$root/build-web/page/grayface.js" "$inputs/raw8-16mp" "$runs")
  awk -v page="$t_page" -v file="$t_page_file" -v native="${seconds[raw8-16mp]}" '
  function verdict(ok) { return ok ? "met" : "NOT met" }
  BEGIN {
    printf "16 MP raw, the page'"'"'s module / the program: %.2f (%.1f ms; target at most 4: %s); with the file handed out %.2f (%.1f ms)\n",
      page / native, page * 1000, verdict(page / native <= 4), file / native, file * 1000
  }'
  # The whole page in Chromium, from the file's choice to its link.
  if [ -x /usr/bin/chromium ] && [ -d "$root/web/node_modules/playwright-core" ]; then
    read -r t_choice t_command ratio < <(node "$root/bench/page_latency.mjs" \
      "$root/build-web/page" "$grayface" "$inputs/raw8-16mp" "$runs")
    awk -v page="$t_choice" -v native="$t_command" -v ratio="$ratio" '
    function verdict(ok) { return ok ? "met" : "NOT met" }
    BEGIN {
      printf "16 MP raw, the page in Chromium, choice to link / the program: %.2f (%.1f ms / %.1f ms; target at most 3: %s)\n",
        ratio, page * 1000, native * 1000, verdict(ratio <= 3)
    }'
  else
    echo "the page in Chromium: not measured (needs chromium and npm ci --prefix web)"
  fi
else
  echo "the page's module: not measured (needs emscripten and node)"
fi

# Instructions a sample (bench/check_cost.py: a megapixel's count less a
# pixel's, so start-up drops out), and instructions at start-up.
[ -s "$inputs/count8-one" ] || "$make" P5 1 1 255 >"$inputs/count8-one"
instructions() {  # instructions a run of PROGRAM FILE takes
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" "$2" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *//p'
}
echo
echo "instructions a sample, clang++ (release preset), against the ceilings the release build's tests hold it to:"
python3 "$root/bench/check_cost.py" --compiler Clang "$(clang++ -dumpversion)" "$grayface" ||
  echo "  (see the FAIL or the reason above)"
echo "instructions a sample, g++ (plain Release):"
python3 "$root/bench/check_cost.py" --print "$packager_build/grayface"
inlined=yes
nm -C "$grayface" | grep -q ' [Tt] pack_sample' && inlined=no
echo "  pack_sample inlined in the release build: $inlined"
echo "instructions a sample, the static program (clang++):"
python3 "$root/bench/check_cost.py" --print "$static"
echo "instructions at start-up (a 1 x 1 picture): clang++ $(instructions "$grayface" "$inputs/count8-one"), g++ $(instructions "$packager_build/grayface" "$inputs/count8-one") (target at most 200000)"
[ -s "$inputs/count8-four" ] || "$make" P5 4 4 255 >"$inputs/count8-four"
static_start=$(instructions "$static" "$inputs/count8-four")
echo "instructions at start-up (a 4 x 4 picture): release $(instructions "$grayface" "$inputs/count8-four"), static $static_start (static target at most 80000: $([ "${static_start//,/}" -le 80000 ] && echo met || echo NOT met))"
rm -f "$build/t.json"
