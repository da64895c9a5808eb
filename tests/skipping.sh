# SPDX-License-Identifier: MIT
# Sourced by test scripts: skip REASON says why the test cannot run here,
# leaves the reason where ctest's report finds it, and exits with status 77.
skip() {
  echo "skipped: $1"
  if [ -n "${GRAYFACE_SKIP_NOTE:-}" ]; then
    mkdir -p "$(dirname "$GRAYFACE_SKIP_NOTE")" && echo "$1" >"$GRAYFACE_SKIP_NOTE"
  fi
  exit 77
}
