#!/usr/bin/python3
"""The PbSO4 structure search against an independent peer.

Both programs solve PbSO4 (anglesite, the eleven free coordinates in P n m a)
from the same simulated X-ray intensities, engine/job/testdata/pbso4_sim.int
(tools/gen/pbso4_intensities_fixture.py):

  ours:  qvrn on engine/job/testdata/pbso4_sa.pcr (simulated annealing from a
         random start), seeds 1 .. 10;
  peer:  pyobjcryst (Crystal, DiffractionDataSingleCrystal, MonteCarlo), ten
         runs, each in chunks of 50000 trials until solved or 1 000 000 trials.

A run succeeds when every atom lies within 0.1 A of a true site of its
element (at one of the group's eight origins on the inversion centres, each
atom at its nearest equivalent position; O1, O2 and O3 may trade places)
and, for ours, its R factor is within 1.05 of the R factor at the true
structure (the peer's R at the truth comes before its scale is fitted and
is no measure).  Prints the success counts and the median wall time to
solution of both.  Not run by CTest; run by hand:

    /usr/bin/python3 tools/gen/search_peer_comparison.py build/release/engine/console/qvrn
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TESTDATA = os.path.join(HERE, "..", "..", "engine", "job", "testdata")
CELL = (8.4868, 5.4013, 6.9646)
TRUTH = [("Pb", (0.1879, 0.25, 0.1672), 1.48), ("S", (0.0654, 0.25, 0.6837), 0.74),
         ("O1", (0.9080, 0.25, 0.5955), 2.07), ("O2", (0.1935, 0.25, 0.5433), 1.61),
         ("O3", (0.0812, 0.0273, 0.8088), 1.36)]
OPS = [lambda x: (x[0], x[1], x[2]), lambda x: (-x[0] + .5, -x[1], x[2] + .5),
       lambda x: (-x[0], x[1] + .5, -x[2]), lambda x: (x[0] + .5, -x[1] + .5, -x[2] + .5)]
OPS = OPS + [lambda x, f=f: f((-x[0], -x[1], -x[2])) for f in OPS]


def element(label):
    return label.rstrip("0123456789")


def worst_distance(sites):
    """Each atom at its nearest true site of the same element (atoms of one
    element may trade places), at the best common origin."""
    best = 1e9
    for o in range(8):
        shift = (0.5 * (o & 1), 0.5 * ((o >> 1) & 1), 0.5 * ((o >> 2) & 1))
        worst = 0.0
        for x, (label, _, _) in zip(sites, TRUTH):
            near = 1e9
            for tl, t, _ in TRUTH:
                if element(tl) != element(label):
                    continue
                for op in OPS:
                    y = op(x)
                    d = [y[i] + shift[i] - t[i] for i in range(3)]
                    d = [(v - round(v)) * CELL[i] for i, v in enumerate(d)]
                    near = min(near, math.sqrt(sum(v * v for v in d)))
            worst = max(worst, near)
        best = min(best, worst)
    return best


def ours(qvrn):
    pcr = open(os.path.join(TESTDATA, "pbso4_sa.pcr")).read()
    truth_pcr = pcr
    for (label, t, _), start in zip(TRUTH, ["0.50000  0.25000  0.50000"] * 4 + ["0.50000  0.50000  0.50000"]):
        head = label.ljust(7) + ("PB" if label == "Pb" else "S" if label == "S" else "O").ljust(7)
        truth_pcr = truth_pcr.replace(head + start, head + "%.5f  %.5f  %.5f" % t)
    truth_pcr = truth_pcr.replace("  20.000   0.900   0.100      100        2        0",
                                  "  20.000   0.900   0.100        0        2        1")

    def run(text):
        d = tempfile.mkdtemp()
        try:
            open(os.path.join(d, "pbso4_sa.pcr"), "w").write(text)
            shutil.copy(os.path.join(TESTDATA, "pbso4_sim.int"), d)
            t0 = time.perf_counter()
            out = subprocess.run([qvrn, "pbso4_sa"], cwd=d, capture_output=True, text=True).stdout
            dt = time.perf_counter() - t0
            r = float(re.findall(r"Sol#: 1 <R-factor\(F2\)>:\s*([0-9.]+)", out)[-1])
            return r, dt, out, d
        finally:
            shutil.rmtree(d, ignore_errors=True)

    r_true, _, _, _ = run(truth_pcr)
    results = []
    for seed in range(1, 11):
        text = pcr.replace("  20.000   0.900   0.100      100        2        0     1",
                           "  20.000   0.900   0.100      100        2        0 %5d" % seed)
        r, dt, out, _ = run(text)
        rows = re.findall(r"^ =>\s+((?:\s*-?[0-9]+\.[0-9]{5}){1,8})\s*$", out, re.M)
        v = [float(x) for row in rows[:2] for x in row.split()]
        sites = [(v[0], .25, v[1]), (v[2], .25, v[3]), (v[4], .25, v[5]), (v[6], .25, v[7]), (v[8], v[9], v[10])]
        ok = r <= 1.05 * r_true and worst_distance(sites) < 0.1
        results.append((ok, dt))
    return r_true, results


def peer(runs=10):
    from pyobjcryst.atom import Atom
    from pyobjcryst.crystal import Crystal
    from pyobjcryst.diffractiondatasinglecrystal import DiffractionDataSingleCrystal
    from pyobjcryst.globaloptim import MonteCarlo
    from pyobjcryst.scatteringpower import ScatteringPowerAtom

    d = tempfile.mkdtemp()
    hkl = os.path.join(d, "pbso4.hkl")
    rows = open(os.path.join(TESTDATA, "pbso4_sim.int")).read().splitlines()[3:]
    open(hkl, "w").write("\n".join(" ".join(r.split()[:5]) for r in rows) + "\n")

    keep = []  # the scattering powers live as long as the crystals that use them

    def build(at_truth):
        c = Crystal(CELL[0], CELL[1], CELL[2], "Pnma")
        for label, t, b in TRUTH:
            sp = ScatteringPowerAtom(label, "Pb" if label == "Pb" else "S" if label == "S" else "O")
            sp.SetBiso(b)
            keep.append(sp)
            c.AddScatteringPower(sp)
            x = t if at_truth else (0.5, t[1] if label != "O3" else 0.5, 0.5)
            c.AddScatterer(Atom(x[0], x[1], x[2], label, sp, 1.0))
        data = DiffractionDataSingleCrystal(c)
        data.SetWavelength(1.5406)
        data.ImportHklIobsSigma(hkl, len(rows), 0)
        for i in range(c.GetNbScatterer()):
            a = c.GetScatterer(i)
            if a.GetName() != "O3":
                a.GetPar("y").SetIsFixed(True)
            a.GetPar(3).SetIsFixed(True)
        keep.append((c, data))
        return c, data

    c, data = build(True)
    data.PrepareForRefinement()
    data.GetIcalc()
    r_true = data.GetR()
    results = []
    for run in range(runs):
        c, data = build(False)
        mc = MonteCarlo()
        mc.AddRefinableObj(c)
        mc.AddRefinableObj(data)
        t0 = time.perf_counter()
        ok = False
        for chunk in range(20):
            mc.Optimize(50000, True, 0.0)
            sites = [(c.GetScatterer(i).X, c.GetScatterer(i).Y, c.GetScatterer(i).Z) for i in range(5)]
            # The peer's R at the truth is taken before its scale is fitted, so
            # it is no measure of success: the sites alone decide.
            if worst_distance(sites) < 0.1:
                ok = True
                break
        results.append((ok, time.perf_counter() - t0))
    shutil.rmtree(d, ignore_errors=True)
    return r_true, results


def report(name, r_true, results):
    times = [t for ok, t in results if ok]
    med = float(np.median(times)) if times else float("nan")
    print("%-6s R(true) %.4f  solved %d of %d  median time to solution %.3f s" %
          (name, r_true, len(times), len(results), med))


def main():
    qvrn = os.path.abspath(sys.argv[1])
    report("ours", *ours(qvrn))
    report("peer", *peer())


if __name__ == "__main__":
    main()
