#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What grayface-batch costs a file over a plain loop of grayface, and how
it speeds up with processors.

Converts FILES tiny faces (a 6 x 1 graymap each, where a run is all
start-up) with a plain shell loop, one grayface run a file, and with
grayface-batch -j 1; each in processor time (user and system) of every
process it starts, taken from the kernel's accounts of waited children,
best of RUNS, and as wall time. Then grayface-batch's wall time at -j 1 up
to twice the processors, and its speed-up over -j 1. Then PHOTOS small
JPEGs through the hint's pipeline, one shell a photo, against the batch.
The outputs of each run are removed before the next, outside the timing.

usage: bench/batch.py BUILD_DIR [FILES [RUNS [PHOTOS]]]
       (default 10000 files, 3 runs, 200 photos)
"""
import glob
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAIN_LOOP = """for f in faces/*.pgm; do
  grayface "$f" > "${f%.*}.fs" || rm -f "${f%.*}.fs"
done
"""


def hint_loop(grayface):
    """The hint's own pipeline, as grayface --help prints it, in a loop."""
    shown = subprocess.run([grayface, "--help"], capture_output=True, text=True).stdout
    command = next(line.strip() for line in shown.splitlines() if "identify" in line)
    command = command.replace("IMAGE", '"$f"').replace("OUTPUT", '"${f%.*}.fs"')
    return f"for f in photos/*.jpg; do\n  {command}\ndone\n"


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def measure(runs, once, clean):
    """Best processor time and best wall time of `runs` runs."""
    cpu, wall = [], []
    for _ in range(runs):
        clean()
        before, started = children_cpu(), time.monotonic()
        once()
        wall.append(time.monotonic() - started)
        cpu.append(children_cpu() - before)
    clean()
    return min(cpu), min(wall)


def main():
    build = os.path.abspath(sys.argv[1])
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    photos = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    grayface = os.path.join(build, "grayface")
    batch = os.path.join(build, "grayface-batch")
    processors = os.cpu_count() or 1
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "faces"))
        os.makedirs(os.path.join(work, "bin"))
        os.symlink(grayface, os.path.join(work, "bin", "grayface"))
        face = os.path.join(ROOT, "tests", "data", "maxval5.pgm")
        for n in range(files):
            shutil.copy(face, os.path.join(work, "faces", f"{n}.pgm"))
        env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"])

        def clean(folder):
            return lambda: [os.remove(f) for f in glob.glob(os.path.join(work, folder, "*.fs"))]

        def shell(script):
            return lambda: subprocess.run(["sh", "-c", script], cwd=work, env=env, check=True,
                                          stdin=subprocess.DEVNULL)

        def batch_run(jobs, folder):
            return lambda: subprocess.run([batch, "-j", str(jobs), folder], cwd=work, env=env,
                                          check=True, stdin=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)

        print(f"{files} faces of 6 x 1, best of {runs} runs, {processors} processors")
        loop_cpu, loop_wall = measure(runs, shell(PLAIN_LOOP), clean("faces"))
        print(f"{'plain loop of grayface':26} {loop_cpu / files * 1e3:7.3f} ms a file "
              f"(processor), {loop_wall:6.2f} s in all")
        one_cpu, one_wall = measure(runs, batch_run(1, "faces"), clean("faces"))
        print(f"{'grayface-batch -j 1':26} {one_cpu / files * 1e3:7.3f} ms a file "
              f"(processor), {one_wall:6.2f} s in all: {one_cpu / loop_cpu:4.2f} x the loop's "
              f"processor time")
        walls = {}
        for jobs in sorted({1, 2, processors, 2 * processors}):
            walls[jobs] = measure(runs, batch_run(jobs, "faces"), clean("faces"))[1]
        for jobs, wall in walls.items():
            print(f"{'grayface-batch -j ' + str(jobs):26} {wall:6.2f} s in all, "
                  f"{walls[1] / wall:4.2f} x -j 1's speed")

        if photos == 0 or shutil.which("convert") is None:
            return
        os.makedirs(os.path.join(work, "photos"))
        subprocess.run(["convert", "-size", "64x48", "gradient:red-blue",
                        os.path.join(work, "photos", "0.jpg")], check=True)
        for n in range(1, photos):
            shutil.copy(os.path.join(work, "photos", "0.jpg"),
                        os.path.join(work, "photos", f"{n}.jpg"))
        print(f"{photos} JPEGs of 64 x 48, best of {runs} runs")
        hint_cpu, hint_wall = measure(runs, shell(hint_loop(grayface)), clean("photos"))
        print(f"{'hint pipeline, one by one':26} {hint_cpu / photos * 1e3:7.3f} ms a photo "
              f"(processor), {hint_wall:6.2f} s in all")
        for jobs in sorted({1, processors}):
            cpu, wall = measure(runs, batch_run(jobs, "photos"), clean("photos"))
            print(f"{'grayface-batch -j ' + str(jobs):26} {cpu / photos * 1e3:7.3f} ms a photo "
                  f"(processor), {wall:6.2f} s in all, {hint_wall / wall:4.2f} x the pipeline's "
                  f"speed")


if __name__ == "__main__":
    main()
