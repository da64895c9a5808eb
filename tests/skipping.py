# SPDX-License-Identifier: MIT
"""Imported by test scripts: skip(reason) says why the test cannot run here,
leaves the reason where ctest's report finds it, and returns status 77."""

import os

SKIP = 77


def skip(reason):
    print("skipped:", reason)
    note = os.environ.get("GRAYFACE_SKIP_NOTE")
    if note:
        os.makedirs(os.path.dirname(note), exist_ok=True)
        with open(note, "w", encoding="utf-8") as f:
            f.write(reason + "\n")
    return SKIP
