#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Output that fails late, or for a reason other than a full disk.

usage: output_failures.py CASE PROGRAM

Each case converts a picture of 2 MiB samples, whose text fills standard
output's buffer many times over.

  close-error   closing the output file fails with ENOSPC, as on a network or
                FUSE file system that reports a full disk only then: status
                1, and the report gives the reason
  first-write   output to /dev/full: the first failed write ends the run, no
                second write is tried
  peer-reset    output to a TCP socket whose peer has reset the connection:
                the report gives the first write's reason (ECONNRESET), not
                the EPIPE of later ones, whether SIGPIPE is ignored or not

The first two need strace; where it cannot trace, the case is skipped
(status 77); so is the third where loopback TCP is down.
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache left in the source tree
from skipping import skip  # noqa: E402


def strace_works():
    if shutil.which("strace") is None:
        return False
    probe = subprocess.run(["strace", "-o", os.devnull, "true"], capture_output=True)
    return probe.returncode == 0


def expect(run, status, stderr):
    failures = []
    if run.returncode != status:
        failures.append(f"exit status {run.returncode}, expected {status}")
    if run.stderr != stderr:
        failures.append(f"standard error {run.stderr!r}, expected {stderr!r}")
    return failures


def close_error(program, picture):
    with tempfile.TemporaryDirectory() as work:
        output = os.path.join(work, "face.fs")
        # -P: only the calls on the output file are traced, and so failed.
        with open(output, "wb") as out:
            run = subprocess.run(
                ["strace", "-o", os.devnull, "-P", output, "-e", "trace=close",
                 "-e", "inject=close:error=ENOSPC", program, picture],
                stdout=out, stderr=subprocess.PIPE)
    return expect(run, 1, b"grayface: error writing standard output: No space left on device\n")


def first_write(program, picture):
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace")
        with open("/dev/full", "wb") as full:
            run = subprocess.run(["strace", "-o", trace, "-e", "trace=write", program, picture],
                                 stdout=full, stderr=subprocess.PIPE)
        with open(trace) as lines:
            writes = [line for line in lines if line.startswith("write(1,")]
    failures = expect(run, 1, b"grayface: error writing standard output: No space left on device\n")
    if len(writes) != 1:
        failures.append(f"{len(writes)} writes to standard output, expected 1: {writes[:3]}")
    return failures


def reset_socket():
    """A connected socket whose peer has reset the connection."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        ours = socket.create_connection(listener.getsockname())
        peer, _ = listener.accept()
    # Closing with a zero linger time sends a reset rather than a FIN.
    peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    peer.close()
    time.sleep(0.2)
    return ours


def peer_reset(program, picture):
    failures = []
    for sigpipe in (signal.SIG_IGN, signal.SIG_DFL):
        with reset_socket() as ours:
            run = subprocess.run(
                [program, picture], stdout=ours.fileno(), stderr=subprocess.PIPE,
                restore_signals=False,
                preexec_fn=lambda disposition=sigpipe: signal.signal(signal.SIGPIPE, disposition))
        failures += [f"SIGPIPE {sigpipe.name}: {failure}" for failure in
                     expect(run, 1, b"grayface: error writing standard output: "
                            b"Connection reset by peer\n")]
    return failures


def loopback_works():
    """Whether a TCP connection over loopback can be made (not where the
    network is shut off, as in an unshare -n build)."""
    try:
        reset_socket().close()
    except OSError:
        return False
    return True


def main():
    case, program = sys.argv[1:3]
    if case in ("close-error", "first-write") and not strace_works():
        return skip("strace is missing or cannot trace here (package strace)")
    if case == "peer-reset" and not loopback_works():
        return skip("no TCP over loopback here")
    with tempfile.NamedTemporaryFile(suffix=".pgm") as picture:
        picture.write(b"P5 2048 1024 255\n" + bytes(range(256)) * (2048 * 1024 // 256))
        picture.flush()
        failures = {"close-error": close_error, "first-write": first_write,
                    "peer-reset": peer_reset}[case](program, picture.name)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
