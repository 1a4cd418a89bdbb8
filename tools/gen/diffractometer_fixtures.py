#!/usr/bin/python3
"""Four-circle geometry fixtures written from Busing & Levy, Acta Cryst. 22
(1967) 457-464, in double precision with numpy, and cells of UB matrices
from cctbx.

For random triclinic cells and crystal rotations U: B (eq. 3), UB = U B,
reflections inside the sphere of reflection with their phi-axis vectors
h_phi = UB h, and four settings each:
  1  bisecting, omega = theta (eqs. 38-40: phi = atan2(y, x), chi = atan2(z, r))
  2  bisecting with the other chi branch: phi + 180, chi = 180 - chi
  3  chi = -90 and 4  chi = +90: phi turns h_phi into the plane normal to
     the chi axis (the y-z plane of the chi frame), omega then brings it onto
     the diffraction direction.
Every setting is checked here with the matrices Phi, X, Omega (eqs. 8-10):
Omega X Phi h_phi must equal the diffraction vector (d* cos theta,
-d* sin theta, 0).  Then UB is rebuilt from two reflections and their
phi-axis vectors with the orthonormal triads T_c, T_phi (eqs. 23-27), and
the direct and reciprocal cells of UB come from
cctbx.uctbx.unit_cell(metrical_matrix = inverse(UB^T UB)) and the d-spacings
from its d().

Run from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/diffractometer_fixtures.py
"""
import math
import os

import numpy as np
from cctbx import uctbx

OUT = os.path.join("orbelin", "instrument", "testdata", "geometry")
rng = np.random.default_rng(19670457)
WAVE = 1.1


def rot_phi(a):  # Phi and Omega, about z, eq. 8/10
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1.0]])


def rot_chi(a):  # X, about y, eq. 9
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def b_matrix(cell):
    uc = uctbx.unit_cell(cell)
    ra, rb, rc, ral, rbe, rga = uc.reciprocal_parameters()
    al = math.radians(cell[3])
    return np.array([
        [ra, rb * math.cos(math.radians(rga)), rc * math.cos(math.radians(rbe))],
        [0, rb * math.sin(math.radians(rga)), -rc * math.sin(math.radians(rbe)) * math.cos(al)],
        [0, 0, 1 / cell[2]]])


def random_rotation():
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    w, x, y, z = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def settings(hphi):
    x, y, z = hphi
    r = math.hypot(x, y)
    d_star = np.linalg.norm(hphi)
    theta = math.degrees(math.asin(WAVE * d_star / 2))
    out = {}
    phi = math.degrees(math.atan2(y, x))
    chi = math.degrees(math.atan2(z, r))
    out[1] = (2 * theta, theta, chi, phi)
    out[2] = (2 * theta, theta, 180 - chi, phi + 180)
    for code, chi_f in ((3, -90.0), (4, 90.0)):
        # Phi(phi) h has no component along the chi axis's image: with
        # chi = -90 that is its x part, with +90 likewise; choose the phi
        # that leaves the rotated vector in the upper y half-plane of the
        # chi frame for -90 and the lower one for +90.
        phi_f = math.degrees(math.atan2(-x, y)) if code == 3 else math.degrees(math.atan2(x, -y))
        z3 = rot_chi(chi_f) @ rot_phi(phi_f) @ hphi
        assert abs(z3[2]) < 1e-9
        omega = math.degrees(math.atan2(z3[1], z3[0])) + theta
        out[code] = (2 * theta, omega, chi_f, phi_f)
    target = d_star * np.array([math.cos(math.radians(theta)), -math.sin(math.radians(theta)), 0])
    for code, (tth, om, ch, ph) in out.items():
        z4 = rot_phi(om) @ rot_chi(ch) @ rot_phi(ph) @ hphi
        assert np.allclose(z4, target, atol=1e-12), (code, z4, target)
    return out


def triad(a, b):
    t1 = a / np.linalg.norm(a)
    t3 = np.cross(a, b)
    t3 /= np.linalg.norm(t3)
    t2 = np.cross(t3, t1)
    return np.column_stack([t1, t2, t3])


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ["# cell a b c alpha beta gamma / ub 9 values row by row / "
             "direct and reciprocal cells (cctbx) / then per reflection: h k l d "
             "and 2theta omega chi phi of codes 1-4 / two-reflection UB",
             f"wave {WAVE!r}"]
    for _ in range(6):
        while True:
            lengths = rng.uniform(3.0, 12.0, 3)
            angles = rng.uniform(70.0, 115.0, 3)
            cell = tuple(lengths) + tuple(angles)
            try:
                uc = uctbx.unit_cell(cell)
                break
            except RuntimeError:
                continue
        b = b_matrix(cell)
        ub = random_rotation() @ b
        g_star = ub.T @ ub
        uc_ub = uctbx.unit_cell(metrical_matrix=tuple(np.linalg.inv(g_star)[[0, 1, 2, 0, 0, 1],
                                                                             [0, 1, 2, 1, 2, 2]]))
        lines.append("cell " + fmt(cell))
        lines.append("ub " + fmt(ub.flatten()))
        lines.append("direct " + fmt(uc_ub.parameters()))
        lines.append("reciprocal " + fmt(uc_ub.reciprocal_parameters()))
        found = []
        while len(found) < 4:
            h = rng.integers(-4, 5, 3)
            if not h.any():
                continue
            hphi = ub @ h
            s = WAVE * np.linalg.norm(hphi) / 2
            if not 0.1 < s < 0.95 or math.hypot(hphi[0], hphi[1]) < 0.05:
                continue
            found.append(h)
            st = settings(hphi)
            lines.append("hkl " + fmt(h) + " " + repr(uc.d(tuple(int(v) for v in h))))
            for code in range(1, 5):
                lines.append(f"setting {code} " + fmt(st[code]))
        # UB from the first two reflections and their phi-axis vectors.
        h1, h2 = found[0], found[1]
        tc = triad(b @ h1, b @ h2)
        tp = triad(ub @ h1, ub @ h2)
        assert np.allclose(tp @ tc.T @ b, ub, atol=1e-12)
        lines.append("pair " + fmt(h1) + " " + fmt(h2) + " " + fmt(ub @ h1) + " " + fmt(ub @ h2))
    with open(os.path.join(OUT, "four_circle.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
