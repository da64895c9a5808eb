#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The code points a UTF-8 terminal is never shown raw in a quoted name:
those whose general category is Cc, Cf, Zl, Zp, Co, Cs or Cn (unassigned),
every Default_Ignorable_Code_Point and every Bidi_Control. Any of them can
make a name read as another, or act on the terminal.

usage:
  escaped_code_points.py table > lumaro/cli/escaped_code_points.h
  escaped_code_points.py check PROGRAM

`table` writes the library's table of escaped ranges. `check` runs PROGRAM,
which prints one character a code point from U+0000 to U+10FFFF ('1' shown,
'0' escaped), and compares it with the Unicode data here; it exits 1 on any
difference. The categories come from Python's unicodedata; the two
properties from DerivedCoreProperties.txt and PropList.txt of the Debian
package unicode-data, where installed (else they are left out of the check,
status 77 if nothing else could be checked).
"""
import os
import subprocess
import sys
import unicodedata

UNICODE_DIR = "/usr/share/unicode"
CATEGORIES = {"Cc", "Cf", "Zl", "Zp", "Co", "Cs", "Cn"}
LAST = 0x10FFFF


def property_code_points(name, path):
    points = set()
    with open(path, encoding="utf-8") as data:
        for line in data:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            codes, prop = (field.strip() for field in line.split(";")[:2])
            if prop != name:
                continue
            first, _, last = codes.partition("..")
            points.update(range(int(first, 16), int(last or first, 16) + 1))
    return points


def properties():
    derived = os.path.join(UNICODE_DIR, "DerivedCoreProperties.txt")
    proplist = os.path.join(UNICODE_DIR, "PropList.txt")
    if not (os.path.exists(derived) and os.path.exists(proplist)):
        return None
    return (property_code_points("Default_Ignorable_Code_Point", derived)
            | property_code_points("Bidi_Control", proplist))


def escaped(extra):
    return [unicodedata.category(chr(cp)) in CATEGORIES or cp in extra
            for cp in range(LAST + 1)]


def table():
    extra = properties()
    if extra is None:
        sys.exit("escaped_code_points.py: the table needs the package unicode-data")
    flags = escaped(extra)
    ranges = []
    for cp, flag in enumerate(flags):
        if not flag:
            continue
        if ranges and ranges[-1][1] == cp - 1:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    with open(os.path.join(UNICODE_DIR, "DerivedCoreProperties.txt"), encoding="utf-8") as f:
        properties_version = f.readline().strip("# \n")
    print("// SPDX-License-Identifier: MIT")
    print("// The code points never shown raw in a quoted name (quoting.cpp): general")
    print("// categories Cc, Cf, Zl, Zp, Co, Cs and Cn, Default_Ignorable_Code_Point and")
    print("// Bidi_Control. Written by lumaro/tools/escaped_code_points.py from")
    print(f"// Unicode {unicodedata.unidata_version} (categories) and {properties_version};")
    print("// a new Unicode version is a new run of it.")
    print("#ifndef LUMARO_ESCAPED_CODE_POINTS_H")
    print("#define LUMARO_ESCAPED_CODE_POINTS_H")
    print()
    print("#include <cstdint>")
    print()
    print("namespace lumaro {")
    print()
    print("struct CodePointRange {")
    print("  uint32_t first, last;")
    print("};")
    print()
    print("// Sorted, apart and not touching.")
    print("// clang-format off")
    print("constexpr CodePointRange kEscapedCodePoints[] = {")
    for first, last in ranges:
        print(f"    {{0x{first:04X}, 0x{last:04X}}},")
    print("};")
    print("// clang-format on")
    print()
    print("}  // namespace lumaro")
    print()
    print("#endif")


def check(program):
    extra = properties()
    shown = subprocess.run([program], capture_output=True, check=True).stdout
    if len(shown) != LAST + 1:
        print(f"FAIL: {program} gave {len(shown)} choices, not {LAST + 1}", file=sys.stderr)
        return 1
    wrong = []
    for cp, flag in enumerate(escaped(extra if extra is not None else set())):
        if cp == ord("'"):
            continue  # the shell's quote, escaped for the shell's sake
        program_escapes = shown[cp] == ord("0")
        if extra is None and not flag:
            continue  # without the properties, only the categories are known
        if program_escapes != flag:
            wrong.append(cp)
    for cp in wrong[:20]:
        print(f"FAIL: U+{cp:04X} ({unicodedata.category(chr(cp))}) is "
              f"{'escaped' if shown[cp] == ord('0') else 'shown'}", file=sys.stderr)
    if wrong:
        print(f"FAIL: {len(wrong)} code points differ", file=sys.stderr)
        return 1
    if extra is None:
        print("unicode-data is not installed: the categories alone were checked", file=sys.stderr)
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["table"]:
        table()
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    else:
        sys.exit(__doc__)
