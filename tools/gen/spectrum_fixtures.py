#!/usr/bin/env python3
"""Reference values of the incident-spectrum models of Laue patterns.

The Chebyshev basis d_i = T_i(x) - T_i(x0) of a wavelength, x = 2 (lambda -
mid) / range over Lambda_min..Lambda_max and x0 that of Lambda_norm, is
evaluated with numpy's chebval; the exponential model is exp(-sum a_i d_i).
Writes engine/intensities/testdata/spectrum_chebyshev.txt:
  range lmin lmax lnorm / coeffs a1..am / then per wavelength:
  lambda P S d1..dm
"""
import os
import numpy as np
from numpy.polynomial import chebyshev as C

lmin, lmax, lnorm = 0.8, 3.2, 1.6
a = [0.7, -0.3, 0.15, 0.05, -0.02, 0.01]
mid, rng = 0.5 * (lmin + lmax), lmax - lmin
x_of = lambda l: 2.0 * (l - mid) / rng
x0 = x_of(lnorm)
out = os.path.join(os.path.dirname(__file__), "..", "..", "engine", "intensities", "testdata",
                   "spectrum_chebyshev.txt")
with open(out, "w") as f:
    f.write("range %.6f %.6f %.6f\n" % (lmin, lmax, lnorm))
    f.write("coeffs " + " ".join("%.6f" % v for v in a) + "\n")
    for lam in [0.8, 1.0, 1.6, 2.05, 2.9, 3.2]:
        d = []
        for i in range(1, len(a) + 1):
            c = [0.0] * i + [1.0]
            d.append(C.chebval(x_of(lam), c) - C.chebval(x0, c))
        P = float(np.dot(a, d))
        f.write("%.6f %.9e %.9e " % (lam, P, np.exp(-P)) + " ".join("%.9e" % v for v in d) + "\n")
