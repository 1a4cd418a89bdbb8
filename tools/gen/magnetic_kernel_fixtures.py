#!/usr/bin/python3
"""Reference |M_perp|^2 of the engine's magnetic structure-factor kernel.

The textbook formula, in Cartesian axes from cctbx uctbx matrices: every
magnetic atom of the cell written out with its moment (Fourier component)
m_j, M(h) = half sum_j p Occ_j f_j(s) exp(-B_j s^2) m_j exp(2 pi i h.r_j)
(p = 0.2696), and |M_perp|^2 = |M|^2 - |M.e|^2 with e the unit scattering
vector.  The form factors are the published <j0> coefficients (Brown,
International Tables C, 4.4.5).  Alongside each explicit cell the file gives
the engine's description of the same structure: operators, magnetic
matrices and phases, and the moment of each independent atom.

Cases: the collinear antiferromagnet MnF2 (P 42/m n m, k = 0, moments along
c, the 16 operators of the group with the time reversal of the 4_2 axis);
MnO (F m -3 m, k = (1/2 1/2 1/2), the four centring translations, moments
in the (111) sheets); a monoclinic P 21/c cell with a general moment; the
same cell with a moment along a*, whose (h00) reflections vanish; and an
incommensurate k = (0.3 0 0) with complex moments and magnetic phases in
spherical coordinates (orthorhombic cell); and two helices (see
helix_cases) and a cone (cone_case), whose references come from the
real-space moments of a supercell rather than from Fourier components.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/magnetic_kernel_fixtures.py \
        engine/structure_factors/testdata/magnetic_cases.txt
"""
import math
import sys

import numpy as np
from cctbx import sgtbx, uctbx

P_MAG = 0.2696
J0 = {  # A a B b C c D
    "MMN2": (0.4220, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219),
    "MFE3": (0.3972, 13.244, 0.6295, 4.903, -0.0314, 0.350, 0.0044),
    "MNI2": (0.0163, 35.883, 0.3916, 13.223, 0.6052, 4.339, -0.0133),
}


def j0(key, s2):
    A, a, B, b, C, c, D = J0[key]
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D


def matrices(cell):
    uc = uctbx.unit_cell(cell)
    O = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    F = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    return uc, O, F


def cart_of_axis(O, v):
    """Cartesian vector of axis components v (along the unit cell axes)."""
    units = O / np.linalg.norm(O, axis=0)
    return units @ np.asarray(v, dtype=complex)


def axis_of_cart(O, m):
    units = O / np.linalg.norm(O, axis=0)
    return np.linalg.solve(units, m)


def m_perp2(uc, O, F, atoms, h, half):
    """atoms: (key, r, biso, occ, m_cart complex)."""
    h = np.asarray(h, dtype=float)
    q = F.T @ h
    s2 = float(q @ q) / 4.0
    M = np.zeros(3, dtype=complex)
    for key, r, biso, occ, m in atoms:
        w = P_MAG * occ * j0(key, s2) * math.exp(-biso * s2)
        M += half * w * m * np.exp(2j * math.pi * (h @ np.asarray(r)))
    e = q / np.linalg.norm(q)
    Mp = M - (M @ e) * e
    return s2, float(np.sum(np.abs(Mp) ** 2))


def rotation_text(R, names):
    rows = []
    for i in range(3):
        t = ""
        for j in range(3):
            c = int(R[i][j])
            if c == 0:
                continue
            t += ("-" if c < 0 else ("+" if t else "")) + names[j]
        rows.append(t)
    return ",".join(rows)


def frac_text(x):
    from fractions import Fraction
    f = Fraction(x).limit_denominator(12) % 1
    return "" if f == 0 else "+%d/%d" % (f.numerator, f.denominator)


def op_lines(R, t, M, phase):
    sym = rotation_text(R, "xyz")
    parts = sym.split(",")
    sym = ",".join(p + frac_text(t[i]) for i, p in enumerate(parts))
    return "SYMM " + sym, "MSYM %s,%.4f" % (rotation_text(M, "uvw"), phase)


def reflections(uc, hs, kvec, vec, atoms, half, O, F):
    out = []
    for H in hs:
        h = np.asarray(H, dtype=float) + np.asarray(kvec)
        s2, v = m_perp2(uc, O, F, atoms, h, half)
        out.append("refl %.6f %.6f %.6f %d %.8f %.8e" % (h[0], h[1], h[2], vec, s2, v))
    return out


def write_case(lines, name, jbt, nvk, cell, symbol, kvec, ops, eng_atoms, expl, hs, half):
    uc, O, F = matrices(cell)
    lines.append("case %s %d %d" % (name, jbt, nvk))
    lines.append("cell " + " ".join("%.6f" % c for c in cell))
    lines.append("symbol " + symbol)
    lines.append("kvec %.6f %.6f %.6f" % tuple(kvec))
    for R, t, M, ph in ops:
        s, m = op_lines(R, t, M, ph)
        lines.append("op " + s + " | " + m)
    for a in eng_atoms:
        lines.append("atom " + " ".join(str(x) if isinstance(x, str) else "%.6f" % x for x in a))
    lines.extend(reflections(uc, hs, kvec, 1 if nvk else 0, expl, half, O, F))


def group_ops(symbol):
    g = sgtbx.space_group_info(symbol).group()
    out = []
    for op in g.all_ops():
        R = np.array(op.r().as_double()).reshape(3, 3)
        t = np.array(op.t().as_double())
        out.append((R, t))
    return out


def rot(axis, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    if axis == "z":
        return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1.0]])
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def helix_supercell(cell, kvec, cells, ops, atoms, hs):
    """|M_perp|^2 of satellites H + k of explicit helices summed over a
    supercell of the k-periodic structure.  Atom a of operator g at
    r = R x + t in cell L carries the real-space moment
    M_g (R_a cos(2 pi (psi - k.L)) + I_a sin(2 pi (psi - k.L))), psi = phase_g
    + MagPh, R_a and I_a the axis components of Mr u and Mi v, (u, v) the
    first two columns of Rz(Phi) Ry(Theta) Rz(Chi) in the Cartesian frame of
    the phase's cell (x along a, z along c*: that of cctbx's
    orthogonalisation matrix)."""
    uc, O, F = matrices(cell)
    k = np.asarray(kvec)
    L_all = [np.array(L) for L in np.ndindex(*cells)]
    out = []
    for H in hs:
        Q = np.asarray(H, dtype=float) + k
        q = F.T @ Q
        s2 = float(q @ q) / 4.0
        Fq = np.zeros(3, dtype=complex)
        for key, x, biso, occ, mr, mi, chi, phi, th, mph, betas in atoms:
            W = rot("z", phi) @ rot("y", th) @ rot("z", chi)
            Ra = axis_of_cart(O, mr * W[:, 0]).real
            Ia = axis_of_cart(O, mi * W[:, 1]).real
            B = np.diag(betas)
            for R, t, M, ph in ops:
                r = R @ np.asarray(x) + t
                Bg = R @ B @ R.T
                T = math.exp(-float(Q @ Bg @ Q))
                w = P_MAG * occ * j0(key, s2) * math.exp(-biso * s2) * T
                for L in L_all:
                    a = 2 * math.pi * (ph + mph - k @ L)
                    m = M @ (Ra * math.cos(a) + Ia * math.sin(a))
                    Fq += w * cart_of_axis(O, m) * np.exp(2j * math.pi * (Q @ (L + r)))
        Fq /= len(L_all)
        e = q / np.linalg.norm(q)
        Mp = Fq - (Fq @ e) * e
        out.append("refl %.6f %.6f %.6f %d %.8f %.8e" % (Q[0], Q[1], Q[2], 1, s2, float(np.sum(np.abs(Mp) ** 2))))
    return out


def helix_cases(lines):
    """Helices (Hel 2, Jbt -1): MnAu2-type circular helix along c of I 4/m m m
    (the body-centring as an operator with the phase -k.t), and an elliptic
    helix of general orientation in a monoclinic cell with a two-fold screw
    carrying a magnetic phase, anisotropic betas and two atoms."""
    I = np.eye(3)

    def write(name, cell, kvec, cells, ops, atoms, hs):
        lines.append("case %s -1 -1 2" % name)
        lines.append("cell " + " ".join("%.6f" % c for c in cell))
        lines.append("symbol P 1")
        lines.append("kvec %.6f %.6f %.6f" % tuple(kvec))
        for R, t, M, ph in ops:
            s, m = op_lines(R, t, M, ph)
            lines.append("op " + s + " | " + m)
        for label, (key, x, biso, occ, mr, mi, chi, phi, th, mph, betas) in atoms:
            vals = list(x) + [biso, occ, mr, mi, chi, phi, th, 0.0, mph] + list(betas)
            lines.append("atom %s %s " % (label, key) + " ".join("%.6f" % v for v in vals))
        lines.extend(helix_supercell(cell, kvec, cells, ops, [a for _, a in atoms], hs))

    k = (0.0, 0.0, 0.2)
    ops = [(I, np.zeros(3), I, 0.0), (I, np.array([0.5, 0.5, 0.5]), I, -0.1)]
    atoms = [("Mn", ("MMN2", (0.0, 0.0, 0.0), 0.3, 1.0, 3.5, 3.5, 10.0, 0.0, 0.0, 0.0, (0, 0, 0)))]
    hs = [(0, 0, 0), (1, 0, 1), (0, 1, 1), (1, 1, 0), (0, 0, 2), (1, 0, -1), (2, 0, 0), (1, 1, 2), (1, 0, 0)]
    write("Helix_MnAu2", (3.37, 3.37, 8.76, 90, 90, 90), k, (1, 1, 5), ops, atoms, hs)

    k = (0.25, 0.0, 1.0 / 3.0)
    R2 = np.diag([-1.0, 1.0, -1.0])
    ops = [(I, np.zeros(3), I, 0.0), (R2, np.array([0.0, 0.5, 0.5]), -R2, 0.13)]
    atoms = [("Fe1", ("MFE3", (0.231, 0.112, 0.374), 0.4, 1.0, 2.2, 1.3, 25.0, 40.0, 65.0, 0.07,
                      (0.004, 0.003, 0.002))),
             ("Fe2", ("MFE3", (0.61, 0.37, 0.82), 0.25, 0.7, 1.6, 2.4, -35.0, 110.0, 140.0, -0.21,
                      (0.002, 0.005, 0.001)))]
    hs = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1), (-1, 1, 0), (2, 1, -1), (0, 2, 1)]
    write("Helix_monoclinic", (5.12, 6.03, 7.41, 90, 108.3, 90), k, (4, 1, 3), ops, atoms, hs)


def cone_case(lines):
    """A conical structure (Jbt 5) of three listed atoms in a monoclinic
    cell, k = (0 1/4 0), one cone axis: in cell L atom j carries
    Mom (cos(Phic) e + sin(Phic) (u cos a + v sin a)), a = 2 pi (Phase -
    k.(L + x)), (u, v, e) orthonormal, summed over a supercell of four
    cells.  Satellites H + k (vector 1) see the helix, fundamental
    reflections H (vector 0) the ferromagnetic part."""
    cell = (5.3, 4.7, 6.1, 90, 101.5, 90)
    uc, O, F = matrices(cell)
    k = np.array([0.0, 0.25, 0.0])
    phi, th = 35.0, 70.0
    W = rot("z", phi) @ rot("y", th)
    u, v, e = W[:, 0], W[:, 1], W[:, 2]
    atoms = [("MMN2", (0.1, 0.2, 0.3), 0.3, 1.0, 4.2, 40.0, 0.0),
             ("MMN2", (0.55, 0.45, 0.8), 0.4, 0.9, 3.1, 65.0, 0.17),
             ("MFE3", (0.3, 0.75, 0.05), 0.2, 0.8, 2.5, 20.0, -0.31)]
    cells = [np.array(L) for L in np.ndindex(1, 4, 1)]
    lines.append("case Cone 5 -1 0")
    lines.append("cell " + " ".join("%.6f" % c for c in cell))
    lines.append("symbol P 1")
    lines.append("kvec %.6f %.6f %.6f" % tuple(k))
    for n, (key, x, b, occ, mom, phic, ph) in enumerate(atoms):
        rest = [phi, th, 0.0, 0.0] if n == 0 else [0.0, 0.0, 0.0, 0.0]
        lines.append("atom A%d %s " % (n + 1, key) +
                     " ".join("%.6f" % t for t in list(x) + [b, occ, mom, phic, ph] + rest))
    refl = [((0, 0, 0), 1), ((1, 0, 0), 1), ((0, 1, 1), 1), ((1, -1, 2), 1), ((2, 1, 0), 1), ((0, 0, 1), 1),
            ((1, 0, 0), 0), ((0, 1, 0), 0), ((1, 1, -1), 0), ((0, 0, 2), 0), ((2, 1, 1), 0)]
    for H, vec in refl:
        Q = np.asarray(H, dtype=float) + (k if vec else 0.0)
        q = F.T @ Q
        s2 = float(q @ q) / 4.0
        Fq = np.zeros(3, dtype=complex)
        for key, x, b, occ, mom, phic, ph in atoms:
            w = P_MAG * occ * j0(key, s2) * math.exp(-b * s2)
            c, s = math.cos(math.radians(phic)), math.sin(math.radians(phic))
            for L in cells:
                a = 2 * math.pi * (ph - k @ (L + np.asarray(x)))
                m = mom * (c * e + s * (u * math.cos(a) + v * math.sin(a)))
                Fq += w * m * np.exp(2j * math.pi * (Q @ (L + np.asarray(x))))
        Fq /= len(cells)
        unit = q / np.linalg.norm(q)
        Mp = Fq - (Fq @ unit) * unit
        lines.append("refl %.6f %.6f %.6f %d %.8f %.8e" % (Q[0], Q[1], Q[2], vec, s2, float(np.sum(np.abs(Mp) ** 2))))


def main(path):
    lines = ["# Reference |M_perp|^2 (tools/gen/magnetic_kernel_fixtures.py)",
             "# case name jbt nvk / cell / symbol / kvec / op SYMM | MSYM / atom label typ x y z biso occ",
             "#   r1 r2 r3 i1 i2 i3 magph / refl h k l vector s2 |M_perp|^2"]

    # MnF2: P 42/m n m, Mn on 2a, moments +-4.6 along c (magnetic group
    # P 42'/m n m'): each operator's time reversal is the one that sends the
    # moment of the origin atom onto the published moment of its image.
    cell = (4.8736, 4.8736, 3.2998, 90, 90, 90)
    _, O, _ = matrices(cell)
    m = 4.6
    sites = {(0.0, 0.0, 0.0): np.array([0, 0, m]), (0.5, 0.5, 0.5): np.array([0, 0, -m])}
    ops = []
    for R, t in group_ops("P 42/m n m"):
        image = tuple(float(v) for v in (R @ np.zeros(3) + t) % 1.0)
        M = np.linalg.det(R) * R
        if not np.allclose(M @ sites[(0.0, 0.0, 0.0)], sites[image]):
            M = -M
        assert np.allclose(M @ sites[(0.0, 0.0, 0.0)], sites[image])
        ops.append((R, t, M, 0.0))
    expl = [("MMN2", r, 0.35, 1.0, cart_of_axis(O, v)) for r, v in sites.items()]
    hs = [(1, 0, 0), (0, 1, 0), (1, 1, 0), (0, 0, 1), (1, 0, 1), (2, 1, 0), (1, 1, 1), (2, 0, 1), (3, 0, 0), (2, 1, 1)]
    write_case(lines, "MnF2", 1, 0, cell, "P 42/m n m", (0, 0, 0), ops,
               [("Mn", "MMN2", 0, 0, 0, 0.35, 2 / 16, 0, 0, m, 0, 0, 0, 0)], expl, hs, 1.0)

    # MnO: F m -3 m cell, k = (1/2 1/2 1/2), the four centring translations
    # as operators (the symbol line P 1 keeps them apart); the face-centred atoms have the opposite moment (phase
    # 1/2 on a vector equivalent to -k).
    cell = (4.4448, 4.4448, 4.4448, 90, 90, 90)
    _, O, _ = matrices(cell)
    u = np.array([1.0, 1.0, -2.0]) / math.sqrt(6.0) * 4.58
    I = np.eye(3)
    trans = [(0, 0, 0), (0.5, 0.5, 0), (0.5, 0, 0.5), (0, 0.5, 0.5)]
    ops = [(I, np.array(t), I, 0.0 if i == 0 else 0.5) for i, t in enumerate(trans)]
    expl = [("MMN2", t, 0.5, 1.0, cart_of_axis(O, u) * (1 if i == 0 else -1)) for i, t in enumerate(trans)]
    hs = [(0, 0, 0), (1, 1, 1), (2, 0, 0), (0, 2, 0), (1, 1, -1), (2, 2, 0), (-1, -1, -1), (1, -1, 1)]
    write_case(lines, "MnO", 1, 1, cell, "P 1", (0.5, 0.5, 0.5), ops,
               [("Mn", "MMN2", 0, 0, 0, 0.5, 1.0, u[0], u[1], u[2], 0, 0, 0, 0)], expl, hs, 1.0)

    # Monoclinic P 21/c with a general moment (magnetic group P 21/c: the
    # axial vector turns with det(R) R).
    cell = (5.12, 6.03, 7.41, 90, 108.3, 90)
    _, O, _ = matrices(cell)
    x = np.array([0.231, 0.112, 0.374])
    v = np.array([1.2, -0.7, 2.1])
    ops = []
    expl = []
    for R, t in group_ops("P 1 21/c 1"):
        M = np.linalg.det(R) * R
        ops.append((R, t, M, 0.0))
        expl.append(("MFE3", (R @ x + t) % 1.0, 0.4, 1.0, cart_of_axis(O, M @ v)))
    hs = [(1, 0, 0), (0, 1, 1), (1, 1, 0), (1, 1, 1), (-1, 1, 1), (0, 2, 1), (2, 1, -1), (1, 2, 3), (0, 0, 2)]
    write_case(lines, "P21c", 1, 0, cell, "P 1 21/c 1", (0, 0, 0), ops,
               [("Fe", "MFE3", x[0], x[1], x[2], 0.4, 1.0, v[0], v[1], v[2], 0, 0, 0, 0)], expl, hs, 1.0)

    # The same cell, one atom with its moment along a*: M parallel to Q for
    # (h00), which gives 0.
    uc, O, F = matrices(cell)
    astar = F.T @ np.array([1.0, 0.0, 0.0])
    v = axis_of_cart(O, astar / np.linalg.norm(astar) * 3.0).real
    expl = [("MFE3", (0.1, 0.2, 0.3), 0.0, 1.0, cart_of_axis(O, v))]
    write_case(lines, "Mono_parallel", 1, 0, cell, "P 1", (0, 0, 0), [(I, np.zeros(3), I, 0.0)],
               [("Fe", "MFE3", 0.1, 0.2, 0.3, 0.0, 1.0, v[0], v[1], v[2], 0, 0, 0, 0)], expl,
               [(1, 0, 0), (2, 0, 0), (0, 1, 0), (1, 1, 1)], 1.0)

    # Incommensurate k = (0.3 0 0) in an orthorhombic cell, spherical moments
    # with real and imaginary parts and magnetic phases; two operators (a
    # two-fold along c with a phase of its own).  half = 1/2, ksign = +1.
    cell = (5.4, 6.2, 4.1, 90, 90, 90)
    _, O, _ = matrices(cell)
    k = np.array([0.3, 0.0, 0.0])

    def sph(mo, phi, th):
        p, t = math.radians(phi), math.radians(th)
        return np.array([mo * math.sin(t) * math.cos(p), mo * math.sin(t) * math.sin(p), mo * math.cos(t)])

    atoms = [("Ni1", "MNI2", (0.1, 0.2, 0.3), 0.3, 1.0, sph(2.0, 30, 60), sph(1.1, 120, 80), 0.15),
             ("Ni2", "MNI2", (0.6, 0.35, 0.8), 0.2, 0.8, sph(1.5, -40, 100), sph(0.7, 10, 20), -0.3)]
    R2 = np.diag([-1.0, -1.0, 1.0])
    t2 = np.array([0.5, 0.0, 0.5])
    ops = [(I, np.zeros(3), I, 0.0), (R2, t2, R2, 0.25)]
    expl = []
    for _, key, x, b, occ, mr, mi, mph in atoms:
        for (R, t, M, phi) in ops:
            # The engine's moment m_c = Mr - i Mi (sigma = +1), its phase
            # 2 pi (phi + MagPh) ksign folded into the moment.
            mc = (M @ (mr - 1j * mi)) * np.exp(2j * math.pi * (phi + mph))
            expl.append((key, R @ np.asarray(x) + t, b, occ, mc))
    hs = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1), (-1, 1, 0), (2, 1, -1), (0, 2, 1)]
    spherical = [("Ni1", "MNI2", 0.1, 0.2, 0.3, 0.3, 1.0, 2.0, 30, 60, 1.1, 120, 80, 0.15),
                 ("Ni2", "MNI2", 0.6, 0.35, 0.8, 0.2, 0.8, 1.5, -40, 100, 0.7, 10, 20, -0.3)]
    write_case(lines, "Incommensurate", -1, -1, cell, "P 1", k, ops, spherical, expl, hs, 0.5)

    helix_cases(lines)
    cone_case(lines)

    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
