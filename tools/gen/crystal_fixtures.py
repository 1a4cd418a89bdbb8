#!/usr/bin/python3
"""Reference values for the crystal-cell tests, from independent libraries.

cctbx (uctbx) gives volumes, reciprocal parameters, metric tensors and the
orthogonalisation matrix with x along a; spglib gives the Niggli-reduced
cells.  Run by hand with the system Python (Debian packages python3-cctbx and
python3-spglib); the output is committed:

    /usr/bin/python3 tools/gen/crystal_fixtures.py > orbelin/crystal/testdata/cells.txt
"""
import math

import numpy as np
import spglib
from cctbx import uctbx

# a b c alpha beta gamma
CELLS = [
    (5.0, 6.0, 7.0, 80.0, 95.0, 105.0),
    (3.1, 4.7, 9.2, 66.0, 72.5, 83.0),
    (10.2, 5.4, 7.7, 90.0, 103.7, 90.0),
    (3.0, 3.0, 5.0, 90.0, 90.0, 120.0),
    (4.5, 4.5, 4.5, 75.0, 75.0, 75.0),
    (6.0, 7.0, 8.0, 90.0, 90.0, 90.0),
    (4.2, 4.2, 4.2, 90.0, 90.0, 90.0),
    (12.0, 3.5, 6.1, 118.0, 64.0, 99.5),
    (2.5, 7.5, 4.4, 100.0, 100.0, 100.0),
    (8.0, 8.0, 8.0, 60.0, 60.0, 60.0),
]


def lattice_rows(p):
    """Basis vectors as rows, x along a."""
    a, b, c, al, be, ga = p
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    sg = math.sin(math.radians(ga))
    cx = c * cb
    cy = c * (ca - cb * cg) / sg
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.array([[a, 0, 0], [b * cg, b * sg, 0], [cx, cy, cz]])


def params_of_rows(m):
    a, b, c = (np.linalg.norm(v) for v in m)
    al = math.degrees(math.acos(np.dot(m[1], m[2]) / (b * c)))
    be = math.degrees(math.acos(np.dot(m[0], m[2]) / (a * c)))
    ga = math.degrees(math.acos(np.dot(m[0], m[1]) / (a * b)))
    return (a, b, c, al, be, ga)


def fmt(values):
    return " ".join("%.9g" % v for v in values)


# Non-reduced bases of two of the cells above, by unimodular matrices (rows:
# new basis vectors on the old basis).
SKEWED = [
    (0, [[1, 2, 0], [0, 1, 0], [1, 1, 1]]),
    (5, [[1, 0, 0], [3, 1, 0], [-2, 1, 1]]),
]


def main():
    cells = list(CELLS)
    for k, m in SKEWED:
        cells.append(params_of_rows(np.array(m, dtype=float) @ lattice_rows(CELLS[k])))
    print("# cell: a b c alpha beta gamma")
    print("# volume; reciprocal a* b* c* alpha* beta* gamma*; GD (9, by rows);")
    print("# GR (9, by rows); orthogonalisation matrix x along a (9, by rows);")
    print("# Niggli-reduced a b c alpha beta gamma (spglib)")
    for p in cells:
        uc = uctbx.unit_cell(p)
        rec = uc.reciprocal().parameters()
        g = uc.metrical_matrix()  # g11 g22 g33 g12 g13 g23
        gd = [[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]]
        gr = np.linalg.inv(np.array(gd))
        orth = uc.orthogonalization_matrix()  # by rows
        red = spglib.niggli_reduce(lattice_rows(p), eps=1e-5)
        print("cell", fmt(p))
        print("volume", fmt([uc.volume()]))
        print("reciprocal", fmt(rec))
        print("gd", fmt(np.array(gd).ravel()))
        print("gr", fmt(gr.ravel()))
        print("orth_a", fmt(orth))
        print("niggli", fmt(params_of_rows(red)))


if __name__ == "__main__":
    main()
