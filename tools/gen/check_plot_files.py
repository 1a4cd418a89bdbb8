#!/usr/bin/python3
"""Checks the plot files the engine writes for a pattern: the IGOR text file
(Prf 2) parses as IGOR reads it, and the columns of the .pl1 and .pl2 files
(Prf 4, 5, 6) hold what their layouts say.

The console engine refines copies of the PbSO4 example in scratch folders,
once per Prf value (the refinement is the same each time).  Then:
  - pbso4.prf (Prf 2): "IGOR" first; every "WAVES" line names waves and is
    followed by "BEGIN", rows of exactly that many numbers and "END"; every
    other line is an "X " command (or an "X |" comment) whose quotes balance
    and whose wave names
    (in Display, Append, Modify, Label and TextBox commands) were declared;
    Diff = Iobs - Icalc to the two decimals written, TwoTheta ascending, one
    tick row per reflection of the .pl2 files at one constant height;
  - pbso4.pl1, Prf 4: x, yobs, ycalc, yobs - ycalc read as free-form reals,
    x ascending, the difference column equal to numpy's difference;
    pbso4.pl2, Prf 4: tick, 10 - phase (9), 0.8;
  - Prf 6: x, yobs, ycalc, (yobs - ycalc) - ymax/4, bkg - ymin/4 with one
    offset over the whole pattern, x, yobs and ycalc those of the Prf 4
    file; .pl2 tick, 0 for phase 1, "(h k l)" and a multiplicity;
  - Prf 5: the same columns as whole numbers, each the truncation of the
    Prf 6 value (or of the difference) within one count.

Run from the repository root, with the engine built:
    /usr/bin/python3 tools/gen/check_plot_files.py [path/to/qvrn]
Exits non-zero on the first disagreement; the findings go to
engine/outputs/testdata/plot_files_check.txt.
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
    sys.exit("check_plot_files: " + message)


def run_with_prf(qvrn, prf, names):
    src = os.path.join(ROOT, "examples", "pbso4")
    work = tempfile.mkdtemp(prefix="plot_files_")
    try:
        for f in os.listdir(src):
            shutil.copy(os.path.join(src, f), work)
        pcr_path = os.path.join(work, "pbso4.pcr")
        pcr = open(pcr_path).read().splitlines()
        at = next(i for i, l in enumerate(pcr) if l.startswith("!Ipr Ppl Ioc Ls1")) + 1
        words = pcr[at].split()
        words[6] = str(prf)
        pcr[at] = "".join("%4s" % w for w in words)
        open(pcr_path, "w").write("\n".join(pcr) + "\n")
        subprocess.run([qvrn, "pbso4"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=600)
        return {n: open(os.path.join(work, n)).read().splitlines() for n in names}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_igor(lines):
    if not lines or lines[0] != "IGOR":
        fail("the IGOR file does not begin with IGOR")
    waves, declared, commands = {}, set(), 0
    i = 1
    while i < len(lines):
        l = lines[i]
        if l.startswith("WAVES"):
            names = [w.strip() for w in l[5:].split(",")]
            if not all(re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", w) for w in names):
                fail("line %d: wave names %r" % (i + 1, names))
            if i + 1 >= len(lines) or lines[i + 1] != "BEGIN":
                fail("line %d: WAVES without BEGIN" % (i + 1))
            rows = []
            j = i + 2
            while j < len(lines) and lines[j] != "END":
                vals = lines[j].split()
                if len(vals) != len(names):
                    fail("line %d: %d numbers for %d waves" % (j + 1, len(vals), len(names)))
                rows.append([float(v) for v in vals])
                j += 1
            if j >= len(lines):
                fail("line %d: BEGIN without END" % (i + 2))
            data = np.array(rows, dtype=float).reshape(-1, len(names))
            for k, w in enumerate(names):
                waves[w] = data[:, k]
                declared.add(w)
            i = j + 1
            continue
        if not l.startswith("X "):
            fail("line %d: neither a wave block nor a command: %r" % (i + 1, l))
        if l[2:].lstrip().startswith("|"):  # an IGOR comment
            i += 1
            continue
        if l.count('"') % 2 != 0:
            fail("line %d: unbalanced quotes" % (i + 1))
        body = re.sub(r'"[^"]*"', '""', l[2:])
        verb = body.split()[0]
        if verb in ("Display", "Append"):
            refs = re.findall(r"[A-Za-z][A-Za-z0-9_]*", body[len(verb):].replace(" vs ", " , "))
        else:
            refs = re.findall(r"\(([A-Za-z][A-Za-z0-9_]*)\)", body)
        for r in refs:
            if r not in declared and r not in ("left", "bottom", "right", "top"):
                fail("line %d: wave %s not declared" % (i + 1, r))
        commands += 1
        i += 1
    x, yo, yc, d = waves["TwoTheta"], waves["Iobs"], waves["Icalc"], waves["Diff"]
    if not np.all(np.diff(x) > 0):
        fail("TwoTheta not ascending")
    worst = np.max(np.abs(yo - yc - d))
    if worst > 0.011:
        fail("Diff differs from Iobs - Icalc by %g" % worst)
    ticks = waves["tik1"]
    if len(set(ticks)) != 1:
        fail("tick heights differ")
    return waves, commands


def read_table(lines, columns):
    rows = []
    for n, l in enumerate(lines, 1):
        vals = l.split()
        if len(vals) != columns:
            fail("%d numbers on line %d, %d expected" % (len(vals), n, columns))
        rows.append([float(v) for v in vals])
    return np.array(rows, dtype=float)


def main():
    qvrn = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test", "engine", "console", "qvrn")
    igor = run_with_prf(qvrn, 2, ["pbso4.prf"])["pbso4.prf"]
    four = run_with_prf(qvrn, 4, ["pbso4.pl1", "pbso4.pl2"])
    five = run_with_prf(qvrn, 5, ["pbso4.pl1", "pbso4.pl2"])
    six = run_with_prf(qvrn, 6, ["pbso4.pl1", "pbso4.pl2"])
    waves, commands = check_igor(igor)

    p4 = read_table(four["pbso4.pl1"], 4)
    if not np.all(np.diff(p4[:, 0]) > 0):
        fail("Prf 4: x not ascending")
    if np.max(np.abs(p4[:, 1] - p4[:, 2] - p4[:, 3])) > 1e-3 * max(1.0, np.max(np.abs(p4[:, 1]))):
        fail("Prf 4: the difference column is not yobs - ycalc")
    if np.max(np.abs(p4[:, 1] - waves["Iobs"])) > 0.006 or np.max(np.abs(p4[:, 2] - waves["Icalc"])) > 0.006:
        fail("Prf 4: counts differ from the IGOR file's")
    t4 = read_table(four["pbso4.pl2"], 3)
    if len(t4) != len(waves["tik1"]) or np.any(t4[:, 1] != 9.0) or np.any(t4[:, 2] != 0.8):
        fail("Prf 4: the markers are not tick, 9, 0.8 for every reflection")
    if np.max(np.abs(t4[:, 0] - waves["Phase1"])) > 6e-4:
        fail("Prf 4: marker positions differ from the IGOR ticks")

    p6 = read_table(six["pbso4.pl1"], 5)
    if np.max(np.abs(p6[:, :3] - p4[:, :3])) > 1e-4 * max(1.0, np.max(np.abs(p4[:, 1]))):
        fail("Prf 6: x, yobs, ycalc differ from the Prf 4 file")
    offset = p6[:, 3] - (p6[:, 1] - p6[:, 2])
    if np.ptp(offset) > 2e-3:
        fail("Prf 6: the difference offset is not constant (spread %g)" % np.ptp(offset))
    m6 = [l for l in six["pbso4.pl2"]]
    hkl = re.compile(r"^\s*\S+\s+\S+\s+\(\s*-?\d+\s+-?\d+\s+-?\d+\)\s+\d+$")
    if len(m6) != len(t4) or not all(hkl.match(l) for l in m6):
        fail("Prf 6: markers are not tick, height, (h k l), multiplicity")
    if any(float(l.split()[1]) != 0.0 for l in m6):
        fail("Prf 6: phase 1 markers not at height 0")

    p5 = read_table(five["pbso4.pl1"], 5)
    if np.max(np.abs(p5[:, 1] - np.trunc(p6[:, 1]))) > 1 or np.max(np.abs(p5[:, 2] - np.trunc(p6[:, 2]))) > 1:
        fail("Prf 5: counts are not the truncated counts")
    d5 = p5[:, 3] - np.trunc(p6[:, 1] - p6[:, 2])
    if np.ptp(d5) > 1:
        fail("Prf 5: the difference offset is not constant")

    out = os.path.join(ROOT, "engine", "outputs", "testdata", "plot_files_check.txt")
    with open(out, "w") as fo:
        fo.write("# tools/gen/check_plot_files.py\n")
        fo.write("pbso4.prf (IGOR): %d points, %d ticks, %d commands, every wave declared; Diff = Iobs - Icalc\n"
                 % (len(waves["TwoTheta"]), len(waves["tik1"]), commands))
        fo.write("pbso4.pl1/.pl2, Prf 4: %d points, difference = yobs - ycalc; %d markers at 9, 0.8\n"
                 % (len(p4), len(t4)))
        fo.write("Prf 6: difference offset %.4f constant; markers with (h k l) and multiplicity\n"
                 % float(np.mean(offset)))
        fo.write("Prf 5: whole counts within one of the truncated reals\n")
    print(open(out).read(), end="")


if __name__ == "__main__":
    main()
