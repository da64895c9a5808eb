#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one end-to-end case of this folder (README.md says how one is
# written): reads NAME.case and the expectations beside it, and hands them
# to run_case.sh, which runs the program and compares.
#
# usage: run.sh NAME.case PLATFORM VERSION -- PROGRAM [ARGS...]
#   PLATFORM  posix or windows: NAME.windows.* stands in for NAME.* there
#   VERSION   the program's version, for {version} in the expectations
#   PROGRAM   the command CMake made of the case's program= and requires= lines
set -u
[ $# -ge 5 ] && [ "$4" = -- ] || { echo "usage: run.sh NAME.case PLATFORM VERSION -- PROGRAM..." >&2; exit 2; }
case_file=$1 platform=$2 version=$3
shift 4
command=("$@")
cases=$(cd "$(dirname "$case_file")" && pwd)
tests=$(dirname "$cases")
stem=$cases/$(basename "$case_file" .case)

args=() wrap=() hint=() windows_hint=()
status=0 stdin="" stdin_from="" stdin_closed=0 stdout="" stdout_to="" stdout_closed=0
stderr_closed=0 memory_limit=""
# A misspelt setting would leave its check out unseen: every line that sets
# something sets one of these.
known="requires program args wrap hint windows_hint status stdin stdin_from stdin_closed stdout stdout_to"
known+=" stdout_closed stderr_closed memory_limit"
while IFS= read -r setting; do
  [[ " $known " == *" $setting "* ]] || { echo "run.sh: $case_file sets '$setting', which no case has" >&2; exit 2; }
done < <(sed -n 's/^\([A-Za-z_][A-Za-z_0-9]*\)=.*/\1/p' "$case_file")
# And every file beside it is one that is read.
for file in "$stem".*; do
  kind=${file#"$stem."}
  case "$kind" in
    case | stderr | stderr-prefix | stdout-has | windows.stderr | windows.stderr-prefix) ;;
    *) [ -f "$stem.${kind%%.*}.case" ] ||
      { echo "run.sh: $file is none of the files a case has" >&2; exit 2; } ;;
  esac
done
# shellcheck source=/dev/null
. "$case_file" || { echo "run.sh: $case_file does not read" >&2; exit 2; }
[ "$platform" = windows ] && [ ${#windows_hint[@]} -gt 0 ] && hint=("${windows_hint[@]}")

# The file for this platform: NAME.windows.KIND on Windows where there is
# one, else NAME.KIND.
expectation() {
  if [ "$platform" = windows ] && [ -f "$stem.windows.$1" ]; then
    echo "$stem.windows.$1"
  elif [ -f "$stem.$1" ]; then
    echo "$stem.$1"
  fi
}
text_of() { local text; text=$(<"$1"); printf '%s' "${text//"{version}"/"$version"}"; }

options=(--status "$status")
[ -n "$stdin" ] && options+=(--stdin "$stdin")
[ -n "$stdin_from" ] && options+=(--stdin-from "$stdin_from")
[ "$stdin_closed" = 1 ] && options+=(--stdin-closed)
[ -n "$memory_limit" ] && options+=(--memory-limit "$memory_limit")
[ -n "$stdout_to" ] && options+=(--stdout-to "$stdout_to")
[ "$stdout_closed" = 1 ] && options+=(--stdout-closed)
[ "$stderr_closed" = 1 ] && options+=(--stderr-closed)
case "$stdout" in
  "") ;;
  none) options+=(--no-stdout) ;;
  *) options+=(--stdout "$stdout") ;;
esac
file=$(expectation stdout-has)
[ -n "$file" ] && options+=(--stdout-has "$(text_of "$file")")
# The message: NAME.stderr exactly, or one line starting NAME.stderr-prefix;
# none, an empty standard error.
messages=$stem
[ "$platform" = windows ] && compgen -G "$stem.windows.stderr*" >/dev/null && messages=$stem.windows
[ -f "$messages.stderr" ] && options+=(--stderr "$(text_of "$messages.stderr")")
[ -f "$messages.stderr-prefix" ] && options+=(--stderr-prefix "$(text_of "$messages.stderr-prefix")")
# {program} in a hint's replacement is the program's path.
for ((i = 0; i + 1 < ${#hint[@]}; i += 2)); do
  options+=(--hint "${hint[i]}" "${hint[i + 1]//"{program}"/"${command[-1]}"}")
done
exec bash "$tests/run_case.sh" "${options[@]}" -- "${wrap[@]}" "${command[@]}" "${args[@]}"
