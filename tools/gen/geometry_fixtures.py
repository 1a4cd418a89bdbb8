#!/usr/bin/python3
"""Reference values for the geometry module's tests, from independent libraries.

SciPy's Rotation gives the Euler (z-y-z) and x-y-z rotation matrices and the
Euler angles of a matrix; gemmi gives dihedral angles.  Run by hand from the
repository root; the output is committed and the tests read it, so the build
needs no Python:
    /usr/bin/python3 tools/gen/geometry_fixtures.py
"""
import math
import os
import random

import gemmi
from scipy.spatial.transform import Rotation

OUT = os.path.join("orbelin", "geometry", "testdata")


def rotations():
    """alpha beta gamma (degrees), then the nine elements of Rz Ry Rz and of Rx Ry Rz."""
    triples = [(0, 0, 0), (30, 40, 50), (90, 0, 0), (-20, 60, -70), (10, 180, 25),
               (-35, 0, 80), (170, 90, -160), (200, 135, 300), (0, 180, -30),
               (45, 1e-3, 45), (-120, 179.5, 60), (12.5, 77.25, -99.75)]
    with open(os.path.join(OUT, "rotations.tsv"), "w") as f:
        f.write("# a1 a2 a3 (deg) | R(ZYZ) by rows | R(XYZ) by rows  (scipy Rotation.from_euler,"
                " intrinsic)\n")
        for t in triples:
            zyz = Rotation.from_euler("ZYZ", t, degrees=True).as_matrix()
            xyz = Rotation.from_euler("XYZ", t, degrees=True).as_matrix()
            row = list(t) + list(zyz.ravel()) + list(xyz.ravel())
            f.write("\t".join(f"{v:.12g}" for v in row) + "\n")


def torsions():
    """Four points, then gemmi's dihedral angle in degrees."""
    rng = random.Random(13)
    cases = [((1, 0, 0), (0, 0, 0), (0, 0, 1), (0, 1, 1)),
             ((0, 1, 1), (0, 0, 0), (0, 0, 1), (1, 0, 0)),
             ((1, 0, 0), (0, 0, 0), (0, 0, 1), (-1, 0, 1)),
             ((1, 0, 0), (0, 0, 0), (0, 0, 1), (1, 0.001, 1))]
    for _ in range(12):
        cases.append(tuple(tuple(rng.uniform(-3, 3) for _ in range(3)) for _ in range(4)))
    with open(os.path.join(OUT, "torsions.tsv"), "w") as f:
        f.write("# p1 p2 p3 p4 (Cartesian) | dihedral in degrees (gemmi.calculate_dihedral)\n")
        for c in cases:
            pos = [gemmi.Position(*p) for p in c]
            d = math.degrees(gemmi.calculate_dihedral(*pos))
            row = [v for p in c for v in p] + [d]
            f.write("\t".join(f"{v:.12g}" for v in row) + "\n")


if __name__ == "__main__":
    rotations()
    torsions()
