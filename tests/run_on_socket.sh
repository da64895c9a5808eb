#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs PROGRAM [ARGS...] with one more argument, "socket": the name of a Unix
# socket in a scratch folder, which is the working folder.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("socket")' || exit 2
"$@" socket
