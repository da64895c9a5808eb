#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy (.clang-tidy's checks) over every source file of a build's
# compile_commands.json that belongs to the project, two at a time.
#
# usage: tests/run_clang_tidy.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tests/run_clang_tidy.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(src|lumaro|batch|packaging|tests|bench|fuzz)/" | sort -u |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
