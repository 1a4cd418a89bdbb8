#!/usr/bin/python3
"""Checks that the Grace project file the engine writes for a pattern (Prf 7)
is well formed and holds the pattern it describes.

The console engine refines a copy of the PbSO4 example with Prf 7 in a
scratch folder; then pbso4.agr must
  - hold only comment lines ("#"), commands ("@" and a keyword, quotes
    balanced) and data lines of two numbers;
  - give each "@target G0.Sn" a "@type xy" line and points up to the next
    command: sets 0 to 2 one point per data point (no excluded region in the
    example), ascending in x from "world xmin" to "world xmax"; set 3 one
    tick per reflection at height 0 (one phase);
  - have the difference set equal to observed - calculated - ymax/4 (ymax the
    "world ymax") at every point, and "world ymin" its smallest value.

Run from the repository root, with the engine built:
    /usr/bin/python3 tools/gen/check_grace_file.py [path/to/qvrn]
Exits non-zero on the first disagreement; the finding goes to
engine/outputs/testdata/grace_file_check.txt.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fail(message):
    sys.exit("check_grace_file: " + message)


def main():
    qvrn = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test", "engine", "console", "qvrn")
    src = os.path.join(ROOT, "examples", "pbso4")
    work = tempfile.mkdtemp(prefix="grace_")
    try:
        for f in os.listdir(src):
            shutil.copy(os.path.join(src, f), work)
        pcr_path = os.path.join(work, "pbso4.pcr")
        pcr = open(pcr_path).read().splitlines()
        at = next(i for i, l in enumerate(pcr) if l.startswith("!Ipr Ppl Ioc Ls1")) + 1
        words = pcr[at].split()
        words[6] = "7"
        pcr[at] = "".join("%4s" % w for w in words)
        open(pcr_path, "w").write("\n".join(pcr) + "\n")
        subprocess.run([qvrn, "pbso4"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=600)
        lines = open(os.path.join(work, "pbso4.agr")).read().splitlines()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    command = re.compile(r"^@ *[A-Za-z][A-Za-z0-9_.]*( .*)?$")
    number = r"[-+]?\d+(\.\d*)?([eE][-+]?\d+)?"
    data = re.compile(r"^\s*" + number + r"\s+" + number + r"\s*$")
    sets, current, world = {}, None, {}
    for n, l in enumerate(lines, 1):
        if l.startswith("#"):
            continue
        if l.startswith("@"):
            if not command.match(l) or l.count('"') % 2:
                fail("line %d is not a well-formed command: %r" % (n, l))
            m = re.match(r"@target G0\.S(\d)$", l)
            if m:
                current = int(m.group(1))
                sets[current] = []
                if lines[n] != "@type xy":
                    fail("set %d without its type line" % current)
                continue
            m = re.match(r"@    world (xmin|xmax|ymin|ymax)\s+(\S+)$", l)
            if m:
                world[m.group(1)] = float(m.group(2))
            if current is not None and l != "@type xy":
                fail("line %d: a command inside the data of set %d" % (n, current))
            continue
        if not data.match(l) or current is None:
            fail("line %d is neither a command nor a point: %r" % (n, l))
        sets[current].append([float(w) for w in l.split()])
    if sorted(sets) != [0, 1, 2, 3]:
        fail("sets %r" % sorted(sets))
    s0, s1, s2, s3 = (np.array(sets[k]) for k in range(4))
    if not (len(s0) == len(s1) == len(s2)) or len(s0) < 100:
        fail("point counts %d %d %d" % (len(s0), len(s1), len(s2)))
    if np.any(np.diff(s0[:, 0]) <= 0) or abs(s0[0, 0] - world["xmin"]) > 1e-4 or abs(s0[-1, 0] - world["xmax"]) > 1e-4:
        fail("x of the points")
    expected = s0[:, 1] - s1[:, 1] - world["ymax"] / 4
    if np.max(np.abs(s2[:, 1] - expected)) > 2e-3 * max(1.0, world["ymax"]) / 1000:
        fail("difference set off by %g" % np.max(np.abs(s2[:, 1] - expected)))
    if abs(s2[:, 1].min() - world["ymin"]) > 0.01:
        fail("world ymin %g, smallest difference %g" % (world["ymin"], s2[:, 1].min()))
    if len(s3) == 0 or np.any(s3[:, 1] != 0):
        fail("ticks of one phase")
    result = ("pbso4.agr: %d commands well formed; sets of %d, %d, %d points and %d ticks as the pattern gives them"
              % (sum(1 for l in lines if l.startswith("@")), len(s0), len(s1), len(s2), len(s3)))
    print(result)
    with open(os.path.join(ROOT, "engine", "outputs", "testdata", "grace_file_check.txt"), "w") as out:
        out.write("# tools/gen/check_grace_file.py\n" + result + "\n")


if __name__ == "__main__":
    main()
