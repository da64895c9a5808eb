#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the shared library exports: only lumaro_* names, each under
# LUMARO_2.0.
#
# usage: check_exports.sh READER.so
set -euo pipefail
reader=$1
failed=0
exports() { nm -D --defined-only "$1" | awk '$2 ~ /[TDBRW]/ { print $3 }' | grep -v '^LUMARO_'; }
while read -r symbol; do
  [[ "$symbol" =~ ^lumaro_[a-z_]+@@LUMARO_2\.0$ ]] ||
    { echo "FAIL: the reader exports $symbol"; failed=1; }
done < <(exports "$reader")
[ "$(exports "$reader" | wc -l)" -ge 9 ] || { echo "FAIL: the reader exports too little"; failed=1; }
exit "$failed"
