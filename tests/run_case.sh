#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a program once and checks its exit status, standard output and
# standard error.
#
# usage: run_case.sh [options] -- PROGRAM [ARGS...]
#   --stdin FILE         standard input from FILE (default: /dev/null)
#   --stdin-closed       standard input closed
#   --stdin-from CMD     standard input from what the shell command CMD writes
#   --memory-limit KIB   address space limited to KIB kibibytes (ulimit -v)
#   --stdout-to FILE     standard output to FILE (then it is not checked)
#   --stdout-closed      standard output closed (then it is not checked)
#   --stderr-closed      standard error closed (then it is not checked)
#   --status N           expected exit status (default 0)
#   --stdout FILE        standard output must equal FILE byte for byte
#   --stdout-has TEXT    standard output must contain the line TEXT
#   --no-stdout          standard output must be empty
#   --stderr TEXT        standard error must be exactly the line TEXT
#                        (default: empty)
#   --stderr-prefix TEXT standard error must be one line starting with TEXT
#   --hint FROM TO       in the expected standard error, {hint} stands for the
#                        command PROGRAM --help gives for other pictures, with
#                        each FROM in it made TO, in the order given (the
#                        placeholders IMAGE, OUTPUT, GRAYMAP; the program)
set -u

stdin=/dev/null stdin_closed=0 stdin_from="" memory_limit="" stdout_to="" stdout_closed=0 status=0
stderr_closed=0
expected_stdout="" stdout_has="" no_stdout=0 expected_stderr="" stderr_prefix=""
hint_from=() hint_to=()
while [ $# -gt 0 ]; do
  case "$1" in
    --stdin) stdin=$2; shift 2 ;;
    --stdin-closed) stdin_closed=1; shift ;;
    --stdin-from) stdin_from=$2; shift 2 ;;
    --memory-limit) memory_limit=$2; shift 2 ;;
    --stdout-to) stdout_to=$2; shift 2 ;;
    --stdout-closed) stdout_closed=1; shift ;;
    --stderr-closed) stderr_closed=1; shift ;;
    --status) status=$2; shift 2 ;;
    --stdout) expected_stdout=$2; shift 2 ;;
    --stdout-has) stdout_has=$2; shift 2 ;;
    --no-stdout) no_stdout=1; shift ;;
    --stderr) expected_stderr=$2; shift 2 ;;
    --stderr-prefix) stderr_prefix=$2; shift 2 ;;
    --hint) hint_from+=("$2"); hint_to+=("$3"); shift 3 ;;
    --) shift; break ;;
    *) echo "run_case.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "run_case.sh: no program given" >&2; exit 2; }

# The replacement text is taken as it is, & included (bash 5.2).
shopt -u patsub_replacement 2>/dev/null
if [[ "$expected_stderr" == *"{hint}"* ]]; then
  # The line after the one that introduces it in the help.
  hint=$("$@" --help </dev/null | sed -n '/graymaps first:$/{n;s/^  //p;}')
  [ -n "$hint" ] || { echo "run_case.sh: no command in '$* --help'" >&2; exit 2; }
  for i in "${!hint_from[@]}"; do hint=${hint//"${hint_from[i]}"/"${hint_to[i]}"}; done
  expected_stderr=${expected_stderr//"{hint}"/"$hint"}
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/stdout err=$work/stderr
[ -n "$stdout_to" ] && out=$stdout_to

run() {
  # A subshell, so the limit binds the program only.
  (
    [ -z "$memory_limit" ] || ulimit -v "$memory_limit" || exit 2
    if [ "$stdout_closed" = 1 ]; then
      exec "$@" >&- 2>"$err"
    elif [ "$stderr_closed" = 1 ]; then
      exec "$@" >"$out" 2>&-
    else
      exec "$@" >"$out" 2>"$err"
    fi
  )
}
if [ "$stdin_closed" = 1 ]; then
  run "$@" <&-
elif [ -n "$stdin_from" ]; then
  bash -c "$stdin_from" | run "$@"
else
  run "$@" <"$stdin"
fi
actual=$?

failed=0
complain() { echo "FAIL: $*" >&2; failed=1; }

[ "$actual" = "$status" ] || complain "exit status $actual, expected $status"
if [ -n "$stderr_prefix" ]; then
  { [ "$(wc -l <"$err")" = 1 ] && [ "$(head -c ${#stderr_prefix} "$err")" = "$stderr_prefix" ]; } ||
    complain "standard error is '$(head -c 500 "$err")', expected one line starting '$stderr_prefix'"
elif [ -z "$expected_stderr" ]; then
  [ -s "$err" ] && complain "unexpected standard error: $(head -c 500 "$err")"
else
  printf '%s\n' "$expected_stderr" | cmp -s - "$err" ||
    complain "standard error is '$(head -c 500 "$err")', expected '$expected_stderr'"
fi
if [ -z "$stdout_to" ] && [ "$stdout_closed" = 0 ]; then
  if [ -n "$expected_stdout" ]; then
    cmp "$expected_stdout" "$out" >&2 || complain "standard output differs from $expected_stdout"
  fi
  if [ -n "$stdout_has" ]; then
    grep -qxF -- "$stdout_has" "$out" || complain "standard output lacks the line '$stdout_has'"
  fi
  if [ "$no_stdout" = 1 ] && [ -s "$out" ]; then
    complain "standard output is not empty: $(head -c 200 "$out")"
  fi
fi
exit "$failed"
