#!/usr/bin/python3
"""Simulated neutron powder pattern of a MnAu2-type helix, with its control
file (examples/helix/).

MnAu2: I 4/m m m, Mn on 2a, Au on 4e (0 0 z).  Below T_N the Mn moments
turn in the ab plane along c: m(R) = M (cos 2 pi k.R, sin 2 pi k.R, 0) with
k = (0 0 kz), so every satellite Q = G +- k (G of the I lattice) carries
M(Q) = 2 x 0.2696 f(s) exp(-B s^2) m_k, m_k = (M / 2)(x - i y) (Cartesian
axes of the cctbx orthogonalisation matrix, x along a), and |M_perp|^2 =
|M|^2 - |M.e|^2.  The magnetic intensity at each distinct vector Q of the
whole sphere is summed with multiplicity 1 (no symmetry is assumed for the
satellites); the nuclear |F|^2 comes from cctbx direct summation with the
engine's neutron lengths, with the multiplicities of 4/mmm.  Profile,
Lorentz factor, background and Poisson counts as in the MnF2 simulator
(tools/gen/magnetic_example.py), whose helpers this script calls.

The control file describes the helix as a phase of Jbt -1 with Hel 2
(Mr and Mi refined together: a circular helix), its reflections by the
lattice's group I -1 and the vector (0 0 kz) with its opposite.

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/helix_example.py
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, uctbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from example_patterns import ROOT, SEED, Params, engine_fermi_length, f, pseudo_voigt, tch  # noqa: E402
from magnetic_example import j0, profile_block  # noqa: E402

NAME = "helix"
TITLE = "MnAu2-type helix, simulated constant-wavelength neutron pattern with its magnetic phase"
CELL = (3.3700, 3.3700, 8.7600, 90.0, 90.0, 90.0)
LAMBDA = 2.52
RANGE = (8.0, 0.05, 130.0)
BKPOS = 70.0
WDT = 10.0
BACKGROUND = (250.0, -15.0, 12.0, 0.0, 0.0, 0.0)
ZERO = -0.030
WIDTHS = (0.2800, -0.3000, 0.2200, 0.0, 0.0500)  # U V W X Y
HEIGHT = 9000.0
Z_AU, B_MN, B_AU = 0.3355, 0.40, 0.55
MOMENT = 3.50
K = np.array([0.0, 0.0, 0.1800])


def nuclear_structure():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol="I 4/m m m")
    sc = flex.xray_scatterer()
    sc.append(xray.scatterer(label="Mn", site=(0, 0, 0), u=B_MN / (8 * math.pi ** 2), scattering_type="Mn"))
    sc.append(xray.scatterer(label="Au", site=(0, 0, Z_AU), u=B_AU / (8 * math.pi ** 2), scattering_type="Au"))
    xs = xray.structure(crystal_symmetry=sym, scatterers=sc)
    xs.scattering_type_registry(custom_dict={t: xray_scattering.gaussian(engine_fermi_length(t))
                                             for t in ("Mn", "Au")})
    return xs


def magnetic_f2(q_frac):
    uc = uctbx.unit_cell(CELL)
    Fm = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    q = Fm.T @ np.asarray(q_frac, float)
    s2 = float(q @ q) / 4.0
    m_k = 0.5 * MOMENT * np.array([1.0, -1.0j, 0.0])
    M = 2.0 * 0.2696 * j0(s2) * math.exp(-B_MN * s2) * m_k
    e = q / np.linalg.norm(q)
    Mp = M - (M @ e) * e
    return s2, float(np.sum(np.abs(Mp) ** 2))


def reflections():
    """(d, multiplicity, |F|^2) of every nuclear reflection and satellite."""
    xs = nuclear_structure()
    dmin = LAMBDA / (2.0 * math.sin(math.radians(min(RANGE[2] + 5.0, 179.0) / 2.0)))
    out = []
    nuc = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    nuc = nuc.select(~nuc.sys_absent_flags().data())
    fc = nuc.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    for hkl, m, fv in zip(nuc.indices(), nuc.multiplicities().data(), fc):
        out.append((xs.unit_cell().d(hkl), m, abs(fv) ** 2))
    n = 8
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-3 * n, 3 * n + 1):
                if (h + k + l) % 2:
                    continue
                for sign in (1.0, -1.0):
                    Q = np.array([h, k, l], float) + sign * K
                    s2, f2 = magnetic_f2(Q)
                    d = 1.0 / (2.0 * math.sqrt(s2))
                    if d < dmin:
                        continue
                    out.append((d, 1, f2))
    return out


def simulate():
    t0, step, t1 = RANGE
    npts = int((t1 - t0) / step + 1.5)
    xx = t0 + step * np.arange(npts)
    u, v, w, xw, yw = WIDTHS
    bragg = np.zeros(npts)
    for d, mult, f2 in reflections():
        st = LAMBDA / (2.0 * d)
        if st >= 1.0 or f2 < 1.0e-12:
            continue
        th = math.asin(st)
        t, c = math.tan(th), math.cos(th)
        hg = math.sqrt(max(u * t * t + v * t + w, 1.0e-20))
        hl = max(xw * t + yw / c, 1.0e-10)
        h, eta = tch(hg, hl)
        pos = 2.0 * math.degrees(th) + ZERO
        intensity = mult * f2 / (2.0 * st * st * c)
        lo, hi = np.searchsorted(xx, [pos - WDT * h, pos + WDT * h])
        if hi <= lo:
            continue
        prof, xr = pseudo_voigt(xx[lo:hi] - pos, h, eta)
        prof[xr > WDT ** 2] = 0.0
        bragg[lo:hi] += intensity * prof
    scale = float("%.4g" % (HEIGHT / bragg.max()))
    uu = xx / BKPOS - 1.0
    back = sum(bk * uu ** k for k, bk in enumerate(BACKGROUND))
    return xx, scale, scale * bragg + back, back


def control_file(scale):
    p = Params()
    t0, step, t1 = RANGE
    zero_code = p.code("Zero", ZERO)
    bkg_codes = [p.code("Bck_%d" % k, BACKGROUND[k], k < 3) for k in range(6)]
    scale_code = p.code("Scale", scale)
    u, v, w, xw, yw = WIDTHS
    width_codes = [p.code("U", u), p.code("V", v), p.code("W", w), 0.0, p.code("Y", yw)]
    a_code = p.code("Cell_a", CELL[0])
    c_code = p.code("Cell_c", CELL[2])
    cell_codes = [a_code, a_code, c_code, 0.0, 0.0, 0.0]
    z_code = p.code("z_Au", Z_AU)
    bmn_code = p.code("B_Mn", B_MN)
    bau_code = p.code("B_Au", B_AU)
    mom_code = p.code("M_Mn", MOMENT)
    scale0 = scale * 0.85
    widths0 = (u * 1.3, v * 0.8, w * 1.2, 0.0, yw * 1.3)
    cell0 = [CELL[0] * 1.0008, CELL[0] * 1.0008, CELL[2] * 1.0008, 90.0, 90.0, 90.0]
    head = [
        TITLE,
        "! Files => DAT-file: %s.dat,  PCR-file: %s" % (NAME, NAME),
        "NPATT      1       1 <- Flags",
        "W_PAT   1.000",
        "!Nph Dum Ias Nre Cry Opt Aut",
        "   2   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "   1   7   0   0   0   0   0   0   0   0   0   0   0   0",
        "!",
        "%s.dat" % NAME,
        "!Mat Pcr NLI Rpa Sym Sho",
        "   0   1   0   0   0   0",
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "   0   0   1   0   0   0   1  10   0   0   0",
        "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR",
        "%s%s  0.00000%s%s  0.0000  0.0000    0.00    0.0000  0.0000" % (
            f(LAMBDA, 9, 6), f(LAMBDA, 9, 6), f(BKPOS, 9, 3), f(WDT, 8, 4)),
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        "  20  0.10  1.00  1.00  1.00  1.00",
        "%s%s%s   0.000   0.000" % (f(t0, 11, 4), f(step, 11, 6), f(t1, 11, 4)),
        "!",
        "%8d    !Number of refined parameters" % len(p.rows),
        "!",
        "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        "%s%s  0.00000    0.00  0.00000    0.00 0.000000    0.00   0" % (f(0.0, 9, 5), f(zero_code, 8, 2)),
        "!   Background coefficients/codes  for Pattern#  1",
        "".join(f(v, 12, 3) for v in [BACKGROUND[0] * 0.9, 0, 0, 0, 0, 0]),
        "".join(f(c, 12, 2) for c in bkg_codes),
    ]
    nuclear = [
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
        "!-------------------------------------------------------------------------------",
        "MnAu2 nuclear",
        "!",
        "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
        "   2   0   0   0   0   0   0           0.0000   0   0",
        "!Contributions (0/1) of this phase to the  1 patterns",
        " 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
        "   0   7    1      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "I 4/m m m                <--Space group symbol",
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
        "Mn     Mn   %s%s%s%s%s   0   0   0    0" % (f(0, 9, 5), f(0, 9, 5), f(0, 9, 5), f(B_MN + 0.35, 9, 5),
                                                     f(0.0625, 10, 5)),
        "              %s%s%s%s%s" % (f(0, 9, 2), f(0, 9, 2), f(0, 9, 2), f(bmn_code, 9, 2), f(0, 10, 2)),
        "Au     Au   %s%s%s%s%s   0   0   0    0" % (f(0, 9, 5), f(0, 9, 5), f(Z_AU + 0.004, 9, 5),
                                                     f(B_AU + 0.35, 9, 5), f(0.125, 10, 5)),
        "              %s%s%s%s%s" % (f(0, 9, 2), f(0, 9, 2), f(z_code, 9, 2), f(bau_code, 9, 2), f(0, 10, 2)),
    ] + profile_block(scale0, scale_code, widths0, width_codes, cell0, cell_codes)
    magnetic = [
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00",
        "!-------------------------------------------------------------------------------",
        "MnAu2 helix",
        "!",
        "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More",
        "   1   0   0  -1  -1   0   0           0.0000  -1   1",
        "!Jvi Jdi Hel Sol Mom Ter  N_Domains",
        "   0   0   2   0   0   0   0",
        "!Contributions (0/1) of this phase to the  1 patterns",
        " 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
        "   0   7    1      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "I -1                     <--Space group symbol for hkl generation",
        "!Nsym Cen Laue MagMat",
        "   1   1   1   1",
        "!",
        "SYMM x,y,z",
        "MSYM u,v,w,0.0000",
        "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Mr       Mi     Chi",
        "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh",
        "Mn   MMN2  1  0 0.00000 0.00000 0.00000 %s  1.00000 %s %s   0.000" % (
            f(B_MN, 7, 5), f(3.0, 7, 3), f(3.0, 7, 3)),
        "                    0.00    0.00    0.00    0.00     0.00%s%s    0.00" % (
            f(mom_code, 8, 2), f(mom_code, 8, 2)),
        "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000",
        "     0.00    0.00    0.00    0.00    0.00    0.00     0.00",
    ] + profile_block(scale0, scale_code, widths0, width_codes, cell0, cell_codes) + [
        "! Propagation vectors:",
        "%s%s%s          Propagation Vector  1" % (f(K[0], 12, 7), f(K[1], 12, 7), f(K[2], 12, 7)),
        "    0.000000    0.000000    0.000000",
    ]
    return "\n".join(head + nuclear + magnetic) + "\n", p.rows


def main():
    folder = os.path.join(ROOT, "examples", NAME)
    os.makedirs(folder, exist_ok=True)
    xx, scale, ycalc, back = simulate()
    seed = SEED + 222
    rng = np.random.default_rng(seed)
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    with open(os.path.join(folder, NAME + ".dat"), "w") as fo:
        fo.write("XYDATA\n")
        fo.write("INTER    1.0000    1.0000  2  %.4f\n" % RANGE[1])
        fo.write("TEMP    10.0\n")
        fo.write("! %s\n" % TITLE)
        fo.write("! generated by tools/gen/helix_example.py, Poisson counts (seed %d)\n" % seed)
        fo.write("! 2theta (degrees), counts, sigma\n")
        for x, y, s in zip(xx, yobs, sig):
            fo.write("%10.4f %12.1f %10.3f\n" % (x, y, s))
    text, rows = control_file(scale)
    with open(os.path.join(folder, NAME + ".pcr"), "w") as fo:
        fo.write(text)
    with open(os.path.join(folder, "true_values.txt"), "w") as fo:
        fo.write("# %s: the values the pattern was simulated with\n" % TITLE)
        fo.write("# parameter number, name, true value (the control file starts elsewhere)\n")
        for k, (label, value) in enumerate(rows, 1):
            fo.write("%3d  %-10s %.8g\n" % (k, label, value))
        fo.write("# fixed: Bov 0, S_L 0, D_L 0, asymmetry 0, GauSiz 0, LorSiz 0, X 0; magnetic Biso %.2f;"
                 " k = (0 0 %.4f)\n" % (B_MN, K[2]))
        for typ in ("Mn", "Au"):
            fo.write("# species %s b %.4f (element table)\n" % (typ, engine_fermi_length(typ)))
    with open(os.path.join(folder, "calculated.xy"), "w") as fo:
        fo.write("# noiseless pattern of the true model: 2theta, total, background\n")
        for x, y, b in zip(xx, ycalc, back):
            fo.write("%9.3f %12.3f %10.3f\n" % (x, y, b))


if __name__ == "__main__":
    sys.exit(main())
