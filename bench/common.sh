# SPDX-License-Identifier: MIT
# Shared by bench/run.sh and bench/plot.sh (sourced, with $runs set): checks
# the tools each needs, builds the bench preset, and gives median().
#
# usage in a script: need TOOL...; then root, build and inputs are set.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
inputs=$build/inputs

need() {  # TOOL...: each must be on PATH
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "$(basename "$0"): $tool is needed (Debian: apt-get install hyperfine xxd time valgrind libbenchmark-dev imagemagick python3-numpy gnuplot)" >&2
      exit 1
    }
  done
}

build_bench() {
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "$(nproc)" >/dev/null
  mkdir -p "$inputs"
}

median() {  # median seconds of a command over RUNS runs (default $runs), from hyperfine's JSON
  hyperfine -N --warmup 2 --runs "${2:-$runs}" --output=null --export-json "$build/t.json" "$1" >/dev/null 2>&1
  sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$build/t.json" | head -n 1
}
