#!/usr/bin/python3
"""Reference extinction factors of single-crystal reflections.

Model 1 (isotropic, SHELX form) from cctbx:

    xray.shelx_extinction_correction(unit_cell, wavelength, E1)
        .compute(h, F^2, True)  ->  y and d(F^2 y)/dE1  (grad on)

for a monoclinic cell, two wavelengths and reflections from low angle to
beyond 2theta = 90 degrees.  Rows "M1 h k l lambda s2 F2 E1 y dF2y".

Models 2 and 3 (secondary extinction, Gaussian and Lorentzian mosaic) from
the Becker and Coppens (1974) closed forms in numpy (float64):
y = (1 + 2X + A X^2 / (1 + B X))^-1/2 with the coefficients of the signed
c = cos(2 theta):
    Gaussian    A = 0.58 + 0.48 c + 0.24 c^2,  B = 0.02 - 0.025 c
    Lorentzian  A = 0.025 + 0.285 c,
                B = 0.15 - 0.2 (0.75 - c)^2 for c > 0, -0.45 c otherwise,
X = x (k F^2 / 1.5) phi, x = 1.5 E1 / Q, Q = lambda / sin(2 theta) (or
(lambda / sin theta)^2 with a wavelength per reflection), phi the mosaic
factor (1 + x^2 / (2 E2^2))^-1/2 (Gaussian), 1 / (1 + x / (1.5 E2))
(Lorentzian).  Rows "BC model per_lambda lambda s2 k F2 E1 E2 c A B y".

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/extinction_fixtures.py engine/intensities/testdata/extinction_models.txt
"""
import math
import sys

import numpy as np
from cctbx import uctbx, xray


def shelx_rows():
    uc = uctbx.unit_cell((5.1, 6.3, 7.2, 90.0, 101.5, 90.0))
    rows = []
    for lam, e1 in ((0.71073, 0.35), (1.5406, 2.0)):
        ext = xray.shelx_extinction_correction(uc, lam, e1)
        ext.grad = True
        for h, f2 in (((1, 0, 0), 2500.0), ((2, -1, 3), 850.0), ((0, 4, -2), 120.0),
                      ((-3, 2, 4), 4000.0), ((5, 3, -1), 60.0)):
            s2 = uc.d_star_sq(h) / 4.0
            if math.sqrt(s2) * lam >= 1.0:
                continue
            y, grad = ext.compute(h, f2, True)
            rows.append("M1 %d %d %d %.5f %.10f %.4f %.4f %.10e %.10e" % (h + (lam, s2, f2, e1, y, grad)))
    return rows


def bc_coefficients(model, c):
    if model == 2:
        return 0.58 + 0.48 * c + 0.24 * c * c, 0.02 - 0.025 * c
    a = 0.025 + 0.285 * c
    b = 0.15 - 0.2 * (0.75 - c) ** 2 if c > 0.0 else -0.45 * c
    return a, b


def bc_rows():
    rows = []
    lam = 0.84
    for model in (2, 3):
        for per_lambda in (0, 1):
            for two_theta in (20.0, 70.0, 100.0, 140.0, 165.0):
                th = np.radians(two_theta / 2.0)
                s = np.sin(th)
                s2 = (s / lam) ** 2
                c = np.cos(2.0 * th)
                a, b = bc_coefficients(model, c)
                for k, f2, e1, e2 in ((0.002, 900.0, 0.6, 0.3), (0.004, 3000.0, 1.4, 0.05)):
                    q = (lam / s) ** 2 if per_lambda else lam / np.sin(2.0 * th)
                    x = 1.5 * e1 / q
                    phi = (1.0 + x * x / (2.0 * e2 * e2)) ** -0.5 if model == 2 else 1.0 / (1.0 + x / (1.5 * e2))
                    X = x * (k * f2 / 1.5) * phi
                    y = (1.0 + 2.0 * X + a * X * X / (1.0 + b * X)) ** -0.5
                    rows.append("BC %d %d %.5f %.10f %.6f %.4f %.4f %.4f %.10f %.10f %.10f %.10e"
                                % (model, per_lambda, lam, s2, k, f2, e1, e2, c, a, b, y))
    return rows


def main(path):
    out = ["# M1 h k l lambda s2 F2 E1 y d(F2 y)/dE1  (cctbx shelx_extinction_correction)",
           "# BC model per_lambda lambda s2 k F2 E1 E2 cos2theta A B y  (Becker-Coppens 1974, numpy)"]
    out += shelx_rows() + bc_rows()
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
