#!/usr/bin/python3
"""Reference values for the pattern group's interpolations, from SciPy's
CubicSpline: the regridding of X-Y-sigma points (natural ends) and the
merging of two patterns (end slopes of the first and last interval).

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/pattern_splines.py
"""
import os

import numpy as np
from scipy.interpolate import CubicSpline

OUT = os.path.join("orbelin", "patterns", "testdata")


def regrid():
    # Unevenly spaced points from 10 to 20; regridded at step 0.25.
    x = np.array([10.0, 10.4, 11.1, 11.5, 12.3, 13.0, 13.2, 14.1, 15.0, 15.6, 16.5, 17.0,
                  18.2, 18.9, 19.5, 20.0])
    y = 100 + 40 * np.sin(x) + 3 * x
    s = np.sqrt(y) * 0.5
    grid = 10.0 + 0.25 * np.arange(int((x[-1] - x[0]) / 0.25 + 1.05))
    yy = CubicSpline(x, y, bc_type="natural")(grid)
    vv = np.abs(CubicSpline(x, s ** 2, bc_type="natural")(grid))
    with open(os.path.join(OUT, "regrid_input.xys"), "w") as f:
        f.write("XYDATA\nTITLE regrid test\n\n\nINTER 1.0 1.0 1 0.25\n! column titles\n")
        for a, b, c in zip(x, y, s):
            f.write(f"{a:.4f} {b:.6f} {c:.6f}\n")
        # The library regrids to at most one point a line of the file.
        f.write("! comment line after the data\n" * 30)
    with open(os.path.join(OUT, "regrid_expected.tsv"), "w") as f:
        f.write("# x  y  variance (scipy CubicSpline, natural ends)\n")
        for a, b, c in zip(grid, yy, vv):
            f.write(f"{a:.6f}\t{b:.8g}\t{c:.8g}\n")


def secant(x, y):
    return CubicSpline(x, y, bc_type=((1, (y[1] - y[0]) / (x[1] - x[0])),
                                      (1, (y[-1] - y[-2]) / (x[-1] - x[-2]))))


def merge():
    # Pattern 1: 10 to 20 at 0.1; pattern 2: 15 to 25 at 0.05, another scale.
    x1 = 10.0 + 0.1 * np.arange(101)
    y1 = 50 + 30 * np.exp(-((x1 - 17.0) / 0.7) ** 2) + x1
    x2 = 15.0 + 0.05 * np.arange(201)
    y2 = 2 * (50 + 30 * np.exp(-((x2 - 17.0) / 0.7) ** 2) + x2)
    step = 0.05
    grid = 10.0 + step * np.arange(int(round((25.0 - 10.0) / step)) + 1)
    reference = max(y1.max(), y2.max())
    s1, s2 = secant(x1, y1), secant(x2, y2)
    rows = []
    for g in grid:
        values = []
        for x, s, y in ((x1, s1, y1), (x2, s2, y2)):
            if x[0] - 1e-3 * step <= g <= x[-1] + 1e-3 * step:
                values.append(reference / y.max() * s(g))
        rows.append((g, np.mean(values), len(values)))
    with open(os.path.join(OUT, "merge_expected.tsv"), "w") as f:
        f.write("# x  y  contributions (scipy CubicSpline, secant end slopes)\n")
        for g, v, n in rows:
            f.write(f"{g:.6f}\t{v:.8g}\t{n}\n")


regrid()
merge()
