#!/usr/bin/python3
"""Reference |M_perp|^2 of magnetic structures made of domains.

Each domain d of a phase is written out as its own explicit cell: domain
d with the integer matrix X_d (acting on the moments' axis components, and
for a set given with translations also on the positions, x -> X_d x + t_d)
has at the image of atom x under operator g (R_g, t_g, magnetic matrix M_g,
phase phi_g) the position R_g x + t_g (R_g (X_d x + t_d) + t_g with
translations) and the moment M_g X_d m.  A
twin domain (TWIN) leaves the structure alone and is seen at h X_d.  The
opposite chirality of a domain takes the complex conjugate Fourier
component Mr + i Mi in place of Mr - i Mi.  The value of the reflection is
the population-weighted sum of the squares of the domains (and of their
chirality partners):
    F2 = sum_d pop_d |M_perp,d(h)|^2 + cpop_d |M_perp,d^c(h)|^2,
each square from the textbook formula of magnetic_kernel_fixtures.py on
the explicit cell (cctbx unit-cell matrices, published <j0>).

The base structures are the cases P21c (k = 0, general moment) and
Incommensurate (k = (0.3 0 0), complex moments, magnetic phases) of
magnetic_kernel_fixtures.py; the test builds them from magnetic_cases.txt
and adds the domains given here.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/magnetic_domain_fixtures.py \
        engine/structure_factors/testdata/magnetic_domains.txt
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from magnetic_kernel_fixtures import cart_of_axis, group_ops, m_perp2, matrices  # noqa: E402


def p21c_base():
    cell = (5.12, 6.03, 7.41, 90, 108.3, 90)
    x = np.array([0.231, 0.112, 0.374])
    v = np.array([1.2, -0.7, 2.1])
    ops = [(R, t, np.linalg.det(R) * R, 0.0) for R, t in group_ops("P 1 21/c 1")]
    atoms = [("MFE3", x, 0.4, 1.0, v.astype(complex), 0.0)]
    hs = [(1, 0, 0), (0, 1, 1), (1, 1, 0), (1, 1, 1), (-1, 1, 1), (0, 2, 1), (2, 1, -1), (1, 2, 3)]
    return cell, ops, atoms, (0.0, 0.0, 0.0), hs, 1.0


def sph(mo, phi, th):
    p, t = math.radians(phi), math.radians(th)
    return np.array([mo * math.sin(t) * math.cos(p), mo * math.sin(t) * math.sin(p), mo * math.cos(t)])


def incommensurate_base():
    cell = (5.4, 6.2, 4.1, 90, 90, 90)
    I = np.eye(3)
    R2 = np.diag([-1.0, -1.0, 1.0])
    ops = [(I, np.zeros(3), I, 0.0), (R2, np.array([0.5, 0.0, 0.5]), R2, 0.25)]
    atoms = [("MNI2", np.array([0.1, 0.2, 0.3]), 0.3, 1.0, (sph(2.0, 30, 60), sph(1.1, 120, 80)), 0.15),
             ("MNI2", np.array([0.6, 0.35, 0.8]), 0.2, 0.8, (sph(1.5, -40, 100), sph(0.7, 10, 20)), -0.3)]
    hs = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1), (-1, 1, 0), (2, 1, -1), (0, 2, 1)]
    return cell, ops, atoms, (0.3, 0.0, 0.0), hs, 0.5


def explicit(O, ops, atoms, X, t, chiral_opposite, move):
    """The explicit cell of one domain (positions and Cartesian moments);
    the positions move only for a domain given with a translation."""
    out = []
    for key, x, b, occ, m, mph in atoms:
        if isinstance(m, tuple):
            mr, mi = m
            mc = mr + 1j * mi if chiral_opposite else mr - 1j * mi
        else:
            mc = m
        x_d = X @ x + t if move else x
        for R, tg, M, phi in ops:
            out.append((key, R @ x_d + tg, b, occ, cart_of_axis(O, (M @ X @ mc) * np.exp(2j * math.pi * (phi + mph)))))
    return out


def write(lines, name, base, base_name, flags, domains):
    cell, ops, atoms, k, hs, half = base
    uc, O, F = matrices(cell)
    twin, shifted, chiral = flags
    lines.append("case %s %s %d %d %d" % (name, base_name, twin, shifted, chiral))
    for X, t, pop, cpop in domains:
        lines.append("domain " + " ".join("%d" % v for v in np.asarray(X).ravel()) + " " +
                     " ".join("%.6f" % v for v in t) + " %.6f %.6f" % (pop, cpop))
    vector = 1 if any(k) else 0
    for H in hs:
        h = np.asarray(H, dtype=float) + np.asarray(k)
        s2_h = float((F.T @ h) @ (F.T @ h)) / 4.0
        total = 0.0
        for X, t, pop, cpop in domains:
            X = np.asarray(X, dtype=float)
            t = np.asarray(t, dtype=float)
            hd = h @ X if twin else h
            shift = np.zeros(3) if twin else t
            Xm = np.eye(3) if twin else X
            s2, v = m_perp2(uc, O, F, explicit(O, ops, atoms, Xm, shift, False, shifted and not twin), hd, half)
            assert abs(s2 - s2_h) < 1e-9, "the twin law keeps the metric"
            total += pop * v
            if chiral:
                _, vc = m_perp2(uc, O, F, explicit(O, ops, atoms, Xm, shift, True, shifted and not twin), hd, half)
                total += cpop * vc
        lines.append("refl %.6f %.6f %.6f %d %.8f %.8e" % (h[0], h[1], h[2], vector, s2_h, total))


def main(path):
    lines = ["# Reference |M_perp|^2 of domain structures (tools/gen/magnetic_domain_fixtures.py)",
             "# case name base twin translations chirality / domain X(9) t(3) pop cpop / refl h k l vector s2 F2"]
    I = np.eye(3, dtype=int)
    two_b = np.diag([-1, 1, -1])
    swap = np.array([[0, 1, 0], [1, 0, 0], [0, 0, -1]])
    z = (0.0, 0.0, 0.0)
    write(lines, "P21c_domains", p21c_base(), "P21c", (0, 0, 0),
          [(I, z, 0.5, 0.0), (two_b, z, 0.3, 0.0), (swap, z, 0.2, 0.0)])
    write(lines, "P21c_shifted", p21c_base(), "P21c", (0, 1, 0),
          [(I, z, 0.6, 0.0), (two_b, (0.0, 0.5, 0.5), 0.4, 0.0)])
    # A domain matrix that is not symmetric, with a translation: the
    # position derivatives go back through its transpose.
    cyclic = np.array([[0, 0, 1], [1, 0, 0], [0, 1, 0]])
    write(lines, "P21c_turned", p21c_base(), "P21c", (0, 1, 0),
          [(I, z, 0.55, 0.0), (cyclic, (0.25, 0.1, 0.5), 0.45, 0.0)])
    write(lines, "Incommensurate_twin", incommensurate_base(), "Incommensurate", (1, 0, 0),
          [(I, z, 0.7, 0.0), (np.diag([-1, -1, 1]), z, 0.3, 0.0)])
    write(lines, "Incommensurate_chiral", incommensurate_base(), "Incommensurate", (0, 0, 1),
          [(I, z, 0.4, 0.2), (np.diag([-1, -1, 1]), z, 0.25, 0.15)])
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
