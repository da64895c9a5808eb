#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stands in for ssh to another machine, for GNU parallel's --ssh: runs the
# command as a login there would, in the host's own home folder
# ($STANDIN_HOMES/HOST) with only a login's environment (HOME, USER, SHELL
# and PATH=$STANDIN_PATH), so a job finds only what a real host would.
#
# usage: standin_ssh.sh [ssh options] HOST [--] COMMAND...
while [ $# -gt 0 ]; do
  case $1 in
    -l | -p | -o | -i | -F | -S) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
host=$1
shift
[ "${1-}" = -- ] && shift
home=$STANDIN_HOMES/$host
mkdir -p "$home" && cd "$home" || exit 255
# sshd hands the words of the command to the login's shell as one line.
exec env -i HOME="$home" USER="${USER:-tester}" SHELL=/bin/bash PATH="$STANDIN_PATH" \
  /bin/bash -c "$*"
