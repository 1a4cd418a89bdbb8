#!/usr/bin/python3
"""Principal axes of a displacement tensor for the listing's eigen-analysis.

For a triclinic cell (x along a, y in the ab plane) and betas (times 1e4),
numpy gives U = C (beta / 2 pi^2) C' with C the fractional-to-Cartesian
matrix, its eigenvalues (numpy.linalg.eigh, ascending), Uequiv, Bequiv and
the angles of each principal axis with a, b and c.  Printed as C++ rows for
engine/results/u_eigen_analysis_test.cpp.

Usage: u_eigen_fixture.py
"""

import math

import numpy as np

CELL = (7.1, 8.3, 9.2, 85.0, 100.0, 95.0)
BETAS = (60.0, 45.0, 38.0, 6.0, -4.0, 3.0)


def cart_matrix(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    sg = math.sin(math.radians(ga))
    cx = c * cb
    cy = c * (ca - cb * cg) / sg
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.array([[a, b * cg, cx], [0.0, b * sg, cy], [0.0, 0.0, cz]])


def main():
    C = cart_matrix(CELL)
    b = np.array(BETAS) * 1e-4
    beta = np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]])
    U = C @ (beta / (2 * math.pi ** 2)) @ C.T
    w, v = np.linalg.eigh(U)
    print("// eigenvalues (A^2), Uequiv, Bequiv")
    print("{%s}, %.6f, %.6f" % (", ".join("%.6f" % x for x in w), w.sum() / 3, 8 * math.pi ** 2 * w.sum() / 3))
    axes = C / np.array(CELL[:3])
    for k in range(3):
        ang = [math.degrees(math.acos(max(-1.0, min(1.0, abs(axes[:, j] @ v[:, k]))))) for j in range(3)]
        print("// axis %d: r.m.s. %.6f, angles to a, b, c (up to the axis' sign) %s"
              % (k, math.sqrt(w[k]), " ".join("%.3f" % x for x in ang)))


if __name__ == "__main__":
    main()
