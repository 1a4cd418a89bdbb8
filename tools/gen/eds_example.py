#!/usr/bin/python3
"""Simulated energy-dispersive X-ray pattern of the bundled example eds (PbSO4).

PbSO4 (anglesite, P n m a) seen by one energy-dispersive detector at a fixed
angle, profile code 5: every reflection is a pseudo-Voigt of FWHM H and
mixing eta in energy,

  y(E) = background(E) + sum_r Scale m_r d_r^2 |F_r|^2 Omega_r(E - E_r)

with, as the engine forms them:
  E_r       Zero + StE1 / d + StE2 / d^2 (keV);
  H^2       W + V E0 + U E0^2 with E0 = StE1 / d (the Gaussian width is a
            squared FWHM, as for constant wavelength with E0 in the place of
            tan theta);
  eta       X E_s + Shape1, E_s = StE1 / d;
  Omega     the pseudo-Voigt of unit area, cut beyond Wdt H from E_r;
            the reflections those whose StE1 / d and position E_r both lie
            inside the energy range (the engine generates no others);
  d^2       the energy-dispersive Lorentz factor (no polarisation);
  |F|^2     cctbx direct summation with the engine's X-ray coefficients
            (read from orbelin/tables/xray_ff_table_data.cpp), at
            sin(theta)/lambda = 1/(2d), without anomalous dispersion (the
            control file lists the species with f' = f'' = 0);
  background  sum_k B_k (E / Bkpos - 1)^k, k = 0..5.

Counts are drawn from a Poisson distribution with a fixed seed.  The folder
examples/eds/ gets the pattern (energy, counts, sigma with an XYDATA
heading), the control file with perturbed start values, the noiseless
calculated pattern and the true values of the refined parameters by
parameter number.

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/eds_example.py
"""
import math
import os
import sys

import numpy as np
from cctbx import miller

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_patterns as ep  # noqa: E402  (the shared structure builder)

ROOT = ep.ROOT
SEED = 20261228

BANK = 10.0  # detector 2theta, degrees
EDS = {
    "name": "eds",
    "title": "PbSO4 (anglesite), simulated energy-dispersive X-ray pattern, one detector",
    "group": "P n m a",
    "cctbx_group": "P n m a",
    "cell": (8.4800, 5.3970, 6.9590, 90.0, 90.0, 90.0),
    "xray": True,
    "atoms": ep.PBSO4["atoms"],
    "free": ep.PBSO4["free"],
    "range": (14.96, 0.02, 60.72),  # edges between reflections (no peak crosses them)
    "bank": BANK,
    "zero": 0.040,            # keV
    "dtt1": float("%.3f" % (12.398419 / (2.0 * math.sin(math.radians(BANK / 2.0))))),
    "dtt2": 0.0,
    "bkpos": 40.0,
    "wdt": 8.0,
    "background": (90.0, -30.0, 25.0, 0.0, 0.0, 0.0),
    "widths": (2.0e-6, 2.0e-4, 0.0100),  # U V W (keV^2)
    "shape": (0.30, 0.0040),             # Shape1, X
    "height": 15000.0,
}


def structure(ex):
    """The example's structure without anomalous dispersion."""
    xs, species = ep.structure(ex)
    for sc in xs.scatterers():
        sc.fp, sc.fdp = 0.0, 0.0
    return xs, species


def reflection_rows(ex):
    xs, _ = structure(ex)
    uc = xs.unit_cell()
    e0, step, e1 = ex["range"]
    # As the engine generates them: StE1 / d within the energy range.
    dmin, dmax = ex["dtt1"] / e1, ex["dtt1"] / e0
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    ms = ms.select(~ms.sys_absent_flags().data())
    ms = ms.select(ms.d_spacings().data() <= dmax)
    mult = list(ms.multiplicities().data())
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    return [(hkl, uc.d(hkl), mult[i], abs(fc[i]) ** 2) for i, hkl in enumerate(ms.indices())]


def simulate(ex):
    rows = reflection_rows(ex)
    e0, step, e1 = ex["range"]
    n = int((e1 - e0) / step + 1.5)
    xx = e0 + step * np.arange(n)
    u, v, w = ex["widths"]
    shape1, xeta = ex["shape"]
    bragg = np.zeros(n)
    for hkl, d, m, f2 in rows:
        es = ex["dtt1"] / d
        h = math.sqrt(w + v * es + u * es * es)
        eta = xeta * es + shape1
        pos = ex["zero"] + es + ex["dtt2"] / (d * d)
        if pos < e0 or pos > e1:
            continue
        lo, hi = np.searchsorted(xx, [pos - ex["wdt"] * h, pos + ex["wdt"] * h])
        if hi <= lo:
            continue
        prof, xr = ep.pseudo_voigt(xx[lo:hi] - pos, h, eta)
        prof[xr > ex["wdt"] ** 2] = 0.0
        bragg[lo:hi] += m * d * d * f2 * prof
    scale = float("%.4g" % (ex["height"] / bragg.max()))
    uu = xx / ex["bkpos"] - 1.0
    back = sum(bk * uu ** k for k, bk in enumerate(ex["background"]))
    return xx, scale, scale * bragg + back, back


def control_file(ex, scale, xs):
    f = ep.f
    p = ep.Params()
    e0, step, e1 = ex["range"]
    zero_code = p.code("Zero", ex["zero"])
    bkg_codes = [p.code("Bck_%d" % k, ex["background"][k], k < 3) for k in range(6)]
    scale_code = p.code("Scale", scale)
    shape1, xeta = ex["shape"]
    shape_code = p.code("Shape1", shape1)
    u, v, w = ex["widths"]
    width_codes = [0.0, p.code("V", v), p.code("W", w), p.code("X", xeta), 0.0]
    cell = ex["cell"]
    cell_codes = [p.code("Cell_a", cell[0]), p.code("Cell_b", cell[1]),
                  p.code("Cell_c", cell[2]), 0.0, 0.0, 0.0]
    sst = xs.site_symmetry_table()
    order = xs.space_group().order_z()
    atom_lines = []
    for i, (label, typ, x, y, z, b) in enumerate(ex["atoms"]):
        free = ex["free"][label]
        occ = sst.get(i).multiplicity() / order
        codes, values = [], []
        for kind, true in zip("xyzB", (x, y, z, b)):
            c = p.code("%s_%s" % (kind, label), true, kind in free)
            codes.append(c)
            values.append(ep.start(true, kind) if kind in free else true)
        atom_lines.append("%-6s %-4s %s%s%s%s%s   0   0   0    0" % (
            label, typ, f(values[0], 9, 5), f(values[1], 9, 5), f(values[2], 9, 5),
            f(values[3], 9, 5), f(occ, 10, 5)))
        atom_lines.append("              %s%s%s%s%s" % (
            f(codes[0], 9, 2), f(codes[1], 9, 2), f(codes[2], 9, 2), f(codes[3], 9, 2),
            f(0.0, 10, 2)))
    species = sorted({typ for _, typ, *_ in ex["atoms"]})
    bkg0 = [ex["background"][0] * 0.9, 0.0, 0.0, 0.0, 0.0, 0.0]
    cell0 = [c * 1.0006 for c in cell[:3]] + list(cell[3:])
    lines = [
        ex["title"],
        "! Files => DAT-file: %s.dat,  PCR-file: %s" % (ex["name"], ex["name"]),
        "NPATT      1       1 <- Flags",
        "W_PAT   1.000",
        "!Nph Dum Ias Nre Cry Opt Aut",
        "   1   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "   0   5   0   0%4d   0   0   0   0   0   2   0   0   0" % len(species),
        "!",
        "%s.dat" % ex["name"],
        "!Mat Pcr NLI Rpa Sym Sho",
        "   0   1   0   0   0   0",
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "   0   0   1   0   0   0   1  10   0   0   0",
        "!  Bkpos        Wdt    Iabscor",
        "%s%s     0" % (f(ex["bkpos"], 12, 3), f(ex["wdt"], 8, 2)),
        "!NCY  Eps  R_at  R_an  R_pr  R_gl",
        "  20  0.10  1.00  1.00  1.00  1.00",
        "!      Emin      <Step>       Emax",
        "%s%s%s" % (f(e0, 11, 4), f(step, 11, 6), f(e1, 11, 4)),
        "!",
        "! Additional scattering factors: the table's coefficients, no dispersion",
    ] + ["%-4s     0.00000    0.00000   2" % typ.upper() for typ in species] + [
        "!",
        "%8d    !Number of refined parameters" % len(p.rows),
        "!",
        "!    Zero    Code      StE1    Code      StE2    Code   2ThetaBank",
        "%s%s%s    0.00%s    0.00%s  0.00   0" % (
            f(0.0, 10, 3), f(zero_code, 8, 2), f(ex["dtt1"], 10, 3), f(ex["dtt2"], 10, 3),
            f(ex["bank"], 10, 3)),
        "!   Background coefficients/codes  for Pattern#  1",
        "".join(f(v, 12, 3) for v in bkg0),
        "".join(f(c, 12, 2) for c in bkg_codes),
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
        "!-------------------------------------------------------------------------------",
        ex["title"].split(",")[0],
        "!",
        "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
        "%4d   0   0   0   0   0   0           0.0000   0   0" % len(ex["atoms"]),
        "!Contributions (0/1) of this phase to the  1 patterns",
        " 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
        "   0   5    0      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "%-25s<--Space group symbol" % ex["group"],
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    ] + atom_lines + [
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        "%s%s   0.00000   0.00000   0.00000   0.00000       0" % (
            f(scale * 0.85, 14, 9), f(shape1 + 0.1, 10, 5)),
        "%12.2f%10.3f     0.000     0.000     0.000     0.000" % (scale_code, shape_code),
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        "%s%s%s%s   0.000000   0.000000   0.000000    0" % (
            f(u, 11, 6), f(v * 1.5, 11, 6), f(w * 1.3, 11, 6), f(xeta * 0.5, 11, 6)),
        "".join(f(c, 11, 3) for c in width_codes) + "      0.000      0.000",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "".join(f(v, 11, 6) for v in cell0),
        "".join(f(c, 11, 5) for c in cell_codes),
        "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
        "     0.00     0.00     0.00     0.00     0.00     0.00",
    ]
    return "\n".join(lines) + "\n", p.rows


def write_example(ex):
    folder = os.path.join(ROOT, "examples", ex["name"])
    os.makedirs(folder, exist_ok=True)
    xs, _ = structure(ex)
    xx, scale, ycalc, back = simulate(ex)
    rng = np.random.default_rng(SEED)
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    with open(os.path.join(folder, ex["name"] + ".dat"), "w") as fo:
        # The heading is six lines: XYDATA and five more.
        fo.write("XYDATA\n")
        fo.write("TEMP   295.0\n")
        fo.write("! detector 2theta %.1f degrees\n" % ex["bank"])
        fo.write("! %s\n" % ex["title"])
        fo.write("! generated by tools/gen/eds_example.py, Poisson counts (seed %d)\n" % SEED)
        fo.write("! energy (keV), counts, sigma\n")
        for x, y, s in zip(xx, yobs, sig):
            fo.write("%10.4f %12.1f %10.3f\n" % (x, y, s))
    text, rows = control_file(ex, scale, xs)
    with open(os.path.join(folder, ex["name"] + ".pcr"), "w") as fo:
        fo.write(text)
    with open(os.path.join(folder, "true_values.txt"), "w") as fo:
        fo.write("# %s: the values the pattern was simulated with\n" % ex["title"])
        fo.write("# parameter number, name, true value (the control file starts elsewhere)\n")
        for k, (label, value) in enumerate(rows, 1):
            fo.write("%3d  %-10s %.8g\n" % (k, label, value))
        fo.write("# fixed: StE1 %.3f, StE2 %.3f, detector 2theta %.1f, U %.2e\n" % (
            ex["dtt1"], ex["dtt2"], ex["bank"], ex["widths"][0]))
    with open(os.path.join(folder, "calculated.xy"), "w") as fo:
        fo.write("# noiseless pattern of the true model: energy, total, background\n")
        for x, y, b in zip(xx, ycalc, back):
            fo.write("%10.4f %12.3f %10.3f\n" % (x, y, b))


def main():
    write_example(EDS)


if __name__ == "__main__":
    sys.exit(main())
