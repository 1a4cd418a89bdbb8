#!/usr/bin/python3
"""Backgrounds of every point for the run set-up's tests.

Writes engine/setup/testdata/backgrounds.txt: for each model a line
"<model> <n> <values...>" with the background at the points 10, 11, ..., 150
(degrees 2theta) computed by numpy (polynomial with inverse terms and the
Debye-like terms, cosine series, Chebyshev series, linear interpolation) and
scipy (natural cubic spline), from the coefficients the test gives the
model.
"""
import os

import numpy as np
from numpy.polynomial import chebyshev
from scipy.interpolate import CubicSpline

x = np.arange(10.0, 150.0 + 0.5, 1.0)
thmin, thmax, lam = 10.0, 150.0, 1.5406
out = {}

# Polynomial in t = x/Bkpos - 1 with B1..B9, and B10/x + B11/x^2 + B12/x^3.
B = [120.0, -8.0, 3.0, 1.5, -0.5, 0.2, 0.05, -0.02, 0.01, 30.0, 200.0, 500.0]
t = x / 40.0 - 1.0
poly = sum(B[k] * t ** k for k in range(9)) + B[9] / x + B[10] / x ** 2 + B[11] / x ** 3
out["polynomial"] = poly
# Debye-like terms: B13..B18 amplitudes, B19..B24 distances.
amp = [15.0, -6.0, 4.0, 2.0, 1.0, 0.5]
dist = [1.5, 2.2, 2.9, 3.6, 4.3, 0.0]
q = 4.0 * np.pi * np.sin(np.radians(x) / 2.0) / lam
debye = poly.copy()
for a, r in zip(amp, dist):
    u = q * r
    debye += np.where(np.abs(u) < 1e-4, a, a * np.sin(u) / np.where(u == 0, 1, u))
out["debye"] = debye
# Cosine series: B1 + sum B(n+1) cos(n x) (degrees), n = 1..17.
C = [100.0] + [5.0 / n for n in range(1, 18)]
out["cosine"] = C[0] + sum(C[n] * np.cos(np.radians(n * x)) for n in range(1, 18))
# Chebyshev series on u = 2 (x - mid)/(thmax - thmin): B1..B24.
T = [90.0] + [((-1) ** n) * 4.0 / n for n in range(1, 24)]
u = np.clip(2.0 * (x - 0.5 * (thmax + thmin)) / (thmax - thmin), -1.0, 1.0)
out["chebyshev"] = chebyshev.chebval(u, T)
# Background points: flat below the first, a point appended at Thmax.
P = np.array([12.0, 30.0, 55.0, 80.0, 110.0, 140.0])
H = np.array([200.0, 150.0, 130.0, 140.0, 120.0, 100.0])
Pa, Ha = np.append(P, thmax), np.append(H, H[-1])
j0 = int((P[0] - thmin) / 1.0 + 1.5)  # the point of the first position
lin = np.interp(x, Pa, Ha)
lin[:j0] = H[0]
lin[-1] = lin[-2]
out["linear"] = lin
spl = CubicSpline(Pa, Ha, bc_type="natural")(x)
spl[:j0] = H[0]
out["spline"] = spl

here = os.path.dirname(os.path.abspath(__file__))
path = os.path.join(here, "..", "..", "engine", "setup", "testdata", "backgrounds.txt")
with open(path, "w") as f:
    f.write("# model count values at 2theta = 10, 11, ..., 150 (tools/gen/setup_backgrounds.py)\n")
    for name, v in out.items():
        f.write(name + " " + str(len(v)) + " " + " ".join("%.6f" % e for e in v) + "\n")
