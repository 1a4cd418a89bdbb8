#!/usr/bin/python3
"""Simulated neutron powder pattern of the antiferromagnet MnF2, with its
control file (examples/mnf2/).

MnF2: P 42/m n m, Mn on 2a, F on 4f (x x 0); below T_N the Mn moments lie
along c, +m at (0 0 0) and -m at (1/2 1/2 1/2) (k = 0, magnetic group
P 42'/m n m').  Constant wavelength 2.52 Angstrom, profile code 7.  The
pattern is the sum of two phases sharing the scale and the cell:

  nuclear   |F|^2 by cctbx direct summation with the engine's neutron
            scattering lengths (orbelin/tables/element_table_data.cpp);
  magnetic  |M_perp|^2 by the textbook formula in Cartesian axes from the
            cctbx orthogonalisation matrix, M(h) = sum_j 0.2696 f_j(s)
            exp(-B s^2) m_j exp(2 pi i h.r_j) over the two Mn of the cell,
            with the published Mn2+ <j0> (Brown), over every reflection of the
            P lattice (magnetic reflections obey the lattice conditions only)
            with the multiplicities of the Laue class 4/mmm;

and the profile, Lorentz factor, background and Poisson counts of the
first-refinement simulator (tools/gen/example_patterns.py), whose functions
this script calls.  The control file describes the magnetic phase by its 16
operators with their magnetic matrices (Jbt 1, Isy -1), its reflections by
the lattice's group P 4/m m m; the moment and the other refined parameters
start away from their true values.

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/magnetic_example.py
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, sgtbx, uctbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from example_patterns import (ROOT, SEED, Params, engine_fermi_length, f,  # noqa: E402
                              pseudo_voigt, tch)

NAME = "mnf2"
TITLE = "MnF2, simulated constant-wavelength neutron pattern with its magnetic phase"
CELL = (4.8736, 4.8736, 3.2998, 90.0, 90.0, 90.0)
LAMBDA = 2.52
RANGE = (10.0, 0.05, 140.0)
BKPOS = 70.0
WDT = 10.0
BACKGROUND = (300.0, -20.0, 15.0, 0.0, 0.0, 0.0)
ZERO = 0.040
WIDTHS = (0.3000, -0.3500, 0.2500, 0.0, 0.0600)  # U V W X Y
HEIGHT = 12000.0
X_F, B_MN, B_F = 0.3050, 0.35, 0.45
MOMENT = 4.60
J0_MN2 = (0.4220, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219)


def j0(s2):
    A, a, B, b, C, c, D = J0_MN2
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D


def nuclear_structure():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 42/m n m")
    sc = flex.xray_scatterer()
    sc.append(xray.scatterer(label="Mn", site=(0, 0, 0), u=B_MN / (8 * math.pi ** 2), scattering_type="Mn"))
    sc.append(xray.scatterer(label="F", site=(X_F, X_F, 0), u=B_F / (8 * math.pi ** 2), scattering_type="F"))
    xs = xray.structure(crystal_symmetry=sym, scatterers=sc)
    xs.scattering_type_registry(custom_dict={t: xray_scattering.gaussian(engine_fermi_length(t))
                                             for t in ("Mn", "F")})
    return xs


def magnetic_f2(h):
    uc = uctbx.unit_cell(CELL)
    O = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    F = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    c_unit = O[:, 2] / np.linalg.norm(O[:, 2])
    h = np.asarray(h, dtype=float)
    q = F.T @ h
    s2 = float(q @ q) / 4.0
    M = np.zeros(3, dtype=complex)
    for r, sign in (((0, 0, 0), 1.0), ((0.5, 0.5, 0.5), -1.0)):
        M += 0.2696 * j0(s2) * math.exp(-B_MN * s2) * sign * MOMENT * c_unit * \
            np.exp(2j * math.pi * (h @ np.asarray(r)))
    e = q / np.linalg.norm(q)
    Mp = M - (M @ e) * e
    return float(np.sum(np.abs(Mp) ** 2))


def reflections():
    """(d, multiplicity, nuclear |F|^2, magnetic |M_perp|^2) of every reflection."""
    xs = nuclear_structure()
    dmin = LAMBDA / (2.0 * math.sin(math.radians(min(RANGE[2] + 5.0, 179.0) / 2.0)))
    out = []
    nuc = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    nuc = nuc.select(~nuc.sys_absent_flags().data())
    fc = nuc.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    for hkl, m, fv in zip(nuc.indices(), nuc.multiplicities().data(), fc):
        out.append((xs.unit_cell().d(hkl), m, abs(fv) ** 2))
    lat = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 4/m m m")
    mag = miller.build_set(crystal_symmetry=lat, anomalous_flag=False, d_min=dmin)
    for hkl, m in zip(mag.indices(), mag.multiplicities().data()):
        out.append((lat.unit_cell().d(hkl), m, magnetic_f2(hkl)))
    return out


def simulate():
    t0, step, t1 = RANGE
    n = int((t1 - t0) / step + 1.5)
    xx = t0 + step * np.arange(n)
    u, v, w, xw, yw = WIDTHS
    bragg = np.zeros(n)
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


def magnetic_operators():
    """SYMM and MSYM lines of the 16 operators: the time reversal of each is
    the one that sends the moment at the origin onto that of its image."""
    sites = {(0.0, 0.0, 0.0): np.array([0, 0, 1.0]), (0.5, 0.5, 0.5): np.array([0, 0, -1.0])}
    lines = []
    from magnetic_kernel_fixtures import op_lines
    for op in sgtbx.space_group_info("P 42/m n m").group().all_ops():
        R = np.array(op.r().as_double()).reshape(3, 3)
        t = np.array(op.t().as_double())
        image = tuple(float(x) for x in t % 1.0)
        M = np.linalg.det(R) * R
        if not np.allclose(M @ sites[(0.0, 0.0, 0.0)], sites[image]):
            M = -M
        s, m = op_lines(R, t, M, 0.0)
        lines += [s, m]
    return lines


def profile_block(scale0, scale_code, widths0, width_codes, cell0, cell_codes):
    return [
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
    xf_code = p.code("x_F", X_F)
    bmn_code = p.code("B_Mn", B_MN)
    bf_code = p.code("B_F", B_F)
    mom_code = p.code("Rz_Mn", MOMENT)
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
        "MnF2 nuclear",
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
        "P 42/m n m               <--Space group symbol",
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
        "Mn     Mn   %s%s%s%s%s   0   0   0    0" % (f(0, 9, 5), f(0, 9, 5), f(0, 9, 5), f(B_MN + 0.35, 9, 5),
                                                     f(0.125, 10, 5)),
        "              %s%s%s%s%s" % (f(0, 9, 2), f(0, 9, 2), f(0, 9, 2), f(bmn_code, 9, 2), f(0, 10, 2)),
        "F      F    %s%s%s%s%s   0   0   0    0" % (f(X_F + 0.004, 9, 5), f(X_F + 0.004, 9, 5), f(0, 9, 5),
                                                     f(B_F + 0.35, 9, 5), f(0.25, 10, 5)),
        "              %s%s%s%s%s" % (f(xf_code, 9, 2), f(xf_code, 9, 2), f(0, 9, 2), f(bf_code, 9, 2),
                                      f(0, 10, 2)),
    ] + profile_block(scale0, scale_code, widths0, width_codes, cell0, cell_codes)
    ops = magnetic_operators()
    magnetic = [
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00",
        "!-------------------------------------------------------------------------------",
        "MnF2 magnetic",
        "!",
        "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More",
        "   1   0   0   1  -1   0   0           0.0000   0   0",
        "!Contributions (0/1) of this phase to the  1 patterns",
        " 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
        "   0   7    1      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "P 4/m m m                <--Space group symbol for hkl generation",
        "!Nsym Cen Laue MagMat",
        "  16   1   1   1",
        "!",
    ] + ops + [
        "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz",
        "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh",
        "Mn   MMN2  1  0 0.00000 0.00000 0.00000 %s  0.12500   0.000   0.000 %s" % (f(B_MN, 7, 5), f(3.9, 7, 3)),
        "                    0.00    0.00    0.00    0.00     0.00    0.00    0.00%s" % f(mom_code, 8, 2),
        "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000",
        "     0.00    0.00    0.00    0.00    0.00    0.00     0.00",
    ] + profile_block(scale0, scale_code, widths0, width_codes, cell0, cell_codes)
    # The same model as one combined nuclear and magnetic phase (Jbt 10):
    # the nuclear atoms carry the moment, one Biso for both parts.
    combined = nuclear[:3] + [
        "MnF2 nuclear and magnetic",
        "!",
        "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More",
        "   2   0   0  10  -1   0   0           0.0000   0   0",
    ] + nuclear[7:14] + magnetic[14:18] + ops + [
        "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ    N_t  Spc",
        "Mn   MMN2  1  0 0.00000 0.00000 0.00000 %s  0.12500   1   0" % f(B_MN + 0.35, 7, 5),
        "                    0.00    0.00    0.00%s     0.00" % f(bmn_code, 8, 2),
        "    0.000   0.000 %s   0.000   0.000   0.000  0.00000" % f(3.9, 7, 3),
        "     0.00    0.00%s    0.00    0.00    0.00     0.00" % f(mom_code, 8, 2),
        "F    F     0  0 %s %s 0.00000 %s  0.25000   0   0" % (f(X_F + 0.004, 7, 5), f(X_F + 0.004, 7, 5),
                                                           f(B_F + 0.35, 7, 5)),
        "                %s%s    0.00%s     0.00" % (f(xf_code, 8, 2), f(xf_code, 8, 2), f(bf_code, 8, 2)),
    ] + profile_block(scale0, scale_code, widths0, width_codes, cell0, cell_codes)
    one_phase = [line.replace("   2   0   0   0   0   0   0", "   1   0   0   0   0   0   0") if line.startswith(
        "   2   0   0   0   0   0   0") else line for line in head]
    one_phase[1] = "! Files => DAT-file: %s.dat,  PCR-file: %s_combined" % (NAME, NAME)
    return ("\n".join(head + nuclear + magnetic) + "\n", "\n".join(one_phase + combined) + "\n", p.rows)


def main():
    folder = os.path.join(ROOT, "examples", NAME)
    os.makedirs(folder, exist_ok=True)
    xx, scale, ycalc, back = simulate()
    seed = SEED + 35
    rng = np.random.default_rng(seed)
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    with open(os.path.join(folder, NAME + ".dat"), "w") as fo:
        fo.write("XYDATA\n")
        fo.write("INTER    1.0000    1.0000  2  %.4f\n" % RANGE[1])
        fo.write("TEMP    10.0\n")
        fo.write("! %s\n" % TITLE)
        fo.write("! generated by tools/gen/magnetic_example.py, Poisson counts (seed %d)\n" % seed)
        fo.write("! 2theta (degrees), counts, sigma\n")
        for x, y, s in zip(xx, yobs, sig):
            fo.write("%10.4f %12.1f %10.3f\n" % (x, y, s))
    text, combined, rows = control_file(scale)
    with open(os.path.join(folder, NAME + ".pcr"), "w") as fo:
        fo.write(text)
    with open(os.path.join(folder, NAME + "_combined.pcr"), "w") as fo:
        fo.write(combined)
    with open(os.path.join(folder, "true_values.txt"), "w") as fo:
        fo.write("# %s: the values the pattern was simulated with\n" % TITLE)
        fo.write("# parameter number, name, true value (the control file starts elsewhere)\n")
        for k, (label, value) in enumerate(rows, 1):
            fo.write("%3d  %-10s %.8g\n" % (k, label, value))
        fo.write("# fixed: Bov 0, S_L 0, D_L 0, asymmetry 0, GauSiz 0, LorSiz 0, X 0; magnetic Biso %.2f\n" % B_MN)
        for typ in ("Mn", "F"):
            fo.write("# species %s b %.4f (element table)\n" % (typ, engine_fermi_length(typ)))
    with open(os.path.join(folder, "calculated.xy"), "w") as fo:
        fo.write("# noiseless pattern of the true model: 2theta, total, background\n")
        for x, y, b in zip(xx, ycalc, back):
            fo.write("%9.3f %12.3f %10.3f\n" % (x, y, b))


if __name__ == "__main__":
    sys.exit(main())
