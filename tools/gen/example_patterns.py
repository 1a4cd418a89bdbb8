#!/usr/bin/python3
"""Simulated powder patterns of the bundled examples, with their control files.

Two constant-wavelength examples:

  pbso4     PbSO4 (anglesite, P n m a, the published structure), X-rays,
            Cu K-alpha1 and K-alpha2 (intensity ratio 0.5), profile code 7;
  corundum  Al2O3 (R -3 c, hexagonal axes), neutrons of 1.594 Angstrom,
            profile code 7.

For every reflection of the phase and every wavelength the pattern is

  y(x) = background(x) + sum_r Scale m_r R_r |F_r|^2 CORR_r Omega_r(x)

with, as the engine forms them:
  |F|^2     cctbx direct summation (xray.structure.structure_factors,
            algorithm "direct"), the Friedel average, with the engine's own
            X-ray coefficients, anomalous terms (Cu column) and neutron
            scattering lengths, read from orbelin/tables/*_data.cpp, so that
            the engine and the simulation use the same form factors;
  m_r       the multiplicity of the reflection;
  R         the Lorentz-polarisation factor 1 / (2 sin^2(theta) cos(theta)),
            times (1 + Cthm cos^2(2 theta)) for X-rays (flat plate, no
            absorption, full illumination);
  CORR      exp(-2 Bov s^2) times the weight of the wavelength (1, or the
            K-alpha2 ratio);
  Omega     the pseudo-Voigt of the Thompson-Cox-Hastings widths,
            HG^2 = U tan^2 + V tan + W, HL = X tan + Y / cos, combined by the
            fifth-power rule, normalised to unit area, at
            x - (2 theta + Zero), cut where ((x - P) / H)^2 > Wdt^2;
            no asymmetry (S_L = D_L = 0, AsyLim 0);
  background  sum_k B_k (x / Bkpos - 1)^k, k = 0..5.

Counts are drawn from a Poisson distribution with a fixed seed.  Each
example folder gets the pattern (X, Y, sigma with an XYDATA heading), the
control file with perturbed start values, the noiseless calculated pattern
and the true values of the refined parameters, by parameter number; the
engine's structure-factor tests get |F|^2 of a few reflections of each
(engine/structure_factors/testdata/example_f2.txt).

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/example_patterns.py
"""
import math
import os
import re
import sys

import numpy as np

try:
    from cctbx import crystal, miller, xray
    from cctbx.array_family import flex
    from cctbx.eltbx import xray_scattering
except ImportError:
    # The engine's tables and the examples' models (the benchmark peers'
    # needs) are read without cctbx; the simulation itself needs it.
    crystal = miller = xray = flex = xray_scattering = None

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SEED = 20261219


# ---------------------------------------------------------------- tables
def engine_xray_table():
    """The engine's X-ray coefficients: key -> (Z, a[4], b[4], c)."""
    text = open(os.path.join(ROOT, "orbelin/tables/xray_ff_table_data.cpp")).read()
    rows = {}
    pat = re.compile(r'\{"(.{4})", (\d+), \{([^}]*)\}, \{([^}]*)\}, ([-0-9.eE+]+)f\}')
    for m in pat.finditer(text):
        fl = lambda s: [float(v.strip().rstrip("f")) for v in s.split(",")]
        rows[m.group(1).strip()] = (int(m.group(2)), fl(m.group(3)), fl(m.group(4)),
                                    float(m.group(5)))
    return rows


def engine_anomalous(symbol, column):
    """f', f'' of an element at an anode column (1 Cr .. 5 Ag)."""
    text = open(os.path.join(ROOT, "orbelin/tables/anomalous_table_data.cpp")).read()
    key = symbol.lower().ljust(2)
    m = re.search(r'\{"%s", \{([^}]*)\}, \{([^}]*)\}\}' % re.escape(key), text)
    fp = [float(v.strip().rstrip("f")) for v in m.group(1).split(",")]
    fpp = [float(v.strip().rstrip("f")) for v in m.group(2).split(",")]
    return fp[column - 1], fpp[column - 1]


def engine_fermi_length(symbol):
    text = open(os.path.join(ROOT, "orbelin/tables/element_table_data.cpp")).read()
    key = symbol.upper().ljust(2)
    m = re.search(r'\{"%s", "[^"]*", \d+, [^{]*\{[^}]*\}, \{[^}]*\}, ([-0-9.eE+]+)f' %
                  re.escape(key), text)
    return float(m.group(1))


# ---------------------------------------------------------------- examples
PBSO4 = {
    "name": "pbso4",
    "title": "PbSO4 (anglesite), simulated Cu K-alpha1/K-alpha2 X-ray pattern",
    "group": "P n m a",
    "cctbx_group": "P n m a",
    "cell": (8.4800, 5.3970, 6.9590, 90.0, 90.0, 90.0),
    "xray": True,
    "lambda": (1.540560, 1.544390, 0.5),
    "cthm": 0.8,
    "range": (10.0, 0.02, 120.0),
    "bkpos": 40.0,
    "wdt": 10.0,
    "background": (150.0, -40.0, 60.0, 0.0, 0.0, 0.0),
    "zero": -0.0250,
    "widths": (0.0110, -0.0150, 0.0100, 0.0300, 0.0200),  # U V W X Y
    "height": 20000.0,
    "atoms": [  # label, type, x, y, z, B
        ("Pb", "Pb", 0.18790, 0.25000, 0.16720, 1.48),
        ("S", "S", 0.06540, 0.25000, 0.68370, 0.74),
        ("O1", "O", 0.90800, 0.25000, 0.59550, 2.07),
        ("O2", "O", 0.19350, 0.25000, 0.54330, 1.61),
        ("O3", "O", 0.08120, 0.02730, 0.80880, 1.36),
    ],
    # Refined: which coordinates of each atom are free (others fixed by the site).
    "free": {"Pb": "xzB", "S": "xzB", "O1": "xzB", "O2": "xzB", "O3": "xyzB"},
    "cell_free": "abc",
}

CORUNDUM = {
    "name": "corundum",
    "title": "Al2O3 (corundum), simulated constant-wavelength neutron pattern",
    "group": "R -3 c",
    "cctbx_group": "R -3 c :H",
    "cell": (4.7589, 4.7589, 12.9910, 90.0, 90.0, 120.0),
    "xray": False,
    "lambda": (1.594000, 1.594000, 0.0),
    "cthm": 0.0,
    "range": (10.0, 0.05, 150.0),
    "bkpos": 80.0,
    "wdt": 10.0,
    "background": (400.0, -30.0, 20.0, 0.0, 0.0, 0.0),
    "zero": 0.0300,
    "widths": (0.2000, -0.3000, 0.2000, 0.0000, 0.0800),
    "height": 15000.0,
    "atoms": [
        ("Al", "Al", 0.00000, 0.00000, 0.35216, 0.31),
        ("O", "O", 0.30624, 0.00000, 0.25000, 0.33),
    ],
    "free": {"Al": "zB", "O": "xB"},
    "cell_free": "ac",
}

# Perturbations of the start values (added to the true values).
START_SHIFT = {"x": 0.004, "y": -0.003, "z": -0.004, "B": 0.35}


# ---------------------------------------------------------------- physics
def tch(hg, hl):
    s = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 +
         4.47163 * hg ** 2 * hl ** 3 + 0.07842 * hg * hl ** 4 + hl ** 5)
    h = s ** 0.2
    q = hl / h
    eta = 1.36603 * q - 0.47719 * q ** 2 + 0.11116 * q ** 3
    return h, max(eta, 1.0e-6)


def pseudo_voigt(delta, h, eta):
    x = (delta / h) ** 2
    g0 = 0.93943727
    l0 = 0.63661975
    return ((1.0 - eta) * g0 * np.exp(-2.7725887 * x) + eta * l0 / (1.0 + 4.0 * x)) / h, x


def structure(ex):
    sym = crystal.symmetry(unit_cell=ex["cell"], space_group_symbol=ex["cctbx_group"])
    table = engine_xray_table()
    scatterers = flex.xray_scatterer()
    custom = {}
    species = {}
    for label, typ, x, y, z, b in ex["atoms"]:
        sc = xray.scatterer(label=label, site=(x, y, z), u=b / (8 * math.pi ** 2),
                            occupancy=1.0, scattering_type=typ)
        if ex["xray"]:
            zn, a, bb, c = table[typ.lower()]
            fp, fpp = engine_anomalous(typ, 3)
            sc.fp, sc.fdp = fp, fpp
            custom[typ] = xray_scattering.gaussian(a, bb, c)
            species[typ] = (a, bb, c, fp, fpp)
        else:
            bl = engine_fermi_length(typ)
            custom[typ] = xray_scattering.gaussian(bl)
            species[typ] = bl
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict=custom)
    return xs, species


def simulate(ex):
    xs, _ = structure(ex)
    uc = xs.unit_cell()
    l1, l2, ratio = ex["lambda"]
    lambdas = [(l1, 1.0)]
    if abs(l2) >= 0.001 and abs(l2 - l1) >= 1.0e-6:
        lambdas.append((l2, ratio))
    t0, step, t1 = ex["range"]
    n = int((t1 - t0) / step + 1.5)
    xx = t0 + step * np.arange(n)
    dmin = max(l1, l2) / (2.0 * math.sin(math.radians(min(t1 + 5.0, 179.0) / 2.0)))
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    ms = ms.select(~ms.sys_absent_flags().data())
    mult = list(ms.multiplicities().data())
    idx = list(ms.indices())
    both = flex.miller_index(idx + [tuple(-v for v in h) for h in idx])
    f = miller.set(crystal_symmetry=xs, indices=both, anomalous_flag=True) \
        .structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    nr = len(idx)
    f2 = [0.5 * (abs(f[i]) ** 2 + abs(f[nr + i]) ** 2) for i in range(nr)]
    u, v, w, xw, yw = ex["widths"]
    bragg = np.zeros(n)
    for i, hkl in enumerate(idx):
        d = uc.d(hkl)
        for lam, weight in lambdas:
            st = lam / (2.0 * d)
            if st >= 1.0:
                continue
            th = math.asin(st)
            t, c = math.tan(th), math.cos(th)
            hg = math.sqrt(max(u * t * t + v * t + w, 1.0e-20))
            hl = max(xw * t + yw / c, 1.0e-10)
            h, eta = tch(hg, hl)
            tth = 2.0 * math.degrees(th)
            r = 1.0 / (2.0 * st * st * c)
            if ex["xray"]:
                r *= 1.0 + ex["cthm"] * math.cos(2.0 * th) ** 2
            intensity = mult[i] * r * f2[i] * weight
            pos = tth + ex["zero"]
            lo, hi = np.searchsorted(xx, [pos - ex["wdt"] * h, pos + ex["wdt"] * h])
            if hi <= lo:
                continue
            prof, xr = pseudo_voigt(xx[lo:hi] - pos, h, eta)
            prof[xr > ex["wdt"] ** 2] = 0.0
            bragg[lo:hi] += intensity * prof
    scale = float("%.4g" % (ex["height"] / bragg.max()))
    uu = xx / ex["bkpos"] - 1.0
    back = sum(bk * uu ** k for k, bk in enumerate(ex["background"]))
    return xx, scale, scale * bragg + back, back


# ---------------------------------------------------------------- files
def f(v, w, d):
    return ("%*.*f" % (w, d, v))


class Params:
    """Refined parameters in order, with their codewords and true values."""

    def __init__(self):
        self.rows = []

    def code(self, label, true, free=True, same_as=None):
        if not free:
            return 0.0
        if same_as is not None:
            return 10.0 * same_as + 1.0
        self.rows.append((label, true))
        return 10.0 * len(self.rows) + 1.0


def start(true, kind):
    return true + START_SHIFT.get(kind, 0.0)


def control_file(ex, scale, xs):
    p = Params()
    job = 0 if ex["xray"] else 1
    l1, l2, ratio = ex["lambda"]
    t0, step, t1 = ex["range"]
    zero_code = p.code("Zero", ex["zero"])
    bkg_codes = [p.code("Bck_%d" % k, ex["background"][k], k < 3) for k in range(6)]
    scale_code = p.code("Scale", scale)
    u, v, w, xw, yw = ex["widths"]
    width_codes = [p.code("U", u), p.code("V", v), p.code("W", w),
                   p.code("X", xw, ex["xray"]), p.code("Y", yw)]
    cell = ex["cell"]
    cell_codes = [0.0] * 6
    a_code = p.code("Cell_a", cell[0], "a" in ex["cell_free"])
    cell_codes[0] = a_code
    if ex["cell"][5] == 120.0:
        cell_codes[1] = a_code  # a = b on hexagonal axes
    else:
        cell_codes[1] = p.code("Cell_b", cell[1], "b" in ex["cell_free"])
    cell_codes[2] = p.code("Cell_c", cell[2], "c" in ex["cell_free"])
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
            values.append(start(true, kind) if kind in free else true)
        atom_lines.append("%-6s %-4s %s%s%s%s%s   0   0   0    0" % (
            label, typ, f(values[0], 9, 5), f(values[1], 9, 5), f(values[2], 9, 5),
            f(values[3], 9, 5), f(occ, 10, 5)))
        atom_lines.append("              %s%s%s%s%s" % (
            f(codes[0], 9, 2), f(codes[1], 9, 2), f(codes[2], 9, 2), f(codes[3], 9, 2),
            f(0.0, 10, 2)))
    # Perturbed start values of the profile and global parameters.
    zero0 = 0.0
    bkg0 = [ex["background"][0] * 0.9, 0.0, 0.0, 0.0, 0.0, 0.0]
    scale0 = scale * 0.85
    widths0 = (u * 1.3, v * 0.8, w * 1.2, xw * 0.7 if ex["xray"] else 0.0, yw * 1.3)
    cell0 = list(cell)
    for k in range(3):
        if cell_codes[k]:
            cell0[k] = cell[k] * 1.0008
    if cell[5] == 120.0:
        cell0[1] = cell0[0]
    lines = [
        ex["title"],
        "! Files => DAT-file: %s.dat,  PCR-file: %s" % (ex["name"], ex["name"]),
        "NPATT      1       1 <- Flags",
        "W_PAT   1.000",
        "!Nph Dum Ias Nre Cry Opt Aut",
        "   1   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "%4d   7   0   0   0   0   0   0   0   0   0   0   0   0" % job,
        "!",
        "%s.dat" % ex["name"],
        "!Mat Pcr NLI Rpa Sym Sho",
        "   0   1   0   0   0   0",
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "   0   0   1   0   0   0   1  10   0   0   0",
        "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR",
        "%s%s%s%s%s%s  0.0000    0.00    0.0000  0.0000" % (
            f(l1, 9, 6), f(l2, 9, 6), f(ratio, 9, 5), f(ex["bkpos"], 9, 3), f(ex["wdt"], 8, 4),
            f(ex["cthm"], 8, 4)),
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        "  20  0.10  1.00  1.00  1.00  1.00",
        "%s%s%s   0.000   0.000" % (f(t0, 11, 4), f(step, 11, 6), f(t1, 11, 4)),
        "!",
        "%8d    !Number of refined parameters" % len(p.rows),
        "!",
        "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        "%s%s  0.00000    0.00  0.00000    0.00 0.000000    0.00   0" % (
            f(zero0, 9, 5), f(zero_code, 8, 2)),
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
        "   0   7 %4d      0      0" % job,
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "%-25s<--Space group symbol" % ex["group"],
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    ] + atom_lines + [
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        "%s   0.00000   0.00000   0.00000   0.00000   0.00000       0" % f(scale0, 14, 9),
        "%12.2f      0.000     0.000     0.000     0.000     0.000" % scale_code,
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        "%s%s%s%s%s   0.000000   0.000000    0" % tuple(f(v, 11, 6) for v in widths0),
        "".join(f(c, 11, 3) for c in width_codes) + "      0.000      0.000",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "".join(f(v, 11, 6) for v in cell0),
        "".join(f(c, 11, 5) for c in cell_codes),
        "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
    ]
    return "\n".join(lines) + "\n", p.rows


def write_example(ex):
    folder = os.path.join(ROOT, "examples", ex["name"])
    os.makedirs(folder, exist_ok=True)
    xs, species = structure(ex)
    xx, scale, ycalc, back = simulate(ex)
    rng = np.random.default_rng(SEED + len(ex["name"]))
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    t0, step, t1 = ex["range"]
    with open(os.path.join(folder, ex["name"] + ".dat"), "w") as fo:
        fo.write("XYDATA\n")
        fo.write("INTER    1.0000    1.0000  2  %.4f\n" % step)
        fo.write("TEMP   295.0\n")
        fo.write("! %s\n" % ex["title"])
        fo.write("! generated by tools/gen/example_patterns.py, Poisson counts (seed %d)\n"
                 % (SEED + len(ex["name"])))
        fo.write("! 2theta (degrees), counts, sigma\n")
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
        fo.write("# fixed: Bov 0, S_L 0, D_L 0, asymmetry 0, GauSiz 0, LorSiz 0\n")
        if ex["xray"]:
            for typ, (a, b, c, fp, fpp) in sorted(species.items()):
                fo.write("# species %s f' %.3f f'' %.3f (Cu column of the anomalous table)\n"
                         % (typ, fp, fpp))
        else:
            for typ, bl in sorted(species.items()):
                fo.write("# species %s b %.4f (element table)\n" % (typ, bl))
    with open(os.path.join(folder, "calculated.xy"), "w") as fo:
        fo.write("# noiseless pattern of the true model: 2theta, total, background\n")
        for x, y, b in zip(xx, ycalc, back):
            fo.write("%9.3f %12.3f %10.3f\n" % (x, y, b))


def kernel_fixture(examples):
    """|F|^2 of the first reflections of each example, for the engine's test
    that reads the example's control file and calculates them."""
    lines = ["# |F|^2 (Friedel average, whole cell) of the bundled examples from cctbx,",
             "# written by tools/gen/example_patterns.py: example h k l s^2 F^2"]
    for ex in examples:
        xs, _ = structure(ex)
        ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=1.0)
        ms = ms.select(~ms.sys_absent_flags().data()).sort(by_value="resolution")
        idx = list(ms.indices())
        idx = idx[::max(1, len(idx) // 25)][:25]
        both = flex.miller_index(idx + [tuple(-v for v in h) for h in idx])
        fc = miller.set(crystal_symmetry=xs, indices=both, anomalous_flag=True) \
            .structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
        n = len(idx)
        for i, h in enumerate(idx):
            d = xs.unit_cell().d(h)
            f2 = 0.5 * (abs(fc[i]) ** 2 + abs(fc[n + i]) ** 2)
            lines.append("%s %d %d %d %.8f %.6f" % (ex["name"], h[0], h[1], h[2],
                                                    1.0 / (4 * d * d), f2))
    path = os.path.join(ROOT, "engine/structure_factors/testdata/example_f2.txt")
    with open(path, "w") as fo:
        fo.write("\n".join(lines) + "\n")


def main():
    for ex in (PBSO4, CORUNDUM):
        write_example(ex)
    kernel_fixture((PBSO4, CORUNDUM))


if __name__ == "__main__":
    sys.exit(main())
