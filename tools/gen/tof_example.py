#!/usr/bin/python3
"""Simulated time-of-flight neutron pattern of the bundled example tof (PbSO4).

PbSO4 (anglesite, P n m a) on one detector bank, profile code 9: every
reflection is the back-to-back exponentials (rise alpha, decay beta)
convolved with a pseudo-Voigt of total FWHM H and mixing eta,

  y(t) = background(t) + sum_r Scale m_r L_r |F_r|^2 Omega_r(t - T_r)

with, as the engine forms them:
  T         Zero + Dtt1 d + Dtt2 d^2 (microseconds);
  sigma^2   Sig-0 + Sig-1 d^2 + Sig-2 d^4, gamma = Gam-0 + Gam-1 d + Gam-2 d^2,
            HG = sqrt(8 ln 2 sigma^2), H and eta from HG and gamma by the
            Thompson-Cox-Hastings rule (pure Gaussian for gamma <= 0.001);
  alpha     Alpha0 + Alpha1 / d, beta = Beta0 + Beta1 / d^4;
  Omega     (1 - eta) G + eta L, G the exponentials convolved with the
            Gaussian of FWHM H and L with the Lorentzian of FWHM H, both of
            unit area, evaluated in closed form (erfc and the exponential
            integral E1 of a complex argument, scipy) and checked here
            against a direct quadrature of the convolution by mpmath;
            cut outside T - Wdt (H + ln 4 / alpha) .. T + Wdt (H + ln 4 / beta);
  L         the time-of-flight Lorentz factor 0.5 (2 sin theta_bank) d^4;
  |F|^2     cctbx direct summation with the engine's neutron scattering
            lengths (read from orbelin/tables/element_table_data.cpp);
  background  sum_k B_k (t / Bkpos - 1)^k, k = 0..5.

Counts are drawn from a Poisson distribution with a fixed seed.  The folder
examples/tof/ gets the pattern (time, counts, sigma with an XYDATA heading),
the control file with perturbed start values, the noiseless calculated
pattern and the true values of the refined parameters by parameter number.

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/tof_example.py
"""
import math
import os
import sys

import mpmath
import numpy as np
from cctbx import miller
from cctbx.array_family import flex
from scipy import special

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_patterns as ep  # noqa: E402  (the shared structure builder)

ROOT = ep.ROOT
SEED = 20261227

TOF = {
    "name": "tof",
    "title": "PbSO4 (anglesite), simulated time-of-flight neutron pattern, one bank",
    "group": "P n m a",
    "cctbx_group": "P n m a",
    "cell": (8.4800, 5.3970, 6.9590, 90.0, 90.0, 90.0),
    "xray": False,
    "atoms": ep.PBSO4["atoms"],
    "free": ep.PBSO4["free"],
    "range": (5500.0, 5.0, 22000.0),
    "bank": 145.0,            # detector bank 2theta, degrees
    "zero": -2.5,             # microseconds
    "dtt1": 7450.0,           # microseconds per angstrom
    "dtt2": -2.0,             # microseconds per angstrom^2
    "bkpos": 12000.0,
    "wdt": 5.0,
    "background": (120.0, -25.0, 15.0, 0.0, 0.0, 0.0),
    "sigma": (0.5, 40.0, 2.0),       # Sig-2, Sig-1, Sig-0
    "gamma": (0.0, 2.5, 0.0),        # Gam-2, Gam-1, Gam-0
    "alpha": (0.0, 0.6),             # Alpha0, Alpha1
    "beta": (0.03, 0.004),           # Beta0, Beta1
    "height": 12000.0,
}

EIGHT_LN2 = 8.0 * math.log(2.0)


# ---------------------------------------------------------------- the shape
def btb_gauss(delta, alpha, beta, var):
    """Back-to-back exponentials convolved with a unit Gaussian of variance var."""
    n = alpha * beta / (2.0 * (alpha + beta))
    w = math.sqrt(2.0 * var)
    u = 0.5 * alpha * (alpha * var + 2.0 * delta)
    v = 0.5 * beta * (beta * var - 2.0 * delta)
    y = (alpha * var + delta) / w
    z = (beta * var - delta) / w
    g = -delta * delta / (2.0 * var)
    return n * (exp_erfc(u, y, g) + exp_erfc(v, z, g))


def exp_erfc(u, y, g):
    """exp(u) erfc(y) without overflow: u - y^2 = g, so for y >= 0 it is
    exp(g) erfcx(y); for y < 0, u < 0 and erfc(y) < 2 keep the plain form."""
    y = np.asarray(y, dtype=float)
    neg = y < 0.0
    out = np.empty_like(y)
    out[neg] = np.exp(np.asarray(u)[neg]) * special.erfc(y[neg])
    out[~neg] = np.exp(np.asarray(g)[~neg]) * special.erfcx(y[~neg])
    return out


def btb_lorentz(delta, alpha, beta, fwhm):
    """Back-to-back exponentials convolved with a unit Lorentzian of FWHM fwhm."""
    n = alpha * beta / (2.0 * (alpha + beta))
    p = alpha * delta + 0.5j * alpha * fwhm
    q = -beta * delta + 0.5j * beta * fwhm
    return -2.0 * n / math.pi * (np.imag(np.exp(p) * special.exp1(p)) +
                                 np.imag(np.exp(q) * special.exp1(q)))


def tch(hg, hl):
    return ep.tch(hg, hl)


def omega(delta, alpha, beta, h, eta):
    g = btb_gauss(delta, alpha, beta, h * h / EIGHT_LN2)
    if eta == 0.0:
        return g
    return (1.0 - eta) * g + eta * btb_lorentz(delta, alpha, beta, h)


def check_shape_by_quadrature():
    """The closed forms against a direct convolution of the exponentials with
    the Gaussian and the Lorentzian, by mpmath quadrature."""
    mpmath.mp.dps = 30
    cases = [(1.2, 0.094, 11.0), (0.25, 0.03, 45.0), (0.6, 0.05, 20.0)]
    for alpha, beta, h in cases:
        a, b, hh = mpmath.mpf(alpha), mpmath.mpf(beta), mpmath.mpf(h)
        nn = a * b / (a + b)  # the pulse of unit area
        var = hh * hh / (8 * mpmath.log(2))

        def pulse(s):
            return nn * (mpmath.exp(a * s) if s < 0 else mpmath.exp(-b * s))

        def gauss(x):
            return mpmath.exp(-x * x / (2 * var)) / mpmath.sqrt(2 * mpmath.pi * var)

        def lorentz(x):
            return (hh / 2) / mpmath.pi / (x * x + hh * hh / 4)

        for delta in (-3.0 * h, -0.5 * h, 0.0, 0.7 * h, 4.0 * h):
            d = mpmath.mpf(delta)
            edges = [-mpmath.inf, min(0, d), max(0, d), mpmath.inf]
            g = mpmath.quad(lambda s: pulse(s) * gauss(d - s), edges)
            lo = mpmath.quad(lambda s: pulse(s) * lorentz(d - s), edges)
            g_closed = float(btb_gauss(np.array([delta]), alpha, beta, h * h / EIGHT_LN2)[0])
            l_closed = float(btb_lorentz(np.array([delta]), alpha, beta, h)[0])
            for name, ref, val in (("gauss", g, g_closed), ("lorentz", lo, l_closed)):
                if abs(val - float(ref)) > 1e-7 * abs(float(ref)) + 1e-13:
                    raise SystemExit("shape check failed (%s) at alpha %g beta %g H %g delta %g: "
                                     "%r vs %r" % (name, alpha, beta, h, delta, val, float(ref)))


# ---------------------------------------------------------------- pattern
def reflection_rows(ex):
    xs, species = ep.structure(ex)
    uc = xs.unit_cell()
    t0, step, t1 = ex["range"]
    dmin = 0.9 * (t0 - abs(ex["zero"])) / ex["dtt1"]
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    ms = ms.select(~ms.sys_absent_flags().data())
    mult = list(ms.multiplicities().data())
    idx = list(ms.indices())
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    rows = []
    for i, hkl in enumerate(idx):
        rows.append((hkl, uc.d(hkl), mult[i], abs(fc[i]) ** 2))
    return rows, species


def peak_terms(ex, d):
    s2, s1, s0 = ex["sigma"]
    g2, g1, g0 = ex["gamma"]
    var = s0 + s1 * d * d + s2 * d ** 4
    gam = g0 + g1 * d + g2 * d * d
    hg = math.sqrt(EIGHT_LN2 * var)
    if gam > 0.001:
        h, eta = tch(hg, gam)
    else:
        h, eta = hg, 0.0
    alpha = ex["alpha"][0] + ex["alpha"][1] / d
    beta = ex["beta"][0] + ex["beta"][1] / d ** 4
    pos = ex["zero"] + ex["dtt1"] * d + ex["dtt2"] * d * d
    return pos, h, eta, alpha, beta


def simulate(ex):
    rows, species = reflection_rows(ex)
    t0, step, t1 = ex["range"]
    n = int((t1 - t0) / step + 1.5)
    xx = t0 + step * np.arange(n)
    bank = 2.0 * math.sin(math.radians(ex["bank"] / 2.0))
    bragg = np.zeros(n)
    for hkl, d, m, f2 in rows:
        pos, h, eta, alpha, beta = peak_terms(ex, d)
        left = ex["wdt"] * (h + math.log(4.0) / alpha)
        right = ex["wdt"] * (h + math.log(4.0) / beta)
        # The points whose nearest grid positions bracket the window.
        lo = max(int((pos - left - t0) / step + 1.5) - 1, 0)
        hi = min(int((pos + right - t0) / step + 1.5), n)
        if hi <= lo:
            continue
        lorentz_factor = 0.5 * bank * d ** 4
        bragg[lo:hi] += m * lorentz_factor * f2 * omega(xx[lo:hi] - pos, alpha, beta, h, eta)
    scale = float("%.4g" % (ex["height"] / bragg.max()))
    uu = xx / ex["bkpos"] - 1.0
    back = sum(bk * uu ** k for k, bk in enumerate(ex["background"]))
    return xx, scale, scale * bragg + back, back, species


# ---------------------------------------------------------------- files
def control_file(ex, scale, xs):
    f = ep.f
    p = ep.Params()
    t0, step, t1 = ex["range"]
    zero_code = p.code("Zero", ex["zero"])
    bkg_codes = [p.code("Bck_%d" % k, ex["background"][k], k < 3) for k in range(6)]
    scale_code = p.code("Scale", scale)
    s2, s1, s0 = ex["sigma"]
    g2, g1, g0 = ex["gamma"]
    sig_codes = [p.code("Sig-2", s2), p.code("Sig-1", s1), 0.0]
    gam_codes = [0.0, p.code("Gam-1", g1), 0.0]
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
    bkg0 = [ex["background"][0] * 0.9, 0.0, 0.0, 0.0, 0.0, 0.0]
    cell0 = [c * 1.0006 for c in cell[:3]] + list(cell[3:])
    a0, a1 = ex["alpha"]
    b0, b1 = ex["beta"]
    lines = [
        ex["title"],
        "! Files => DAT-file: %s.dat,  PCR-file: %s" % (ex["name"], ex["name"]),
        "NPATT      1       1 <- Flags",
        "W_PAT   1.000",
        "!Nph Dum Ias Nre Cry Opt Aut",
        "   1   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0",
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
        "!    TOF-min      <Step>       TOF-max",
        "%s%s%s" % (f(t0, 12, 4), f(step, 12, 4), f(t1, 12, 4)),
        "!",
        "%8d    !Number of refined parameters" % len(p.rows),
        "!",
        "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank",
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
        "   0   9   -1      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "%-25s<--Space group symbol" % ex["group"],
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    ] + atom_lines + [
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
        "%s   0.0000   0.0000   0.0000   0.0000   0.0000       0" % f(scale * 0.85, 14, 9),
        "%12.2f       0.00     0.00     0.00     0.00     0.00" % scale_code,
        "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
        "%s%s%s     0.000      0.000      0.000      0.000   0" % (
            f(s2 * 1.4, 11, 4), f(s1 * 1.25, 11, 4), f(s0, 11, 4)),
        "".join(f(c, 11, 2) for c in sig_codes) + "       0.00       0.00       0.00       0.00",
        "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
        "%s%s%s     0.000     0.000" % (f(g2, 10, 4), f(g1 * 1.5, 10, 4), f(g0, 10, 4)),
        "".join(f(c, 10, 2) for c in gam_codes) + "      0.00      0.00",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "".join(f(v, 11, 6) for v in cell0),
        "".join(f(c, 11, 5) for c in cell_codes),
        "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
        "   0.000000   0.000000%s%s%s%s" % (f(a0, 12, 6), f(b0, 12, 6), f(a1, 12, 6),
                                             f(b1, 12, 6)),
        "       0.00       0.00        0.00        0.00        0.00        0.00",
        "!Additional shape parameters",
        "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2",
    ]
    return "\n".join(lines) + "\n", p.rows


def write_example(ex):
    check_shape_by_quadrature()
    folder = os.path.join(ROOT, "examples", ex["name"])
    os.makedirs(folder, exist_ok=True)
    xs, _ = ep.structure(ex)
    xx, scale, ycalc, back, species = simulate(ex)
    rng = np.random.default_rng(SEED)
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    with open(os.path.join(folder, ex["name"] + ".dat"), "w") as fo:
        # The heading is six lines: XYDATA and five more.
        fo.write("XYDATA\n")
        fo.write("TEMP   295.0\n")
        fo.write("! detector bank 2theta %.1f degrees\n" % ex["bank"])
        fo.write("! %s\n" % ex["title"])
        fo.write("! generated by tools/gen/tof_example.py, Poisson counts (seed %d)\n" % SEED)
        fo.write("! time of flight (microseconds), counts, sigma\n")
        for x, y, s in zip(xx, yobs, sig):
            fo.write("%10.2f %12.1f %10.3f\n" % (x, y, s))
    text, rows = control_file(ex, scale, xs)
    with open(os.path.join(folder, ex["name"] + ".pcr"), "w") as fo:
        fo.write(text)
    with open(os.path.join(folder, "true_values.txt"), "w") as fo:
        fo.write("# %s: the values the pattern was simulated with\n" % ex["title"])
        fo.write("# parameter number, name, true value (the control file starts elsewhere)\n")
        for k, (label, value) in enumerate(rows, 1):
            fo.write("%3d  %-10s %.8g\n" % (k, label, value))
        fo.write("# fixed: Dtt1 %.3f, Dtt2 %.3f, bank 2theta %.1f, Sig-0 %.3f, Gam-0 0, Gam-2 0,"
                 " Alpha0 %.4f, Alpha1 %.4f, Beta0 %.4f, Beta1 %.4f\n" % (
                     ex["dtt1"], ex["dtt2"], ex["bank"], ex["sigma"][2], ex["alpha"][0],
                     ex["alpha"][1], ex["beta"][0], ex["beta"][1]))
        for typ, bl in sorted(species.items()):
            fo.write("# species %s b %.4f (element table)\n" % (typ, bl))
    with open(os.path.join(folder, "calculated.xy"), "w") as fo:
        fo.write("# noiseless pattern of the true model: time of flight, total, background\n")
        for x, y, b in zip(xx, ycalc, back):
            fo.write("%10.2f %12.3f %10.3f\n" % (x, y, b))


def main():
    write_example(TOF)


if __name__ == "__main__":
    sys.exit(main())
