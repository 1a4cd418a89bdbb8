#!/usr/bin/python3
"""Expected variances of the weight-file correction (Iwg 3), by numpy.interp.

Writes engine/setup/testdata/variance_correction.txt: per case the points'
abscissae, their variances and the corrected variances
Var - fact * interp(h, x, value^2), h the point in the file's variable
(0 for a point outside the table: no correction).  The C++ test builds
the same patterns and weight files from the parameters below.
"""
import math
import pathlib

import numpy as np

OUT = pathlib.Path(__file__).resolve().parents[2] / "engine/setup/testdata/variance_correction.txt"


def case_two_theta():
    X = 10.0 + 0.5 * np.arange(21, dtype=np.float32)
    var = (100.0 + X).astype(np.float32)
    xs = 8.0 + 2.0 * np.arange(8)
    vals = 0.5 + 0.1 * xs
    fact = 2.0
    h = X.astype(float)
    return "two-theta", X, var, h, xs, vals, fact


def case_tof_s():
    X = 5000.0 + 750.0 * np.arange(21, dtype=np.float32)
    var = np.full(21, 1000.0, dtype=np.float32)
    dtt1 = 7000.0
    xs = 0.3 + 0.2 * np.arange(7)
    vals = 1.0 + xs
    fact = 0.5
    h = dtt1 / X.astype(float)  # s = 1/d, decreasing along the pattern
    return "tof-s", X, var, h, xs, vals, fact


with OUT.open("w") as f:
    f.write("# case point X Var expected-V (numpy.interp of the squared values)\n")
    for name, X, var, h, xs, vals, fact in (case_two_theta(), case_tof_s()):
        corr = np.where((h >= xs[0]) & (h <= xs[-1]), np.interp(h, xs, vals ** 2), 0.0)
        V = var - fact * corr
        for i in range(len(X)):
            f.write(f"{name} {i + 1} {X[i]:.4f} {var[i]:.4f} {V[i]:.6f}\n")
print("wrote", OUT)
