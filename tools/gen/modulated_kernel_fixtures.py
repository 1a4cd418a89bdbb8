#!/usr/bin/env python3
"""Reference values of the commensurately modulated kernel (Jbt 15).

A monoclinic phase (P 1 21/c 1 operators, displacement matrices R_w) with
two atoms, one of them anisotropic, each carrying a displacive wave on the
structural vector k = (1/3, 0, 1/2), so the supercell is 3 x 1 x 2.  The
structure factor is summed over explicitly placed atoms of the supercell:
on operator w and cell n the atom sits at R_w r + t_w + n + M_w u(n), with
u(n)_c = (u_re,c cos(2 pi (k.n + Ph)) + u_im,c sin(2 pi (k.n + Ph))) / a_c,
and weight Occ exp(-B s^2) exp(-h' beta h'^T) / V (h' = h R_w, unit
scattering length).  |F|^2 is written for integer reflections and their
satellites.  Output: engine/structure_factors/testdata/modulated_cases.txt.
"""
import numpy as np
from cctbx import uctbx

cell = (5.12, 6.03, 7.41, 90.0, 108.3, 90.0)
uc = uctbx.unit_cell(cell)
ops = [
    (np.eye(3), np.zeros(3)),
    (np.diag([-1.0, 1.0, -1.0]), np.array([0.0, 0.5, 0.5])),
    (np.diag([-1.0, -1.0, -1.0]), np.zeros(3)),
    (np.diag([1.0, -1.0, 1.0]), np.array([0.0, 0.5, 0.5])),
]
k = np.array([1.0 / 3.0, 0.0, 0.5])
V = (3, 1, 2)
# label x y z biso occ | beta11 beta22 beta33 beta12 beta13 beta23 | ure1..3 uim1..3 ph
atoms = [
    ("Fe", [0.231, 0.112, 0.374], 0.4, 1.0, [0.0] * 6, [0.05, -0.03, 0.08, 0.02, 0.04, -0.06], 0.15),
    ("O1", [0.61, 0.27, 0.08], 0.0, 0.85, [0.004, 0.003, 0.002, 0.0005, 0.001, -0.0004],
     [-0.07, 0.02, 0.03, 0.01, 0.06, -0.02], -0.3),
]
refl = [(1, 0, 0), (0, 1, 1), (1, 1, 1), (-1, 1, 1), (2, 1, -1), (1, 2, 3), (0, 0, 2)]
sats = [(0.0, 0.0, 0.0), tuple(k), tuple(-k), tuple(2 * k)]
a_len = np.array(cell[:3])
g = uc.metrical_matrix()  # a^2, b^2, c^2, ab cos(gamma), ac cos(beta), bc cos(alpha)
Gstar = np.linalg.inv(np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]]))


def f2(h, centric=False):
    h = np.asarray(h, float)
    s2 = 0.25 * float(h @ Gstar @ h)
    F = 0j
    ncell = V[0] * V[1] * V[2]
    for label, r, b, occ, beta, u, ph in atoms:
        r = np.array(r)
        ure, uim = np.array(u[:3]), np.array(u[3:])
        bm = np.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
        for R, t in ops:
            hp = h @ R
            T = np.exp(-hp @ bm @ hp)
            for n0 in range(V[0]):
                for n1 in range(V[1]):
                    for n2 in range(V[2]):
                        n = np.array([n0, n1, n2], float)
                        arg = 2 * np.pi * (k @ n + ph)
                        u_n = (ure * np.cos(arg) + uim * np.sin(arg)) / a_len
                        pos = R @ r + t + n + R @ u_n
                        w = occ * np.exp(-b * s2) * T / ncell
                        if not centric:
                            F += w * np.exp(2j * np.pi * (h @ pos))
                        else:
                            # The centric partner of each term: the image at
                            # -(R r + t) + n displaced by -R u'(n), with the
                            # wave's phase moved by -(kx + ky + kz).
                            argp = arg - 2 * np.pi * k.sum()
                            u_p = (ure * np.cos(argp) + uim * np.sin(argp)) / a_len
                            posp = -(R @ r + t) + n - R @ u_p
                            F += 0.5 * w * (np.exp(2j * np.pi * (h @ pos)) + np.exp(2j * np.pi * (h @ posp)))
    return s2, F


with open("engine/structure_factors/testdata/modulated_cases.txt", "w") as out:
    out.write("# tools/gen/modulated_kernel_fixtures.py: |F|^2 over the explicit supercell\n")
    out.write("cell " + " ".join(f"{v:.6f}" for v in cell) + "\n")
    out.write("kvec " + " ".join(f"{v:.7f}" for v in k) + "\n")
    for label, r, b, occ, beta, u, ph in atoms:
        out.write("atom " + label + " " + " ".join(f"{v:.6f}" for v in [*r, b, occ, *beta, *u, ph]) + "\n")
    for centric in (False, True):
        for hk in refl:
            for s in sats:
                h = np.array(hk, float) + np.array(s)
                s2, F = f2(h, centric)
                out.write(f"refl {2 if centric else 1} " + " ".join(f"{v:.6f}" for v in h) +
                          f" {s2:.8f} {abs(F) ** 2:.8e}\n")
