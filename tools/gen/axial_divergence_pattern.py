#!/usr/bin/python3
"""A simulated corundum pattern with axial-divergence asymmetry, for the
engine's test that refines S_L and D_L back.

The corundum example of tools/gen/example_patterns.py (the same structure,
|F|^2 from cctbx, widths, background and Poisson counts), on 18 to 88
degrees 2theta, with every peak convoluted with the axial-divergence
weight of Finger, Cox and Jephcoat (J. Appl. Cryst. 27 (1994) 892) for
S/L = 0.045 and D/L = 0.015, on narrower peaks than the
example's:

  Omega(x) = int W(d) PV(x - d) dd / int W(d) dd,   d in [2phi_min, 2theta0]

with h(d) = sqrt(cos^2 d / cos^2 2theta0 - 1),
  cos 2phi_min  = cos 2theta0 sqrt((S + D)^2 + 1),
  cos 2phi_infl = cos 2theta0 sqrt((S - D)^2 + 1),
  W(d) = (S + D - h) / (h cos d)       for 2phi_min <= d <= 2phi_infl,
  W(d) = 2 min(S, D) / (h cos d)       for 2phi_infl <= d <= 2theta0.

The integrals are taken here in double precision by Gauss-Legendre rules
of numpy on the two pieces of the range, the piece next to 2theta0 in
v = sqrt(2theta0 - d), which takes away the 1/sqrt singularity of W there;
the rule is doubled until the profile moves by less than 1e-7 of its peak
(independent of the engine's quadrature, whose nodes are in the angle).

Writes, into engine/console/testdata/:
  axial.dat     X, Y, sigma (XYDATA heading);
  axial.pcr     its control file: the corundum parameters refined from
                perturbed start values, S_L and D_L held at 0.038 and
                0.013 (the test releases them in a second run), AsyLim 90;
  axial_true.txt  the values of the simulation.

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/axial_divergence_pattern.py
"""
import math
import os
import sys

import numpy as np
from cctbx import miller
from cctbx.array_family import flex

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_patterns as ex_mod  # noqa: E402

ROOT = ex_mod.ROOT
OUT = os.path.join(ROOT, "engine", "console", "testdata")
S_L, D_L = 0.045, 0.015
START_S_L, START_D_L = 0.038, 0.013
ASYLIM = 90.0
RANGE = (18.0, 0.02, 62.0)
WIDTHS = (0.0200, -0.0200, 0.0100, 0.0000, 0.0200)  # U V W X Y
HEIGHT = 30000.0
SEED = 20261227


def weight_nodes(tth0, s, d, n):
    """Nodes d_j (degrees) and weights of int W(d) g(d) dd over
    [2phi_min, 2theta0], with n points on each piece."""
    t0 = math.radians(tth0)
    c0 = math.cos(t0)
    phi_min = math.acos(c0 * math.sqrt((s + d) ** 2 + 1.0))
    q = c0 * math.sqrt((s - d) ** 2 + 1.0)
    phi_infl = math.acos(q) if abs(q) <= 1.0 else t0
    x, w = np.polynomial.legendre.leggauss(n)

    def h_of(delta):
        return np.sqrt(np.maximum(np.cos(delta) ** 2 / c0 ** 2 - 1.0, 0.0))

    nodes, weights = [], []
    # Next to 2theta0: delta = t0 - v^2, v in [0, sqrt(t0 - phi_infl)];
    # W dd = 2 min / (h cos delta) 2 v dv, and h ~ v there.
    vmax = math.sqrt(t0 - phi_infl)
    if vmax > 0.0:
        v = 0.5 * vmax * (x + 1.0)
        delta = t0 - v * v
        h = h_of(delta)
        wt = 2.0 * min(s, d) / (h * np.cos(delta)) * 2.0 * v * 0.5 * vmax * w
        nodes.append(delta)
        weights.append(wt)
    # From 2phi_min to 2phi_infl, in the angle itself.
    if phi_infl > phi_min:
        delta = phi_min + 0.5 * (phi_infl - phi_min) * (x + 1.0)
        h = h_of(delta)
        wt = (s + d - h) / (h * np.cos(delta)) * 0.5 * (phi_infl - phi_min) * w
        nodes.append(delta)
        weights.append(wt)
    return np.degrees(np.concatenate(nodes)), np.concatenate(weights)


def axial_profile(xx, pos, h, eta, s, d):
    """The normalised profile at the abscissae xx of a peak at pos."""
    prev = None
    n = 64
    while True:
        nodes, wts = weight_nodes(pos, s, d, n)
        prof = np.zeros_like(xx)
        for dj, wj in zip(nodes, wts):
            prof += wj * ex_mod.pseudo_voigt(xx - dj, h, eta)[0]
        prof /= wts.sum()
        if prev is not None and np.max(np.abs(prof - prev)) <= 1.0e-7 * np.max(prof):
            return prof
        prev = prof
        n *= 2
        if n > 4096:
            raise RuntimeError("quadrature did not settle at %.3f" % pos)


def simulate(ex):
    xs, _ = ex_mod.structure(ex)
    uc = xs.unit_cell()
    lam = ex["lambda"][0]
    t0, step, t1 = ex["range"]
    n = int((t1 - t0) / step + 1.5)
    xx = t0 + step * np.arange(n)
    dmin = lam / (2.0 * math.sin(math.radians(min(t1 + 5.0, 179.0) / 2.0)))
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    ms = ms.select(~ms.sys_absent_flags().data())
    mult = list(ms.multiplicities().data())
    idx = list(ms.indices())
    both = flex.miller_index(idx + [tuple(-v for v in hh) for hh in idx])
    f = miller.set(crystal_symmetry=xs, indices=both, anomalous_flag=True) \
        .structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    nr = len(idx)
    f2 = [0.5 * (abs(f[i]) ** 2 + abs(f[nr + i]) ** 2) for i in range(nr)]
    u, v, w, xw, yw = ex["widths"]
    bragg = np.zeros(n)
    for i, hkl in enumerate(idx):
        st = lam / (2.0 * uc.d(hkl))
        if st >= 1.0:
            continue
        th = math.asin(st)
        t, c = math.tan(th), math.cos(th)
        hg = math.sqrt(max(u * t * t + v * t + w, 1.0e-20))
        hl = max(xw * t + yw / c, 1.0e-10)
        h, eta = ex_mod.tch(hg, hl)
        tth = 2.0 * math.degrees(th)
        intensity = mult[i] * f2[i] / (2.0 * st * st * c)
        pos = tth + ex["zero"]
        lo, hi = np.searchsorted(xx, [pos - ex["wdt"] * h, pos + ex["wdt"] * h])
        if hi <= lo:
            continue
        seg = xx[lo:hi]
        if tth <= ASYLIM:
            prof = axial_profile(seg, pos, h, eta, S_L, D_L)
        else:
            prof = ex_mod.pseudo_voigt(seg - pos, h, eta)[0]
        prof[((seg - pos) / h) ** 2 > ex["wdt"] ** 2] = 0.0
        bragg[lo:hi] += intensity * prof
    scale = float("%.4g" % (ex["height"] / bragg.max()))
    uu = xx / ex["bkpos"] - 1.0
    back = sum(bk * uu ** k for k, bk in enumerate(ex["background"]))
    return xx, scale, scale * bragg + back, xs


def control_file(ex, scale, xs):
    text, rows = ex_mod.control_file(ex, scale, xs)
    lines = text.split("\n")
    at = next(i for i, l in enumerate(lines) if l.startswith("! lambda1"))
    lines[at + 1] = lines[at + 1].replace("  0.0000    0.00    0.0000  0.0000",
                                          "  0.0000  %6.2f    0.0000  0.0000" % ASYLIM)
    # Start values nearer the truth than the example's, for these narrower
    # peaks: the widths 15 % off, the cell 2e-4.
    u, v, w, xw, yw = ex["widths"]
    at = next(i for i, l in enumerate(lines) if l.startswith("!       U"))
    lines[at + 1] = "".join(ex_mod.f(q * 1.15, 11, 6) for q in (u, v, w, xw, yw)) + \
        "   0.000000   0.000000    0"
    at = next(i for i, l in enumerate(lines) if l.startswith("!     a"))
    cell = ex["cell"]
    lines[at + 1] = "".join(ex_mod.f(q * (1.0002 if k < 3 else 1.0), 11, 6)
                            for k, q in enumerate(cell))
    at = next(i for i, l in enumerate(lines) if l.startswith("!  Pref1"))
    n = len(rows)
    lines[at + 1] = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000%9.5f%9.5f" % (
        START_S_L, START_D_L)
    lines[0] = "Al2O3 (corundum), simulated neutron pattern with axial divergence"
    lines[1] = "! Files => DAT-file: axial.dat,  PCR-file: axial"
    lines = [l.replace("corundum.dat", "axial.dat") for l in lines]
    return "\n".join(lines), rows + [("S_L", S_L), ("D_L", D_L)]


def main():
    ex = dict(ex_mod.CORUNDUM)
    ex["name"] = "axial"
    ex["range"] = RANGE
    ex["widths"] = WIDTHS
    ex["height"] = HEIGHT
    xx, scale, ycalc, xs = simulate(ex)
    rng = np.random.default_rng(SEED)
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "axial.dat"), "w") as fo:
        fo.write("XYDATA\n")
        fo.write("INTER    1.0000    1.0000  2  %.4f\n" % ex["range"][1])
        fo.write("! Al2O3 (corundum), simulated neutron pattern, S/L %.3f, D/L %.3f\n" % (S_L, D_L))
        fo.write("! generated by tools/gen/axial_divergence_pattern.py, Poisson counts (seed %d)\n"
                 % SEED)
        fo.write("! %d points\n" % len(xx))
        fo.write("! 2theta (degrees), counts, sigma\n")
        for x, y, s in zip(xx, yobs, sig):
            fo.write("%10.4f %12.1f %10.3f\n" % (x, y, s))
    text, rows = control_file(ex, scale, xs)
    with open(os.path.join(OUT, "axial.pcr"), "w") as fo:
        fo.write(text)
    with open(os.path.join(OUT, "axial_true.txt"), "w") as fo:
        fo.write("# the values axial.dat was simulated with: parameter number, name, value\n")
        for k, (label, value) in enumerate(rows, 1):
            fo.write("%3d  %-10s %.8g\n" % (k, label, value))


if __name__ == "__main__":
    sys.exit(main())
