#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the recipes of docs/many-machines.md cost a file beyond the program.

Converts many tiny faces (a 6 x 1 graymap each, where a run is all start-up)
with the program alone, run straight from here N times, and then with each
recipe: the find/xargs recipe and the GNU parallel recipe on this
machine alone (its --sshlogin list cut to ':'), and a plain shell loop, one
run a file. Each is measured in processor time (user and system) of every
process it starts, taken from the kernel's accounts of waited children,
best of RUNS. Prints each one's milliseconds a file, what it costs beyond
the program's own runs, and that as a multiple of the program's own.

usage: bench/recipes.py PROGRAM [FILES [RUNS]]   (default 2000 files, 3 runs)
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAIN_LOOP = """for f in faces/*.pgm; do
  grayface "$f" > "${f%.*}.fs" || rm -f "${f%.*}.fs"
done
"""


def recipe(name):
    text = open(os.path.join(ROOT, "docs", "many-machines.md"), encoding="utf-8").read()
    return re.search(f"<!-- recipe: {name} -->\n```sh\n(.*?)```", text, re.S).group(1)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def best(runs, once):
    times = []
    for _ in range(runs):
        before = children_cpu()
        once()
        times.append(children_cpu() - before)
    return min(times)


def main():
    program = os.path.abspath(sys.argv[1])
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "faces"))
        os.makedirs(os.path.join(work, "bin"))
        os.symlink(program, os.path.join(work, "bin", "grayface"))
        os.makedirs(os.path.join(work, "home", ".parallel"))
        open(os.path.join(work, "home", ".parallel", "will-cite"), "w").close()
        face = os.path.join(ROOT, "tests", "data", "maxval5.pgm")
        names = [os.path.join(work, "faces", f"{n}.pgm") for n in range(files)]
        for name in names:
            shutil.copy(face, name)
        env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"],
                   HOME=os.path.join(work, "home"))

        def alone():
            with open(os.devnull, "wb") as null:
                for name in names:
                    subprocess.run([program, name], stdout=null, check=True)

        def shell(script):
            return lambda: subprocess.run(["sh", "-c", script], cwd=work, env=env, check=True,
                                          stdin=subprocess.DEVNULL)

        own = best(runs, alone) / files
        print(f"{files} faces of 6 x 1, processor time a file, best of {runs} runs")
        print(f"{'the program alone':28} {own * 1e3:7.3f} ms")
        parallel = recipe("parallel-hosts").replace("--sshlogin 8/:,8/host1,8/host2", "--sshlogin :")
        cases = [("find/xargs recipe", recipe("find-xargs"))]
        if shutil.which("parallel"):
            cases.append(("parallel recipe, this host", parallel))
        cases.append(("plain loop, a run a file", PLAIN_LOOP))
        for label, script in cases:
            cost = best(runs, shell(script)) / files
            beyond = cost - own
            print(f"{label:28} {cost * 1e3:7.3f} ms   beyond the program {beyond * 1e3:6.3f} ms"
                  f" = {beyond / own:4.2f} x its own")


if __name__ == "__main__":
    main()
