#!/usr/bin/python3
"""Refines the PbSO4 example with a Fourier-filtered background (Nba -2),
records the outcome and writes the control file of the engine's whole-run
test of it.

The variant of the example's control file replaces the polynomial
background by the filter's window (10 and 200 points) and renumbers the refined
parameters that follow the three background coefficients; the starting
background is a flat .bac file of 130 counts.  Two starts: the example's own
(shifted atoms, no Lorentzian part, 60 cycles) and the values the example's
polynomial refinement reaches (20 cycles).  The console engine refines each in
a scratch folder; the script checks that the run ends normally, reads the
chi-square of every cycle and the final background of the powder-profile CIF
(its largest step from the mean of its neighbours, and its largest relative
difference from the simulated background 200 points away from the ends) and
writes engine/outputs/testdata/fourier_background_run.txt.  The variant of
the refined start with window 200 is engine/console/testdata/pbso4_fourier.pcr,
that of the example's start with window 200 and 20 cycles
engine/console/testdata/pbso4_fourier_start.pcr.

Filtering after each cycle the residual that the cycle's shifts came from
(the earlier form) gave, with window 200, from the example's start chi2 53.5,
85.1, 32.7, 62.9, 18.1, 34.5, ... 67.4 at cycle 20 and 647 at 32; from the
refined start it took 47 cycles (16.9, 8.4, 4.5, ... 0.995).

Run from the repository root, with the engine built:
    /usr/bin/python3 tools/gen/fourier_background_example.py [path/to/qvrn]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESULT = os.path.join(ROOT, "engine", "outputs", "testdata", "fourier_background_run.txt")
FIXTURE = os.path.join(ROOT, "engine", "console", "testdata", "pbso4_fourier.pcr")
FIXTURE_START = os.path.join(ROOT, "engine", "console", "testdata", "pbso4_fourier_start.pcr")


def fail(message):
    sys.exit("fourier_background_example: " + message)


def variant(pcr, window):
    lines = pcr.split("\n")
    job = next(i for i, l in enumerate(lines) if l.startswith("!Job")) + 1
    words = lines[job].split()
    words[2] = "-2"
    lines[job] = "".join("%4s" % w for w in words)
    mat = next(i for i, l in enumerate(lines) if l.startswith("!Mat Pcr NLI Rpa")) + 1
    words = lines[mat].split()
    words[3] = "-1"  # the CIF files, whose profile loop holds the background
    lines[mat] = "".join("%4s" % w for w in words)
    bck = next(i for i, l in enumerate(lines) if l.startswith("!   Background coefficients"))
    lines[bck + 1:bck + 3] = ["%10.2f    Window for Fourier filtering" % window]

    def renumber(m):
        v = float(m.group(0))
        n = int(v // 10)
        if n >= 5 and abs(v - 10 * n - 1.0) < 1e-6:
            t = m.group(0)
            return ("%.*f" % (len(t.split(".")[1]), v - 30)).rjust(len(t))
        return m.group(0)

    out = []
    for i, l in enumerate(lines):
        skip = l.startswith("!") or i in (job, mat, bck + 1)
        out.append(l if skip else re.sub(r"\d+\.\d+", renumber, l))
    text = "\n".join(out)
    return re.sub(r"(\s+)29(\s+!Number of refined parameters)", r"\g<1>26\g<2>", text)


def scratch_copy():
    src = os.path.join(ROOT, "examples", "pbso4")
    work = tempfile.mkdtemp(prefix="fourier_background_")
    for f in os.listdir(src):
        shutil.copy(os.path.join(src, f), work)
    return work


def run_engine(qvrn, work):
    run = subprocess.run([qvrn, "pbso4"], cwd=work, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        fail("the run ended with status %d:\n%s" % (run.returncode, run.stdout[-2000:]))


def refined_example(qvrn):
    """The example's control file after its own (polynomial) refinement."""
    work = scratch_copy()
    try:
        run_engine(qvrn, work)
        return open(os.path.join(work, "pbso4.pcr")).read()
    finally:
        shutil.rmtree(work)


def with_cycles(text, ncy):
    lines = text.split("\n")
    at = next(i for i, l in enumerate(lines) if l.startswith("!NCY")) + 1
    words = lines[at].split()
    lines[at] = "%4d" % ncy + lines[at][len(lines[at]) - len(lines[at].lstrip()) + len(words[0]):]
    return "\n".join(lines)


def refine(qvrn, start, label, window, ncy):
    """Rp, Rwp and Chi2 of the run and its final background."""
    work = scratch_copy()
    try:
        path = os.path.join(work, "pbso4.pcr")
        text = with_cycles(variant(start, window), ncy)
        open(path, "w").write(text)
        n = int((120 - 10) / 0.02 + 1.5)
        with open(os.path.join(work, "pbso4.bac"), "w") as f:
            f.write("flat starting background\n")
            for i in range(0, n, 10):
                f.write(" ".join(["130.0"] * min(10, n - i)) + "\n")
        run_engine(qvrn, work)
        out = open(os.path.join(work, "pbso4.out")).read()
        chi2 = [float(x) for x in re.findall(
            r"WITH ALL NON-EXCLUDED POINTS FOR PATTERN.*\n => R-Factors:\s+\S+\s+\S+\s+Chi2:\s+(\S+)", out)]
        out = out[out.rindex("WITH ALL NON-EXCLUDED POINTS FOR PATTERN"):]
        r = re.search(r"=> R-Factors:\s+(\S+)\s+(\S+)\s+Chi2:\s+(\S+)", out)
        # The final background from the profile CIF's background column.
        import gemmi
        block = gemmi.cif.read_file(os.path.join(work, "pbso4_prof.cif"))[0]
        bk = np.array([float(v) for v in block.find_loop("_pd_proc_intensity_bkg_calc")])
        step = np.max(np.abs(bk[1:-1] - 0.5 * (bk[:-2] + bk[2:]))) if len(bk) > 2 else 0.0
        sim = np.loadtxt(os.path.join(work, "calculated.xy"))[:, 2]
        inner = slice(200, len(bk) - 200)
        off = np.max(np.abs(bk[inner] - sim[inner]) / sim[inner])
        return ("%s, window %g: Rp %s Rwp %s Chi2 %s; Chi2 by cycle %s; %d background values, "
                "largest step from the mean of its neighbours %.3f counts, "
                "largest difference from the simulated background 200 points from the ends %.2f %%"
                % (label, window, r.group(1), r.group(2), r.group(3), " ".join("%g" % c for c in chi2),
                   len(bk), step, 100 * off))
    finally:
        shutil.rmtree(work)


def main():
    qvrn = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test", "engine", "console", "qvrn")
    qvrn = os.path.abspath(qvrn)
    example = open(os.path.join(ROOT, "examples", "pbso4", "pbso4.pcr")).read()
    refined = refined_example(qvrn)
    with open(FIXTURE, "w") as f:
        f.write(with_cycles(variant(refined, 200.0), 12))
    with open(FIXTURE_START, "w") as f:
        f.write(with_cycles(variant(example, 200.0), 20))
    with open(RESULT, "w") as f:
        f.write("# tools/gen/fourier_background_example.py: PbSO4 with Nba -2, flat start of 130\n")
        for start, label, ncy in ((example, "example's start", 60), (refined, "refined start", 20)):
            for window in (10.0, 200.0):
                f.write(refine(qvrn, start, label, window, ncy) + "\n")
    print(open(RESULT).read())


if __name__ == "__main__":
    main()
