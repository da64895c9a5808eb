#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# release.sh refuses a tree whose NEWS.md's newest entry is no released
# version equal to the project's (an "Unreleased" entry, another version),
# saying why, before it builds anything.
#
# usage: release_refuses.sh SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/skipping.sh"
source=$1
command -v git >/dev/null || skip "git is missing"
git -C "$source" rev-parse HEAD >/dev/null 2>&1 || skip "the source is not a git work tree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for heading in "## Unreleased" "## 0.9.0 (2026-01-01)"; do
  rm -rf "$work/tree"
  git clone -q "$source" "$work/tree" || exit 1
  sed -i "0,/^## /s/^## .*/$heading/" "$work/tree/NEWS.md"
  git -C "$work/tree" -c user.name=t -c user.email=t@example.org commit -q --allow-empty -am \
    "news: $heading"
  DEBFULLNAME=t DEBEMAIL=t@example.org timeout 60 bash "$work/tree/packaging/release.sh" \
    "$work/out" >"$work/stdout" 2>"$work/stderr"
  status=$?
  if [ "$status" = 0 ] || ! grep -qF "NEWS.md's newest entry is '$heading'" "$work/stderr"; then
    echo "FAIL: with '$heading' on top, release.sh exited $status: $(cat "$work/stderr")"
    failed=1
  elif [ -n "$(ls -A "$work/out" 2>/dev/null)" ]; then
    echo "FAIL: with '$heading' on top, release.sh made: $(ls "$work/out")"
    failed=1
  else
    echo "ok: refused with '$heading' on top"
  fi
done
exit "$failed"
