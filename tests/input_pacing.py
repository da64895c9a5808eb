#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Input that arrives and stays open: grayface answers as soon as the image
is complete, reads nothing after the end of its input, and leaves a seekable
standard input just past the image.

usage: input_pacing.py CASE PROGRAM DATA_DIR

  socket      the picture through a socket whose writer waits for the answer
  pipe        the same through a pipe held open
  fifo        the same through a named pipe held open
  terminal    a plain picture typed at a terminal, its lines then one Ctrl-D;
              what it waits for is said once, on standard error
  named-terminal text typed at a terminal named as the file, then one
              Ctrl-D: it is refused, and the advice reads nothing more
  seekable    two pictures in one file on standard input, two runs in turn:
              each converts one, the first saying the second is left for it,
              however much whitespace lies between them
  interrupted the first read of the file fails with EINTR, as a signal
              without SA_RESTART makes it in a program embedding the library:
              the read is made again (needs strace; else skipped, status 77)

Each waits at most TIMEOUT seconds for the answer; a run that waits on
input it does not need fails there.
"""
import os
import pty
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # no cache left in the source tree
from skipping import skip  # noqa: E402

TIMEOUT = 5.0


def answer(process, expected_out, expected_status=0):
    """Reads the whole answer, or fails at the timeout: the writer stays open."""
    out = b""
    deadline = time.monotonic() + TIMEOUT
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            process.kill()
            return [f"no complete answer within {TIMEOUT} s (got {len(out)} of "
                    f"{len(expected_out)} bytes): the input was waited on"]
        ready, _, _ = select.select([process.stdout], [], [], left)
        if not ready:
            continue
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        out += chunk
    status = process.wait(timeout=TIMEOUT)
    failures = []
    if status != expected_status:
        failures.append(f"exit status {status}")
    if out != expected_out:
        failures.append("the answer differs from the expected text")
    return failures


def through(kind, program, picture, expected):
    if kind == "socket":
        ours, theirs = socket.socketpair()
        process = subprocess.Popen([program], stdin=theirs, stdout=subprocess.PIPE)
        theirs.close()
        ours.sendall(picture)
        try:
            return answer(process, expected)
        finally:
            ours.close()
    if kind == "pipe":
        read_end, write_end = os.pipe()
        process = subprocess.Popen([program], stdin=read_end, stdout=subprocess.PIPE)
        os.close(read_end)
        os.write(write_end, picture)
        try:
            return answer(process, expected)
        finally:
            os.close(write_end)
    with tempfile.TemporaryDirectory() as work:
        fifo = os.path.join(work, "face.pgm")
        os.mkfifo(fifo)
        process = subprocess.Popen([program, fifo], stdout=subprocess.PIPE)
        write_end = os.open(fifo, os.O_WRONLY)
        os.write(write_end, picture)
        try:
            return answer(process, expected)
        finally:
            os.close(write_end)


def terminal(program, picture, expected):
    main, side = pty.openpty()
    attributes = termios.tcgetattr(side)
    attributes[3] &= ~termios.ECHO  # what is typed is not echoed back
    termios.tcsetattr(side, termios.TCSANOW, attributes)
    with tempfile.TemporaryFile() as said:
        process = subprocess.Popen([program], stdin=side, stdout=subprocess.PIPE, stderr=said)
        os.close(side)
        os.write(main, picture + b"\x04")  # the lines, then one Ctrl-D
        try:
            failures = answer(process, expected)
        finally:
            os.close(main)
        said.seek(0)
        told = said.read()
    # Once, before anything is read: what the terminal is waited on for.
    waiting = (b"grayface: waiting for a graymap on standard input, a terminal: end it with "
               b"Ctrl-D, or name a file instead, as in 'grayface FILE'\n")
    if told != waiting:
        failures.append(f"standard error {told!r}, expected {waiting!r}")
    return failures


def named_terminal(program):
    main, side = pty.openpty()
    attributes = termios.tcgetattr(side)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(side, termios.TCSANOW, attributes)
    with tempfile.TemporaryFile() as said:
        process = subprocess.Popen([program, os.ttyname(side)], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=said)
        os.write(main, b"hello\n\x04")
        try:
            failures = answer(process, b"", expected_status=1)
        finally:
            os.close(main)
            os.close(side)
        said.seek(0)
        told = said.read()
    if b"if it is a picture, convert it to PGM first, e.g. " not in told:
        failures.append(f"standard error {told!r}, expected the refusal's advice")
    return failures


def seekable(program, first, second, first_expected, second_expected):
    failures = []
    with tempfile.TemporaryFile() as both:
        both.write(first + second)
        both.seek(0)
        runs = [subprocess.run([program], stdin=both, capture_output=True, timeout=TIMEOUT)
                for _ in range(2)]
    if runs[0].stdout != first_expected:
        failures.append("the first run did not convert the first picture")
    said = (b"grayface: standard input: warning: another image follows, "
            b"and is left for the next reader\n")
    if runs[0].stderr != said:
        failures.append(f"the first run said {runs[0].stderr!r}")
    if runs[1].returncode != 0 or runs[1].stdout != second_expected:
        failures.append(f"the second run did not convert the second picture "
                        f"(status {runs[1].returncode}, {runs[1].stderr!r})")
    return failures


def interrupted(program, path, expected):
    if shutil.which("strace") is None or subprocess.run(
            ["strace", "-o", os.devnull, "true"], capture_output=True).returncode != 0:
        return None
    # LeakSanitizer cannot work under ptrace: a sanitizer build checks its
    # leaks elsewhere.
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    run = subprocess.run(["strace", "-o", os.devnull, "-P", path, "-e", "trace=read",
                          "-e", "inject=read:error=EINTR:when=1", program, path],
                         capture_output=True, timeout=TIMEOUT, env=environment)
    failures = []
    if run.returncode != 0 or run.stderr != b"":
        failures.append(f"status {run.returncode}, {run.stderr!r}")
    if run.stdout != expected:
        failures.append("the answer differs from the expected text")
    return failures


def main():
    case, program, data = sys.argv[1], sys.argv[2], sys.argv[3]
    def fixture(name):
        with open(os.path.join(data, name), "rb") as f:
            return f.read()
    raw, raw_text = fixture("maxval255-31x1.pgm"), fixture("maxval255-31x1.fs")
    plain, plain_text = fixture("maxval5.pgm"), fixture("maxval5.fs")
    if case in ("socket", "pipe", "fifo"):
        failures = through(case, program, raw, raw_text)
    elif case == "terminal":
        failures = terminal(program, plain, plain_text)
    elif case == "named-terminal":
        failures = named_terminal(program)
    elif case == "seekable":
        # A raw image then a plain one, and a plain one, whose last line end
        # and any whitespace after it lie between the two, then a raw one;
        # whitespace longer than any buffer is passed over as well.
        failures = (seekable(program, raw, plain, raw_text, plain_text) +
                    seekable(program, plain + b"\n\t\n", raw, plain_text, raw_text) +
                    seekable(program, raw + b"\n" * 200000, plain, raw_text, plain_text))
    elif case == "interrupted":
        failures = interrupted(program, os.path.abspath(os.path.join(data, "maxval255-31x1.pgm")),
                               raw_text)
        if failures is None:
            return skip("strace is missing or cannot trace here (package strace)")
    else:
        print(f"input_pacing.py: unknown case {case}", file=sys.stderr)
        return 2
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
