#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program that leaks, built with LeakSanitizer: its report reaches
# standard error, made after the exit handlers, whatever they closed.
#
# usage: sanitizer_report.sh PROGRAM...
set -uo pipefail
report=$("$@" 2>&1 >/dev/null)
if ! grep -q 'LeakSanitizer: detected memory leaks' <<<"$report"; then
  printf 'FAIL: no leak report on standard error; it held:\n%s\n' "$report"
  exit 1
fi
echo "ok: the leak report reached standard error"
