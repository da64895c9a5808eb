#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Counts the instructions a sample grayface takes at each depth, with
valgrind's callgrind, and fails loudly where one is above its ceiling.

A megapixel's count less a one-pixel picture's, over the samples: start-up
drops out, and what is left is the read, the packing and the writing. The
ceilings are the clang++ 14 release build's figures on x86-64, with half an
instruction to spare; the encoder's state going back to memory inside the
loop costs 9 to 13 more, an undone fast path of the reader 1 to 3.

With --packager, the ceilings are those of a packager's plain build:
g++ 12 at -O2 with Debian's flags (dpkg-buildflags), no link-time
optimisation, the library shared (the debian preset), with half an
instruction to spare, and each within 1.15 times the release build's.

The ceilings are one compiler's figures, for the major version named in
COMPILERS: built by another (CMake's compiler id and version, given with
--compiler), the check is skipped (status 77), naming both.

usage: check_cost.py [--packager] --compiler ID VERSION PROGRAM
                                       (exit 1 when a ceiling is passed)
       check_cost.py --print PROGRAM   (figures only)
"""

import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from skipping import skip  # noqa: E402

SIDE = 1024
# The compiler (CMake's id, major version) each set of ceilings was counted
# with: the release build's, then a packager's.
COMPILERS = {"release": ("Clang", 14), "packager": ("GNU", 12)}
# name, header of a SIDE x SIDE picture (or of 1 x 1), sample maker, ceiling
# of the release build, ceiling of a packager's plain build
CASES = [
    ("8 bits (maxval 255)", "P5 {w} {h} 255\n", lambda r, n: bytes(r.randrange(256) for _ in range(n)), 29.2, 32.8),
    ("4 bits (maxval 15)", "P5 {w} {h} 15\n", lambda r, n: bytes(r.randrange(16) for _ in range(n)), 20.5, 21.6),
    ("1 bit (P4 bitmap)", "P4 {w} {h}\n", lambda r, n: bytes(r.randrange(256) for _ in range((n + 7) // 8)), 12.1, 12.9),
    ("8 bits, rescaled (maxval 200)", "P5 {w} {h} 200\n", lambda r, n: bytes(r.randrange(201) for _ in range(n)), 32.2, 35.0),
]


def instructions(program, path):
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           program, path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, check=False)
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit(f"check_cost.py: valgrind could not count {program} {path}:\n{done.stderr}")
    return int(found.group(1))


def main():
    only_print = sys.argv[1:2] == ["--print"]
    packager = sys.argv[1:2] == ["--packager"]
    args = sys.argv[2:] if only_print or packager else sys.argv[1:]
    if not only_print:
        if len(args) != 4 or args[0] != "--compiler":
            sys.exit(__doc__)
        compiler_id, version = args[1], args[2]
        wanted_id, wanted_major = COMPILERS["packager" if packager else "release"]
        if compiler_id != wanted_id or version.split(".")[0] != str(wanted_major):
            return skip(f"the ceilings are {wanted_id} {wanted_major}'s figures; "
                        f"this program was built by {compiler_id} {version}")
        args = args[3:]
    if len(args) != 1:
        sys.exit(__doc__)
    program = args[0]
    rng = random.Random(1)
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for name, header, samples, release_ceiling, packager_ceiling in CASES:
            ceiling = packager_ceiling if packager else release_ceiling
            counts = []
            for side in (SIDE, 1):
                path = os.path.join(work, "picture")
                with open(path, "wb") as f:
                    f.write(header.format(w=side, h=side).encode() + samples(rng, side * side))
                counts.append(instructions(program, path))
            per_sample = (counts[0] - counts[1]) / (SIDE * SIDE - 1)
            verdict = ""
            if not only_print:
                over = per_sample > ceiling
                failed = failed or over
                verdict = f"  (ceiling {ceiling}{': ABOVE IT' if over else ''})"
            print(f"{name:31} {per_sample:6.2f} instructions a sample{verdict}")
    if failed:
        print("FAIL: the encoder's loop or the reader's fast path costs more than it did: "
              "see docs/performance.md")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
