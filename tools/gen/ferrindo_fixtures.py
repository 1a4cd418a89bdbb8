#!/usr/bin/python3
"""Reference values for the tests of the molecule to rigid-body converter.

Frames: for a cell and three fractional points P1, P2, P3, the frame of the
points (z along P1 - P3, y along z x (P2 - P3), x = y x z) in numpy, its
angles (theta = arccos M33, phi = atan2(M23, M13), chi = atan2(M32, -M31)),
checked against scipy Rotation.from_euler('ZYZ', (phi, theta, chi)); the
orientation matrix of the placed molecule for a polar rotation code (the
frame itself) and for Euler angles (from_euler('ZYZ', (phi + 90, theta,
chi - 90))); and the fractional coordinates of the atoms of a Cartesian
molecule placed by the frame, P3 + (Cartesian to fractional) M x.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/ferrindo_fixtures.py
"""
import math
import os

import numpy as np
from scipy.spatial.transform import Rotation

OUT = os.path.join("tools", "ferrindo", "testdata")

# A Cartesian molecule (angstrom), its first atom at the origin.
MOLECULE = [("C1", "C", (0.0, 0.0, 0.0)), ("O2", "O", (1.43, 0.0, 0.0)),
            ("H3", "H", (-0.36, 1.03, 0.0)), ("H4", "H", (-0.36, -0.51, 0.89))]

# (case, cell, P1, P2, P3, rotation code)
CASES = [
    ("orthorhombic", (10.0, 11.0, 12.0, 90.0, 90.0, 90.0),
     (0.30, 0.20, 0.10), (0.10, 0.35, 0.10), (0.10, 0.20, 0.10), "P"),
    ("monoclinic", (10.0, 11.0, 12.0, 90.0, 95.0, 90.0),
     (0.10, 0.20, 0.30), (0.20, 0.25, 0.30), (0.15, 0.20, 0.25), "P"),
    ("triclinic", (7.5, 8.2, 9.1, 82.0, 97.0, 104.0),
     (0.62, 0.41, 0.17), (0.48, 0.66, 0.29), (0.55, 0.52, 0.33), "P"),
    ("triclinic_euler", (7.5, 8.2, 9.1, 82.0, 97.0, 104.0),
     (0.62, 0.41, 0.17), (0.48, 0.66, 0.29), (0.55, 0.52, 0.33), "E"),
    ("hexagonal_euler", (6.1, 6.1, 9.8, 90.0, 90.0, 120.0),
     (0.21, 0.13, 0.77), (0.05, 0.33, 0.61), (0.12, 0.28, 0.70), "E"),
]


def cr_orth(cell):
    """Fractional to Cartesian, x along a, y in the a-b plane."""
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    cx = math.cos(be)
    cy = (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(1 - cx * cx - cy * cy)
    return np.array([[a, b * math.cos(ga), c * cx],
                     [0, b * math.sin(ga), c * cy],
                     [0, 0, c * cz]])


def frame(cell, p1, p2, p3):
    m = cr_orth(cell)
    z = m @ (np.array(p1) - p3)
    z /= np.linalg.norm(z)
    y = np.cross(z, m @ (np.array(p2) - p3))
    y /= np.linalg.norm(y)
    x = np.cross(y, z)
    return np.column_stack([x, y, z])


def angles(f):
    theta = math.degrees(math.acos(f[2, 2]))
    phi = math.degrees(math.atan2(f[1, 2], f[0, 2]))
    chi = math.degrees(math.atan2(f[2, 1], -f[2, 0]))
    return phi, theta, chi


def main():
    os.makedirs(OUT, exist_ok=True)
    out = ["# 'C case a b c alpha beta gamma P1 P2 P3 code': a frame case; then",
           "# 'F case' + the frame matrix row by row; 'A case phi theta chi';",
           "# 'M case' + the orientation matrix of the placed molecule, row by row;",
           "# 'X case i x y z' the fractional coordinates of atom i of the molecule below.",
           "# 'Y label symbol xc yc zc': the Cartesian molecule placed by every frame."]
    for label, symbol, x in MOLECULE:
        out.append(f"Y {label} {symbol} " + " ".join(f"{v:.6f}" for v in x))
    for name, cell, p1, p2, p3, code in CASES:
        f = frame(cell, p1, p2, p3)
        phi, theta, chi = angles(f)
        check = Rotation.from_euler("ZYZ", [phi, theta, chi], degrees=True).as_matrix()
        assert np.allclose(check, f, atol=1e-12), name
        if code == "E":
            orient = Rotation.from_euler("ZYZ", [phi + 90, theta, chi - 90],
                                         degrees=True).as_matrix()
        else:
            orient = check
        inv = np.linalg.inv(cr_orth(cell))
        out.append(f"C {name} " + " ".join(repr(v) for v in cell) + " " +
                   " ".join(repr(v) for v in (*p1, *p2, *p3)) + f" {code}")
        out.append(f"F {name} " + " ".join(f"{v:.10f}" for v in f.ravel()))
        out.append(f"A {name} {phi:.8f} {theta:.8f} {chi:.8f}")
        out.append(f"M {name} " + " ".join(f"{v:.10f}" for v in orient.ravel()))
        for i, (_, _, x) in enumerate(MOLECULE):
            xf = np.array(p3) + inv @ (orient @ np.array(x))
            out.append(f"X {name} {i} " + " ".join(f"{v:.10f}" for v in xf))
    with open(os.path.join(OUT, "frames.tsv"), "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
