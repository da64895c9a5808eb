#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Around the Windows build's tests under Wine: "start" makes the prefix (once,
# quietly) and keeps one wineserver running for all the cases, so none of them
# races a server that is shutting down; "stop" ends it.
#
# usage: wine_server.sh start|stop   (with WINEPREFIX set)
set -eu
case "${1:-}" in
  start)
    wineboot --init
    # The server that booted the prefix goes once it is idle. Its successor
    # stays until "stop", or a minute after its last client if "stop" never
    # runs; it must not hold this script's output open, or the test runner
    # would wait for it.
    wineserver --wait
    wineserver --persistent=60 </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver --kill
    ;;
  *)
    echo "usage: wine_server.sh start|stop" >&2
    exit 2
    ;;
esac
