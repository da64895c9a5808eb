#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws docs/performance.svg: milliseconds a megapixel against picture size,
# for grayface (release build), ImageMagick with xxd (convert IMAGE -flip
# gray:- | xxd -p, which gives the same digits, 30 bytes a line, without the
# header) and a numpy script (bench/numpy_facesaver.py), each the median of
# hyperfine's runs on raw 8-bit graymaps of 0.25 to 16 megapixels.
#
# Needs what bench/run.sh needs, and ImageMagick, python3-numpy and gnuplot.
# usage: bench/plot.sh [RUNS]   (default 10)
set -euo pipefail
runs=${1:-10}
source "$(dirname "$0")/common.sh"
cd "$root"
need hyperfine convert xxd gnuplot
# The first python3 with numpy: the one on PATH, or Debian's.
python=""
for candidate in "$(command -v python3)" /usr/bin/python3; do
  if "$candidate" -c 'import numpy' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "bench/plot.sh: python3-numpy is needed" >&2; exit 1; }
build_bench
data=$build/plot.dat
echo "# megapixels grayface imagemagick+xxd numpy (ms a megapixel)" >"$data"
for side in 512 1024 2048 4096; do
  input=$inputs/plot-$side
  [ -s "$input" ] || "$build/bench/make_graymap" P5 "$side" "$side" 255 >"$input"
  mp=$(awk -v s="$side" 'BEGIN { print s * s / 1e6 }')
  g=$(median "$build/grayface $input")
  m=$(median "bash -c 'convert $input -flip gray:- | xxd -p'")
  n=$(median "$python $root/bench/numpy_facesaver.py $input")
  awk -v mp="$mp" -v g="$g" -v m="$m" -v n="$n" \
    'BEGIN { printf "%g %.3f %.3f %.3f\n", mp, g * 1000 / mp, m * 1000 / mp, n * 1000 / mp }' >>"$data"
done
cat "$data"
gnuplot <<GNUPLOT
set terminal svg size 640,400 dynamic font "sans,12"
set output "$root/docs/performance.svg"
set title "Time a megapixel, raw 8-bit graymap to FaceSaver text (lower is better)"
set xlabel "picture size (megapixels)"
set ylabel "milliseconds a megapixel"
set logscale x 2
set logscale y 10
set key top right
set grid
plot "$data" using 1:2 with linespoints lw 2 title "grayface", \\
     "$data" using 1:3 with linespoints lw 2 title "ImageMagick convert | xxd -p", \\
     "$data" using 1:4 with linespoints lw 2 title "numpy script"
GNUPLOT
rm -f "$build/t.json"
echo "wrote docs/performance.svg"
