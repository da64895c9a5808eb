#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets and runs them side by side for SECONDS, then prints
# executions and findings. A run stops early at its first finding. Exits 1
# when anything was found; a finding is kept under build-fuzz/findings/TARGET/
# and reruns with build-fuzz/fuzz/TARGET_replay FILE.
#
# usage: fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader_fuzzer api_fuzzer conversion_fuzzer)

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

# The targets run side by side, one a core.
fuzz_one() {
  local target=$1
  local corpus=$build/corpus/$target findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  # Seeds: the fixtures, every input that ever broke the program, and every
  # input that ever slowed a fuzzer past its time-out (fuzz/corpus/).
  cp -n tests/data/*.p?m tests/data/hostile/*.p?m fuzz/corpus/* "$corpus"/ 2>/dev/null || true
  "$build/fuzz/$target" "$corpus" \
    -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=5 -max_len=65536 \
    -dict=fuzz/pnm.dict -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$build/$target.log" 2>&1 || true
}
started=$(date +%s)
for target in "${targets[@]}"; do fuzz_one "$target" & done
wait
elapsed=$(($(date +%s) - started))

status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  log=$build/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(find "$findings" -type f | wc -l)
  printf '%s: %s executions in %s s, corpus %s inputs, %s findings\n' \
    "$target" "${runs:-?}" "$elapsed" "$(find "$corpus" -type f | wc -l)" "$found"
  if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
    status=1
    find "$findings" -type f | sed 's/^/  finding: /'
    tail -n 30 "$log" | sed 's/^/  | /'
  fi
done
exit "$status"
