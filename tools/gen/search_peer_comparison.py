#!/usr/bin/python3
"""The PbSO4 structure search against an independent peer.

Both programs solve PbSO4 (anglesite, the eleven free coordinates in P n m a)
from the same simulated X-ray intensities, engine/job/testdata/pbso4_sim.int
(tools/gen/pbso4_intensities_fixture.py):

  ours:  qvrn on engine/job/testdata/pbso4_sa.pcr (simulated annealing from a
         random start), seeds 1 .. 10;
  peer:  pyobjcryst (Crystal, DiffractionDataSingleCrystal, MonteCarlo), ten
         runs, each in chunks of 50000 trials until solved or 1 000 000 trials.

and from the PbSO4 example's powder pattern, examples/pbso4/pbso4.dat:

  ours:  qvrn on a profile-matching fit of the pattern (the example's control
         file with Jbt 2, the zero, background, profile and cell at the values
         the pattern was made with) that writes the points file and the
         regrouped intensities, then engine/job/testdata/pbso4_points_sa.pcr
         (annealing against the profile points, 100 temperatures of 50
         cycles), seeds 1 .. 10;
  peer:  pyobjcryst (Crystal, PowderPattern with its Cu K-alpha1/K-alpha2
         radiation, the background of our points file interpolated, a
         pseudo-Voigt profile of the same widths, MonteCarlo with its own
         parallel tempering and smart schedule), ten runs, checked every
         100 000 trials until solved or 600 000 trials (its schedule starts
         again with every call: calls of 20 000 trials never settle, and
         solve no run in 200 000 trials).

A run succeeds when every atom lies within 0.1 A of a true site of its
element (at one of the group's eight origins on the inversion centres, each
atom at its nearest equivalent position; O1, O2 and O3 may trade places)
and, for ours, its R factor is within 1.05 of the R factor at the true
structure; for the peer on the powder pattern, its Rw within 1.05 of the
Rw at the truth (its single-crystal R at the truth comes before its scale
is fitted and is no measure).  Prints the success counts and the median
time to solution of both: for the single-crystal intensities the wall time
of the whole run (ours) or to the end of the solving chunk (the peer); for
the powder pattern processor times, ours that of the whole run with the
matching fit (qvrn cannot be stopped at its first solution from here), the
peer's to the end of the solving chunk, or of the whole run when none
solves.  scripts/bench times both to their first solution
(bench/search_bench.cpp, PbSO4Search).  Not run by CTest; run by hand:

    /usr/bin/python3 tools/gen/search_peer_comparison.py build/release/bin/qvrn [powder]

("powder" runs the powder-pattern comparison alone.)
"""
import math
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TESTDATA = os.path.join(HERE, "..", "..", "engine", "job", "testdata")
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "pbso4")
# The cell the example pattern was made with (examples/pbso4/true_values.txt).
POWDER_CELL = (8.48, 5.397, 6.959)
# The peer's pseudo-Voigt: the factor on the example's Gaussian U, V, W and
# the Lorentzian share, chosen for the lowest Rw at the true structure.
PROFILE = [1.4, 0.5]
CELL = (8.4868, 5.4013, 6.9646)
TRUTH = [("Pb", (0.1879, 0.25, 0.1672), 1.48), ("S", (0.0654, 0.25, 0.6837), 0.74),
         ("O1", (0.9080, 0.25, 0.5955), 2.07), ("O2", (0.1935, 0.25, 0.5433), 1.61),
         ("O3", (0.0812, 0.0273, 0.8088), 1.36)]
OPS = [lambda x: (x[0], x[1], x[2]), lambda x: (-x[0] + .5, -x[1], x[2] + .5),
       lambda x: (-x[0], x[1] + .5, -x[2]), lambda x: (x[0] + .5, -x[1] + .5, -x[2] + .5)]
OPS = OPS + [lambda x, f=f: f((-x[0], -x[1], -x[2])) for f in OPS]


def element(label):
    return label.rstrip("0123456789")


def worst_distance(sites, cell=CELL):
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
                    d = [(v - round(v)) * cell[i] for i, v in enumerate(d)]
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
        ok = r <= 1.05 * r_true and worst_distance(solution_sites(out)) < 0.1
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


def matching_control():
    """The example's control file as the profile-matching fit of the
    search test (engine/job/search_test.cpp)."""
    pcr = open(os.path.join(EXAMPLE, "pbso4.pcr")).read()
    for a, b in [("   0   0   1   0   0   0   1  10   0   0   0", "  -1   0   1   0   0   0   0  10   0   0   0"),
                 ("      29    !Number", "       0    !Number"), ("\n  20  0.10  1.00", "\n   8  0.10  1.00"),
                 ("  0.00000   11.00  0.00000", " -0.02500    0.00  0.00000"),
                 ("     135.000       0.000       0.000", "     150.000     -40.000      60.000"),
                 ("       21.00       31.00       41.00", "        0.00        0.00        0.00"),
                 ("\n       51.00      0.000", "\n        0.00      0.000"),
                 ("   0.014300  -0.012000   0.012000   0.021000   0.026000",
                  "   0.011000  -0.015000   0.010000   0.030000   0.020000"),
                 ("     61.000     71.000     81.000     91.000    101.000",
                  "      0.000      0.000      0.000      0.000      0.000"),
                 ("   8.486784   5.401318   6.964567", "   8.480000   5.397000   6.959000"),
                 ("  111.00000  121.00000  131.00000", "    0.00000    0.00000    0.00000"),
                 ("141.00     0.00   151.00   161.00", "  0.00     0.00     0.00     0.00"),
                 ("171.00     0.00   181.00   191.00", "  0.00     0.00     0.00     0.00"),
                 ("201.00     0.00   211.00   221.00", "  0.00     0.00     0.00     0.00"),
                 ("231.00     0.00   241.00   251.00", "  0.00     0.00     0.00     0.00"),
                 ("261.00   271.00   281.00   291.00", "  0.00     0.00     0.00     0.00"),
                 ("   5   0   0   0   0   0   0           0.0000   0   0\n",
                  "   5   0   0   2   0   0   0           0.0000   0   1\n"
                  "!Jvi Jdi Hel Sol Mom Ter N_Domains\n  11   0   0   0   0   0   0\n")]:
        assert a in pcr, a
        pcr = pcr.replace(a, b, 1)
    return pcr


def at_truth(pcr):
    """The search control file started at the true structure, without
    temperature steps."""
    for (label, t, _), start in zip(TRUTH, ["0.50000  0.25000  0.50000"] * 4 + ["0.50000  0.50000  0.50000"]):
        head = label.ljust(7) + ("PB" if label == "Pb" else "S" if label == "S" else "O").ljust(7)
        pcr = pcr.replace(head + start, head + "%.5f  %.5f  %.5f" % t)
    lines = pcr.split("\n")
    i = next(k for k, l in enumerate(lines) if l.startswith("! T_ini")) + 1
    v = lines[i].split()
    v[3], v[5] = "0", "1"
    lines[i] = " ".join(v)
    return "\n".join(lines)


def schedule(pcr, num_temps, cycles):
    lines = pcr.split("\n")
    i = next(k for k, l in enumerate(lines) if l.startswith("! T_ini")) + 1
    v = lines[i].split()
    v[3] = str(num_temps)
    lines[i] = " ".join(v)
    i = next(k for k, l in enumerate(lines) if l.startswith("! NCyclM")) + 1
    v = lines[i].split()
    v[0] = str(cycles)
    lines[i] = " ".join(v)
    return "\n".join(lines)


def with_seed(pcr, seed):
    lines = pcr.split("\n")
    i = next(k for k, l in enumerate(lines) if l.startswith("! T_ini")) + 1
    v = lines[i].split()
    v[6] = str(seed)
    lines[i] = " ".join(v)
    return "\n".join(lines)


def solution_sites(out):
    """The sites of solution 1 from the rows of values after its line."""
    out = out[out.rindex("Sol#: 1"):]
    rows = re.findall(r"^ =>\s+((?:\s*-?[0-9]+\.[0-9]{4}){1,8})\s*$", out, re.M)
    v = [float(x) for row in rows[:2] for x in row.split()]
    return [(v[0], .25, v[1]), (v[2], .25, v[3]), (v[4], .25, v[5]), (v[6], .25, v[7]), (v[8], v[9], v[10])]


def children_cpu():
    """The processor seconds of the finished child processes."""
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def ours_powder(qvrn):
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(EXAMPLE, "pbso4.dat"), work)
        open(os.path.join(work, "pbso4.pcr"), "w").write(matching_control())
        t0 = children_cpu()
        subprocess.run([qvrn, "pbso4"], cwd=work, capture_output=True, text=True)
        t_matching = children_cpu() - t0
        # The CTest case runs the short schedule of the file (50 temperatures
        # of 30 cycles); the comparison runs 100 of 50, which the file's
        # schedule solves 8 of 10 seeds without.
        sa = schedule(open(os.path.join(TESTDATA, "pbso4_points_sa.pcr")).read(), 100, 50)

        def run(text):
            open(os.path.join(work, "pbso4_sa.pcr"), "w").write(text)
            t0 = children_cpu()
            out = subprocess.run([qvrn, "pbso4_sa"], cwd=work, capture_output=True, text=True).stdout
            dt = children_cpu() - t0
            r = float(re.findall(r"Sol#: 1 <Rp-Factor\(y\)>:\s*([0-9.]+)", out)[-1])
            return r, dt, out

        r_true, _, _ = run(at_truth(sa))
        results = []
        for seed in range(1, 11):
            r, dt, out = run(with_seed(sa, seed))
            ok = r <= 1.05 * r_true and worst_distance(solution_sites(out), POWDER_CELL) < 0.1
            # The time to solution counts the matching fit that made the points.
            results.append((ok, dt + t_matching))
        points = open(os.path.join(work, "pbso4.spr")).read().splitlines()
        return r_true, results, points
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The peer's set-up on the powder pattern: trials per check of its best
# configuration and the most checks of a run, with its own algorithm and
# schedules (parallel tempering, the smart temperature schedule: the
# defaults it recommends).  Under it the peer solves most runs at the first
# or second check; its options may be set by name (the choice's number).
POWDER_CHUNK = 100000
POWDER_CHUNKS = 6
POWDER_OPTIONS = {}


def powder_model(points):
    """The peer's model of the powder pattern: build(at_truth) makes the
    crystal and the pattern (at the true structure or at the start), and
    the Rw at the truth."""
    from pyobjcryst.atom import Atom
    from pyobjcryst.crystal import Crystal
    from pyobjcryst.powderpattern import PowderPattern, ReflectionProfileType
    from pyobjcryst.scatteringpower import ScatteringPowerAtom

    rows = [l.split() for l in open(os.path.join(EXAMPLE, "pbso4.dat")).read().splitlines()[3:]]
    rows = [r for r in rows if len(r) == 3 and not r[0].startswith("!")]
    tt = np.array([float(r[0]) for r in rows])
    y = np.array([float(r[1]) for r in rows])
    # The background at the listed points of our points file (2theta, backg).
    bx, by = [], []
    for l in points[4:]:
        v = l.split()
        if len(v) == 11 and l[:24].strip():
            bx.append(float(v[8]))
            by.append(float(v[7]))
    bx, by = np.array(bx[::10] + [tt[-1]]), np.array(by[::10] + [by[-1]])
    bx[0] = min(bx[0], tt[0])
    keep = []
    deg = math.pi / 180.0

    def build(at_truth):
        c = Crystal(POWDER_CELL[0], POWDER_CELL[1], POWDER_CELL[2], "Pnma")
        for label, t, b in TRUTH:
            sp = ScatteringPowerAtom(label, "Pb" if label == "Pb" else "S" if label == "S" else "O")
            sp.SetBiso(b)
            keep.append(sp)
            c.AddScatteringPower(sp)
            x = t if at_truth else (0.5, t[1] if label != "O3" else 0.5, 0.5)
            c.AddScatterer(Atom(x[0], x[1], x[2], label, sp, 1.0))
        p = PowderPattern()
        p.SetWavelength("Cu")
        p.SetPowderPatternX(tt * deg)
        p.SetPowderPatternObs(y)
        p.GetPar("Zero").SetValue(-0.025 * deg)
        bg = p.AddPowderPatternBackground()
        bg.SetInterpPoints(bx * deg, by)
        bg.FixAllPar()
        d = p.AddPowderPatternDiffraction(c)
        # U, V, W of the example's Gaussian widths (deg^2 to rad^2), a fixed
        # Lorentzian share.
        d.SetReflectionProfilePar(ReflectionProfileType.PROFILE_PSEUDO_VOIGT, PROFILE[0] * 0.010 * deg * deg,
                                  PROFILE[0] * 0.011 * deg * deg, PROFILE[0] * -0.015 * deg * deg, PROFILE[1], 0.0)
        for i in range(c.GetNbScatterer()):
            a = c.GetScatterer(i)
            if a.GetName() != "O3":
                a.GetPar("y").SetIsFixed(True)
            a.GetPar(3).SetIsFixed(True)
        c.GetPar("a").SetIsFixed(True)
        c.GetPar("b").SetIsFixed(True)
        c.GetPar("c").SetIsFixed(True)
        keep.append((c, p, d, bg))
        return c, p

    c, p = build(True)
    p.Prepare()
    p.FitScaleFactorForRw()
    return build, p.GetRw()


def powder_run(build, r_true, chunk=POWDER_CHUNK, chunks=POWDER_CHUNKS, options=None):
    """One run of the peer: (solved, seconds).  The time to solution:
    processor time from the building of the model to the end of the first
    check whose best configuration (the one MonteCarlo leaves) has every
    atom within 0.1 A of a true site and an Rw within 1.05 of the truth's;
    the whole run when none has."""
    from pyobjcryst.globaloptim import MonteCarlo

    t0 = time.process_time()
    c, p = build(False)
    mc = MonteCarlo()
    for name, choice in (POWDER_OPTIONS if options is None else options).items():
        for i in range(mc.GetNbOption()):
            if mc.GetOption(i).GetName() == name:
                mc.GetOption(i).SetChoice(choice)
    mc.AddRefinableObj(c)
    mc.AddRefinableObj(p)
    for _ in range(chunks):
        mc.Optimize(chunk, True, 0.0)
        sites = [(c.GetScatterer(i).X, c.GetScatterer(i).Y, c.GetScatterer(i).Z) for i in range(5)]
        if worst_distance(sites, POWDER_CELL) < 0.1:
            p.FitScaleFactorForRw()
            if p.GetRw() <= 1.05 * r_true:
                return True, time.process_time() - t0
    return False, time.process_time() - t0


def peer_powder(points, runs=10):
    build, r_true = powder_model(points)
    return r_true, [powder_run(build, r_true) for _ in range(runs)]


def report(name, r_true, results):
    """The success count and the median over all runs of the time to
    solution (of the whole run for a run that never solved)."""
    solved = sum(1 for ok, _ in results if ok)
    med = float(np.median([t for _, t in results])) if results else float("nan")
    print("%-6s R(true) %.4f  solved %d of %d  median time to solution %.3f s" %
          (name, r_true, solved, len(results), med))


def main():
    qvrn = os.path.abspath(sys.argv[1])
    if sys.argv[2:] != ["powder"]:
        print("From the simulated single-crystal intensities:")
        report("ours", *ours(qvrn))
        report("peer", *peer())
    print("From the powder pattern:")
    r_true, results, points = ours_powder(qvrn)
    report("ours", r_true, results)
    report("peer", *peer_powder(points))


if __name__ == "__main__":
    main()
