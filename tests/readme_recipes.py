#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a recipe from the README as it is written there, on a folder of good
and bad files, and checks what it leaves behind.

usage: readme_recipes.py RECIPE DOCUMENT DATA PROGRAM

RECIPE names the shell block that follows "<!-- recipe: RECIPE -->" in the
DOCUMENT: in the README hint, batch, delegates, eight-bits or checksum, or
quick-start, whose conversion of the example must print the block that
follows "<!-- output: quick-start -->"; in docs/many-machines.md find-xargs,
parallel-hosts or parallel-send. DATA is the tests' fixture folder;
PROGRAM the built grayface, which the recipe finds on PATH, with
grayface-batch beside it.
A recipe whose tools are missing (GNU parallel, ImageMagick, rsync) is
skipped with status 77, saying why.

For parallel-hosts, host1 and host2 are stand-ins: GNU parallel reaches
them through standin_ssh.sh (PARALLEL_SSH), which runs each job as a login
on another machine would, in that host's own home folder and with only a
login's environment.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache left in the source tree
from skipping import skip  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def recipe(readme, name, kind="recipe"):
    text = open(readme, encoding="utf-8").read()
    found = re.search(f"<!-- {kind}: {re.escape(name)} -->\n```(?:sh)?\n(.*?)```", text, re.S)
    if not found:
        sys.exit(f"FAIL: no recipe {name!r} in {readme}")
    return found.group(1)


def run(script, work, env):
    print("running:\n" + script)
    return subprocess.run(["sh", "-c", script], cwd=work, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)


def graymap_folder(work, data):
    """faces/: graymaps with their expected text, files that fail, and pairs
    of inputs whose outputs would have one name."""
    def fixture(stem):
        return next(os.path.join(data, stem + form) for form in (".pgm", ".pbm", ".pam")
                    if os.path.exists(os.path.join(data, stem + form)))
    good = {"faces/a.pgm": "maxval5", "faces/with space.pgm": "maxval2",
            "faces/deeper/c.pgm": "comments", "faces/SHOUTED.PGM": "maxval15",
            "faces/bits.pbm": "bitmap-raw", "faces/gray.pam": "gray",
            "faces/f.pgm": "maxval5", "faces/f.pam": "gray",
            "faces/g.pgm": "maxval100", "faces/h.pbm": "bitmap-plain", "faces/h.PGM": "maxval15"}
    bad = {"faces/cut.pgm": os.path.join(data, "truncated.pgm"),
           "faces/deeper/photo.pgm": os.path.join(data, "hostile", "png-image.png"),
           "faces/g.PAM": os.path.join(data, "truncated.pgm")}
    pairs = [("faces/f.pgm", "faces/f.pam"), ("faces/g.pgm", "faces/g.PAM"),
             ("faces/h.pbm", "faces/h.PGM")]
    os.makedirs(os.path.join(work, "faces", "deeper"))
    for name, stem in good.items():
        shutil.copy(fixture(stem), os.path.join(work, name))
    for name, source in bad.items():
        shutil.copy(source, os.path.join(work, name))
    return {name: os.path.join(data, stem + ".fs") for name, stem in good.items()}, list(bad), pairs


def check_outputs(work, good, bad, pairs, stderr):
    """Each output is one input's whole conversion; of two inputs with one
    output, whichever comes first is converted and the other named."""
    failures = []
    paired = {name for pair in pairs for name in pair}
    output = lambda name: os.path.join(work, os.path.splitext(name)[0] + ".fs")
    for name, expected in good.items():
        if name in paired:
            continue
        if not os.path.exists(output(name)):
            failures.append(f"no output for {name}")
        elif open(output(name), "rb").read() != open(expected, "rb").read():
            failures.append(f"{output(name)} differs from {expected}")
    for name in bad:
        if name not in paired and os.path.exists(output(name)):
            failures.append(f"output left behind for the failing {name}")
        if name not in stderr:
            failures.append(f"no message names the failing {name}: {stderr}")
    for pair in pairs:
        out = os.path.splitext(pair[0])[0] + ".fs"
        named = [name for name in pair if f"skipped, {out} is " in stderr and
                 f"'s: {name}\n" in stderr]
        if len(named) != 1:
            failures.append(f"not one of {pair} is named as skipped: {stderr}")
            continue
        first = pair[1 - pair.index(named[0])]
        if f"skipped, {out} is {first}'s: {named[0]}" not in stderr:
            failures.append(f"{named[0]}'s message does not name {first}: {stderr}")
        if first in bad:
            if os.path.exists(output(first)):
                failures.append(f"output left behind for the failing {first}")
        elif not os.path.exists(output(first)):
            failures.append(f"no output for {first}")
        elif open(output(first), "rb").read() != open(good[first], "rb").read():
            failures.append(f"{out} is not {first}'s conversion")
    return failures


def find_xargs(script, work, env, data):
    good, bad, pairs = graymap_folder(work, data)
    # The user's own FaceSaver file beside a graymap is left alone.
    shutil.copy(os.path.join(data, "maxval5.pgm"), os.path.join(work, "faces", "own.pgm"))
    with open(os.path.join(work, "faces", "own.fs"), "w") as own:
        own.write("the user's\n")
    failures = []
    # Run again over the outputs of the run before, as a user would.
    for _ in range(3):
        done = run(script, work, env)
        failures += check_outputs(work, good, bad, pairs, done.stderr)
        if done.returncode != 123:
            failures.append(f"exit status {done.returncode}, expected 123 (some files failed)")
        if "skipped, faces/own.fs exists: faces/own.pgm" not in done.stderr:
            failures.append(f"own.pgm, whose output exists, is not named: {done.stderr}")
    if open(os.path.join(work, "faces", "own.fs")).read() != "the user's\n":
        failures.append("the user's own.fs was changed or removed")
    return failures


def parallel_hosts(script, work, env, data):
    if shutil.which("parallel") is None:
        return "GNU parallel is missing (package parallel)"
    good, bad, pairs = graymap_folder(work, data)
    # The hosts have grayface and what a job's shell needs, but not GNU
    # parallel, which a host need not have.
    host_bin = os.path.join(work, "host-bin")
    os.makedirs(host_bin)
    for tool in ["grayface", "sh", "bash", "perl", "rm", "cat", "mkdir", "env"]:
        os.symlink(shutil.which(tool, path=env["PATH"]), os.path.join(host_bin, tool))
    env = dict(env, PARALLEL_SSH=os.path.join(HERE, "standin_ssh.sh"),
               STANDIN_HOMES=os.path.join(work, "homes"), STANDIN_PATH=host_bin)
    # parallel's notice about citing it is not part of the recipe's output.
    os.makedirs(os.path.join(env["HOME"], ".parallel"), exist_ok=True)
    open(os.path.join(env["HOME"], ".parallel", "will-cite"), "w").close()
    # Enough files for several jobs of 32, to reach the stand-in hosts.
    os.makedirs(os.path.join(work, "faces", "many"))
    for n in range(160):
        name = f"faces/many/{n}.pgm"
        shutil.copy(os.path.join(data, "maxval5.pgm"), os.path.join(work, name))
        good[name] = os.path.join(data, "maxval5.fs")
    failures = []
    for _ in range(3):
        done = run(script, work, env)
        failures += check_outputs(work, good, bad, pairs, done.stderr)
        # A job of 32 files fails where any of its files does: at least one
        # job, at most one for each failed or skipped file.
        if not 1 <= done.returncode <= len(bad) + len(pairs):
            failures.append(f"exit status {done.returncode}: {done.stderr}")
        if "parallel: Warning" in done.stderr:  # e.g. a host's processor count unknown
            failures.append(f"parallel warns: {done.stderr}")
    log = open(os.path.join(work, "convert.log")).read()
    hosts = {line.split("\t")[1] for line in log.splitlines()[1:]}
    if not hosts & {"host1", "host2"}:
        failures.append(f"no job ran on a stand-in host: {sorted(hosts)}")
    return failures


def parallel_send(script, work, env, data):
    """Stand-in hosts that share no folder and have nothing of grayface:
    the program, each file and its output travel with the jobs."""
    if shutil.which("parallel") is None:
        return "GNU parallel is missing (package parallel)"
    if shutil.which("rsync") is None:
        return "rsync is missing (package rsync)"
    good, bad, pairs = graymap_folder(work, data)
    shutil.copy(os.path.realpath(shutil.which("grayface", path=env["PATH"])),
                os.path.join(work, "grayface"))
    host_bin = os.path.join(work, "host-bin")
    os.makedirs(host_bin)
    for tool in ["sh", "bash", "perl", "rm", "cat", "mkdir", "env", "rsync"]:
        os.symlink(shutil.which(tool, path=env["PATH"]), os.path.join(host_bin, tool))
    homes = os.path.join(work, "homes")
    env = dict(env, PARALLEL_SSH=os.path.join(HERE, "standin_ssh.sh"), STANDIN_HOMES=homes,
               STANDIN_PATH=host_bin)
    os.makedirs(os.path.join(env["HOME"], ".parallel"), exist_ok=True)
    open(os.path.join(env["HOME"], ".parallel", "will-cite"), "w").close()
    # The user's own FaceSaver file beside a graymap is left alone.
    shutil.copy(os.path.join(data, "maxval5.pgm"), os.path.join(work, "faces", "own.pgm"))
    with open(os.path.join(work, "faces", "own.fs"), "w") as own:
        own.write("the user's\n")
    failures = []
    for again in range(3):
        done = run(script, work, env)
        failures += check_outputs(work, good, bad, pairs, done.stderr)
        # One job a file: each failed or skipped file fails its job; run
        # again, every output is there already, and each file is skipped.
        expected = len(bad) + len(pairs) + 1 if again == 0 else len(good) + len(bad) + 1
        if done.returncode != expected:
            failures.append(f"exit status {done.returncode}, expected {expected}: {done.stderr}")
        if "skipped, faces/own.fs exists: faces/own.pgm" not in done.stderr:
            failures.append(f"own.pgm, whose output exists, is not named: {done.stderr}")
    if open(os.path.join(work, "faces", "own.fs")).read() != "the user's\n":
        failures.append("the user's own.fs was changed or removed")
    left = [os.path.join(root, name) for root, _, names in os.walk(homes) for name in names]
    if left:
        failures.append(f"left on the hosts: {left}")
    log = open(os.path.join(work, "convert.log")).read()
    if {line.split("\t")[1] for line in log.splitlines()[1:]} != {"host1", "host2"}:
        failures.append(f"the jobs did not run on both hosts: {log}")
    return failures


def make_photos(work):
    """photos/: pictures that convert, with their sizes, and ones that fail."""
    os.makedirs(os.path.join(work, "photos"))
    made = subprocess.run(
        "convert -size 64x48 gradient:red-blue photos/sky.jpg && "
        "convert -size 40x30 gradient: -depth 16 photos/scan.png && "
        "convert -size 32x32 plasma:fractal 'photos/with space.png' && "
        "convert -size 20x10 gradient: photos/IMG_0001.JPG && "
        "convert -size 12x8 gradient: photos/holiday.jpeg && "
        "convert -size 16x16 xc:black photos/good.jpg && "
        "convert -size 8x8 xc:white photos/good.png && "
        "convert -size 200x200 plasma:fractal photos/whole.jpg && "
        "head -c 3000 photos/whole.jpg > photos/truncated.jpg && rm photos/whole.jpg",
        shell=True, cwd=work, capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit(f"FAIL: cannot make the photos: {made.stderr}")
    with open(os.path.join(work, "photos", "broken.jpg"), "w") as broken:
        broken.write("not a picture\n")
    # What is no photo, and must be left as it is: a graymap named after a
    # photo, and a subfolder.
    with open(os.path.join(work, "photos", "good.jpg.pgm"), "w") as kept:
        kept.write("P2 1 1 9 5\n")
    os.makedirs(os.path.join(work, "photos", "older"))
    # good.png shares its output's name with good.jpg, which comes first.
    good = {"photos/sky.jpg": (64, 48), "photos/scan.png": (40, 30),
            "photos/with space.png": (32, 32), "photos/IMG_0001.JPG": (20, 10),
            "photos/holiday.jpeg": (12, 8), "photos/good.jpg": (16, 16)}
    return good, ["photos/broken.jpg", "photos/truncated.jpg"]


def check_face(path, size):
    if not os.path.exists(path):
        return [f"no output {path}"]
    lines = open(path, "rb").read().split(b"\n")
    expected = f"PicData: {size[0]} {size[1]} 8".encode()
    return [] if lines[9] == expected else [f"{path}: {lines[9]!r}, expected {expected!r}"]


def batch(script, work, env, data):
    """grayface-batch on the graymaps and the photos together: what it
    converts, what it names, and a second run that changes nothing."""
    if shutil.which("convert") is None:
        return "ImageMagick's convert is missing (package imagemagick)"
    program = os.path.join(os.path.dirname(os.path.realpath(
        shutil.which("grayface", path=env["PATH"]))), "grayface-batch")
    os.symlink(program, os.path.join(work, "bin", "grayface-batch"))
    good, bad, pairs = graymap_folder(work, data)
    photos_good, photos_bad = make_photos(work)
    output = lambda name: os.path.join(work, os.path.splitext(name)[0] + ".fs")
    failures = []
    done = run(script, work, env)
    if done.returncode != 1:
        failures.append(f"exit status {done.returncode}, expected 1 (some failed)")
    paired = {name for pair in pairs for name in pair}
    for name, expected in good.items():
        if name not in paired and open(output(name), "rb").read() != open(expected, "rb").read():
            failures.append(f"{output(name)} differs from {expected}")
    for pair in pairs:
        first, second = sorted(pair)  # byte order
        if first in good and open(output(first), "rb").read() != open(good[first], "rb").read():
            failures.append(f"{output(first)} is not {first}'s conversion")
        if f"'{second}': skipped: its output " not in done.stderr:
            failures.append(f"{second}, whose output {first}'s is, is not named: {done.stderr}")
    for name, size in photos_good.items():
        failures += check_face(output(name), size)
    if "'photos/good.png': skipped: its output 'photos/good.fs' is that of" not in done.stderr:
        failures.append(f"good.png, whose output good.jpg's is, is not named: {done.stderr}")
    for name in bad + ["photos/truncated.jpg"]:
        if name not in paired and os.path.exists(output(name)):
            failures.append(f"output left behind for the failing {name}")
        if f"'{name}': not converted: " not in done.stderr:
            failures.append(f"the failing {name} is not named: {done.stderr}")
    if "'photos/broken.jpg': skipped: not a picture" not in done.stderr:
        failures.append(f"broken.jpg is not named as no picture: {done.stderr}")
    # Again, over the outputs of the run before, as a user would: nothing
    # changes, and every picture is named as left alone.
    before = {os.path.join(root, name): open(os.path.join(root, name), "rb").read()
              for root, _, names in os.walk(work) for name in names}
    again = run(script, work, env)
    after = {os.path.join(root, name): open(os.path.join(root, name), "rb").read()
             for root, _, names in os.walk(work) for name in names}
    if after != before:
        failures.append("a second run changed files")
    if again.returncode != 1 or "exists: left alone" not in again.stderr:
        failures.append(f"a second run: status {again.returncode}: {again.stderr}")
    return failures


def hint(script, work, env, data):
    """The README's command for photo.jpg is the one the program's message
    gives, and works as written: it converts the photo once, and then leaves
    the output it finds there as it is."""
    if shutil.which("convert") is None:
        return "ImageMagick's convert is missing (package imagemagick)"
    subprocess.run(["convert", "-size", "40x30", "gradient:", "photo.jpg"], cwd=work, check=True)
    refused = run("grayface photo.jpg", work, env)
    given = refused.stderr.partition("e.g. ")[2].rstrip("\n")
    given = given.replace("'photo.jpg'", "photo.jpg").replace("'photo.fs'", "photo.fs")
    written = re.sub(r"[ \t]*\\?\n[ \t]*", " ", script.strip())
    failures = []
    if written != given:
        failures.append(f"the README's command:\n{written}\nthe program's:\n{given}")
    done = run(script, work, env)
    if done.returncode != 0:
        return failures + [f"exit status {done.returncode}: {done.stderr}"]
    output = os.path.join(work, "photo.fs")
    failures += check_face(output, (40, 30))
    before = open(output, "rb").read()
    again = run(script, work, env)
    if again.returncode == 0:
        failures.append("run again, the command succeeded over the photo.fs it found")
    if open(output, "rb").read() != before:
        failures.append("run again, the command changed the photo.fs it found")
    return failures


def hint_route(picture, work, env):
    """What the hint's own command, from grayface's refusal, writes for the
    picture, run on a copy of it in a folder of its own."""
    folder = tempfile.mkdtemp(dir=work)
    copy = "p" + os.path.splitext(picture)[1]
    shutil.copy(picture, os.path.join(folder, copy))
    refused = subprocess.run(["grayface", copy], cwd=folder, env=env, capture_output=True,
                             text=True)
    hint = re.search(r"e\.g\. (.*)", refused.stderr)
    if hint is None:
        return None
    subprocess.run(["sh", "-c", hint.group(1)], cwd=folder, env=env, check=True)
    return open(os.path.join(folder, "p.fs"), "rb").read()


def delegates(script, work, env, data):
    """The delegate file put in the user's ImageMagick configuration by the
    README's two lines: convert then writes the hint route's bytes."""
    if shutil.which("convert") is None:
        return "ImageMagick's convert is missing (package imagemagick)"
    built = os.path.join(os.path.dirname(os.path.realpath(
        shutil.which("grayface", path=env["PATH"]))), "delegates.xml")
    done = run(script.replace("/usr/share/grayface/delegates.xml", built), work, env)
    if done.returncode != 0:
        return [f"the two lines failed: {done.stderr}"]
    failures = []
    pictures = {"photo.jpg": ["-size", "40x30", "gradient:red-blue"],
                "gray16.png": ["-size", "40x30", "gradient:", "-depth", "16"],
                "clear.png": ["-size", "10x10", "xc:rgba(255,0,0,0)"],
                "anim.gif": ["-size", "10x10", "xc:black", "xc:white"]}
    for picture, making in pictures.items():
        subprocess.run(["convert"] + making + [picture], cwd=work, check=True)
        expected = hint_route(os.path.join(work, picture), work, env)
        if expected is None:
            failures.append(f"no hint for {picture}")
            continue
        for output in ["it's a \"face\" " + picture + ".fs", "fs:" + picture + "-face"]:
            converted = subprocess.run(["convert", picture, output], cwd=work, env=env,
                                       capture_output=True, text=True)
            written = os.path.join(work, output.removeprefix("fs:"))
            if converted.returncode != 0 or not os.path.exists(written):
                failures.append(f"convert {picture} {output}: {converted.stderr}")
            elif open(written, "rb").read() != expected:
                failures.append(f"convert {picture} {output}: not the hint route's bytes")
    # A damaged picture fails with -regard-warnings, and leaves no output.
    subprocess.run("head -c 200 photo.jpg > cut.jpg", shell=True, cwd=work, check=True)
    cut = subprocess.run(["convert", "-regard-warnings", "cut.jpg", "cut.fs"], cwd=work, env=env,
                         capture_output=True)
    if cut.returncode == 0:
        failures.append("convert -regard-warnings of a truncated JPEG succeeded")
    return failures


def eight_bits(script, work, env, data):
    """A bitmap, and a graymap of maxval 15, made 8-bit FaceSaver files."""
    if shutil.which("convert") is None:
        return "ImageMagick's convert is missing (package imagemagick)"
    failures = []
    for fixture, size in [("bitmap-raw.pbm", "10 2"), ("maxval15.pgm", "3 1")]:
        shutil.copy(os.path.join(data, fixture), os.path.join(work, "bitmap.pbm"))
        done = run(script, work, env)
        lines = open(os.path.join(work, "face.fs"), "rb").read().split(b"\n")
        if done.returncode != 0 or lines[9] != f"PicData: {size} 8".encode():
            failures.append(f"{fixture}: status {done.returncode}, {lines[9]!r}: {done.stderr}")
    return failures


def checksum(script, work, env, data):
    """The release's folder, as downloaded: one of its files and SHA256SUMS,
    which lists the others too. Checked by coreutils' sha256sum and, where
    it is installed, busybox's."""
    os.chdir(work)
    names = ["grayface-1.1.0.tar.gz", "grayface_1.1.0_amd64.deb",
             "grayface-1.1.0-linux-x86_64.tar.gz", "grayface-1.1.0-win64.zip"]
    for name in names:
        with open(name, "wb") as f:
            f.write(name.encode() * 100)
    sums = subprocess.run(["sha256sum"] + names, capture_output=True, text=True, check=True)
    open("SHA256SUMS", "w").write(sums.stdout)
    for name in names:
        if "linux-x86_64" not in name:
            os.remove(name)
    tools = ["coreutils"]
    busybox = shutil.which("busybox")
    if busybox:
        tools.append("busybox")
    failures = []
    for tool in tools:
        if tool == "busybox":
            os.symlink(busybox, os.path.join(work, "bin", "sha256sum"))
        done = run(script, work, env)
        if done.returncode != 0 or "grayface-1.1.0-linux-x86_64.tar.gz: OK" not in done.stdout:
            failures.append(f"{tool}: status {done.returncode}: {done.stdout}{done.stderr}")
        # A damaged download fails.
        with open("grayface-1.1.0-linux-x86_64.tar.gz", "ab") as f:
            f.write(b"x")
        if run(script, work, env).returncode == 0:
            failures.append(f"{tool}: a damaged file passes")
        with open("grayface-1.1.0-linux-x86_64.tar.gz", "wb") as f:
            f.write(b"grayface-1.1.0-linux-x86_64.tar.gz" * 100)
    if not busybox and not failures:
        return "busybox is missing (package busybox): checked with coreutils only"
    return failures


def quick_start(script, work, env, data):
    # The conversion after the build: the program as the build leaves it.
    command = script.splitlines()[0].split("&& ", 1)[1]
    shown = recipe(sys.argv[2], "quick-start", "output")
    root = os.path.dirname(os.path.abspath(sys.argv[2]))
    done = subprocess.run(["sh", "-c", command.replace("build/grayface", "grayface", 1)],
                          cwd=root, env=env, capture_output=True, text=True)
    if done.returncode != 0 or done.stdout != shown:
        return [f"'{command}' printed {done.stdout!r}, the README shows {shown!r}"]
    return []


def main():
    name, readme, data, program = sys.argv[1:5]
    script = recipe(readme, name)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "bin"))
        os.symlink(os.path.abspath(program), os.path.join(work, "bin", "grayface"))
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"],
                   HOME=home)
        check = {"hint": hint, "find-xargs": find_xargs, "parallel-hosts": parallel_hosts,
                 "batch": batch, "delegates": delegates, "eight-bits": eight_bits,
                 "quick-start": quick_start,
                 "checksum": checksum, "parallel-send": parallel_send}[name]
        failures = check(script, work, env, data)
    if isinstance(failures, str):
        return skip(failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
