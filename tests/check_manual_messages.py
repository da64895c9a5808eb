#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every message the program prints must be listed in its manual page.

Runs the program on every file in the given folders and on the other ways a
run can fail, collects each line it writes to standard error, and requires
each to match one of the messages in the page's DIAGNOSTICS section, where
bold text is literal and italic text a placeholder for anything. The
command for other pictures the page shows (its string make-graymap, and the
example for photo.jpg) must be the one the program's --help gives.

usage: check_manual_messages.py MANUAL FOLDER... -- PROGRAM [ARGS...]
"""
import os
import re
import subprocess
import sys
import tempfile

# The roff escapes the page uses inside messages.
ESCAPES = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\e": "\\", r"\&": "", r"\c": ""}
# Font macros: for each argument, whether it is a placeholder (italic).
ALTERNATING = {"BI": (False, True), "IB": (True, False), "BR": (False, False),
               "RB": (False, False), "IR": (True, False), "RI": (False, True)}


def unescape(text):
    return re.sub(r"\\\(aq|\\\(dq|\\-|\\e|\\&|\\c", lambda m: ESCAPES[m.group(0)], text)


def arguments(line):
    """A macro line's arguments, as roff splits them."""
    args, i = [], 0
    while i < len(line):
        if line[i] == " ":
            i += 1
        elif line[i] == '"':
            j, arg = i + 1, ""
            while j < len(line):
                if line[j] == '"' and line[j + 1:j + 2] == '"':
                    arg, j = arg + '"', j + 2
                elif line[j] == '"':
                    j += 1
                    break
                else:
                    arg, j = arg + line[j], j + 1
            args.append(arg)
            i = j
        else:
            j = line.find(" ", i)
            j = len(line) if j < 0 else j
            args.append(line[i:j])
            i = j
    return args


def expand_strings(lines):
    """The page's strings (\\*[name]) as this system's manual defines them:
    the unindented .ds lines; the Windows rendering's are indented."""
    strings = {}
    for line in lines:
        found = re.match(r"\.ds (\S+) (.*)$", line)
        if found:
            strings[found.group(1)] = found.group(2)
    return [re.sub(r"\\\*\[([^]]+)\]", lambda m: strings[m.group(1)], line) for line in lines]


def message_patterns(manual):
    """The messages listed under DIAGNOSTICS, as regular expressions."""
    lines = expand_strings(open(manual, encoding="utf-8").read().splitlines())
    start = lines.index(".SH DIAGNOSTICS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    patterns = []
    for previous, line in zip(lines[start:end], lines[start + 1:end]):
        if previous not in (".TP", ".TQ"):
            continue
        macro, _, rest = line[1:].partition(" ")
        args = arguments(rest)
        if macro in ("B", "I"):
            pieces = [(macro == "I", " ".join(args))]
        elif macro in ALTERNATING:
            fonts = ALTERNATING[macro]
            pieces = [(fonts[k % 2], arg) for k, arg in enumerate(args)]
        else:
            continue
        regex = "".join(".+" if italic else re.escape(unescape(text)) for italic, text in pieces)
        patterns.append((regex, unescape("".join(text for _, text in pieces))))
    return patterns


def messages(folders, program):
    """Every line the program writes to standard error on the runs tried."""
    runs = [[f] for folder in folders for f in sorted(
        os.path.join(folder, name) for name in os.listdir(folder))]
    data = os.path.join(folders[0], "..")
    runs += [["missing.pgm"], ["."], ["-q"], ["--verbose"], ["--=x"], ["--vers=2"],
             [os.path.join(data, "maxval5.pgm"), "second.pgm"], [os.path.join(data, "maxval256.pgm")]]
    lines = []
    for args in runs:
        done = subprocess.run(program + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=False)
        lines += done.stderr.decode("utf-8", "replace").splitlines()
    with tempfile.TemporaryFile() as empty:  # standard input closed, and output lost
        done = subprocess.run(program, stdin=empty, stdout=open(os.devnull, "w"),
                              stderr=subprocess.PIPE, check=False)
        lines += done.stderr.decode().splitlines()
    with open("/dev/full", "w") as full:
        done = subprocess.run(program + ["--version"], stdout=full, stderr=subprocess.PIPE,
                              check=False)
        lines += done.stderr.decode().splitlines()
    return lines


def route_differences(manual, program):
    """Where the page's command for other pictures is not the help's."""
    helped = subprocess.run(program + ["--help"], capture_output=True, text=True).stdout
    found = re.search(r"graymaps first:\n  (.*)\n", helped)
    if not found:
        return [f"no command in --help: {helped}"]
    route = found.group(1)
    lines = open(manual, encoding="utf-8").read().splitlines()
    strings = [line for line in lines if line.startswith(".ds make-graymap ")]
    failures = []
    if [unescape(line[len(".ds make-graymap "):]) for line in strings] != [route]:
        failures.append(f"make-graymap is {strings}, --help gives {route}")
    start = lines.index("Convert a photograph with an image tool first:")
    block = lines[lines.index(".nf", start) + 1:lines.index(".fi", start)]
    example = unescape(re.sub(r"[ \t]*\\e\n[ \t]*|\n[ \t]*", " ", "\n".join(block)))
    photo = route.replace("IMAGE", "photo.jpg").replace("OUTPUT", "photo.fs")
    if example != photo:
        failures.append(f"the example is\n{example}\n--help gives\n{photo}")
    return failures


def main():
    split = sys.argv.index("--")
    manual, folders, program = sys.argv[1], sys.argv[2:split], sys.argv[split + 1:]
    differences = route_differences(manual, program)
    for difference in differences:
        print(f"FAIL: the manual's command: {difference}")
    patterns = message_patterns(manual)
    if len(patterns) < 10:
        print(f"FAIL: only {len(patterns)} messages found in the manual's DIAGNOSTICS")
        return 1
    seen = messages(folders, program)
    missing = []
    for line in seen:
        text = line[len("grayface: "):] if line.startswith("grayface: ") else line
        if not any(re.fullmatch(regex, text) for regex, _ in patterns):
            missing.append(line)
    for line in missing:
        print(f"FAIL: not in the manual's DIAGNOSTICS: {line}")
    print(f"{len(seen)} messages printed, {len(patterns)} listed, {len(missing)} missing")
    return 1 if missing or differences else 0


sys.exit(main())
