#!/usr/bin/python3
"""Reference fits of the engine's Gaussian-sum fit of scattering factors.

For C, Fe and Pb: N points (s, f) of the it1992 X-ray form factor from
cctbx (eltbx.xray_scattering.it1992(...).fetch().at_stol(s)), s from 0 to
1.2 1/Angstrom; the model sum over k = 1..m of P(2k-1) exp(-P(2k) s^2)
with n = min(N, 9) free parameters and m = (n + 1) / 2 terms, fitted by
scipy.optimize.least_squares from the engine's start P(k) = k (k <= n).
Each line: the element, N, the points s f, the residual sum of squares
least_squares reaches and the one of scipy's quasi-Newton minimiser
(minimize, BFGS) from the same start.  Fe and Pb have a fit of residual
near 0 (it1992 is itself four Gaussians and a constant); C's points have
several minima, and a variable-metric descent from the start ends in
another one than least_squares.

Run by hand with the system Python (python3-cctbx, python3-scipy); the
output is committed:

    /usr/bin/python3 tools/gen/gaussian_fit_fixtures.py \
        engine/structure_factors/testdata/gaussian_fit.txt
"""
import sys

import numpy as np
from cctbx.eltbx import xray_scattering
from scipy.optimize import least_squares, minimize


def model(p, x, n):
    m = (n + 1) // 2
    q = list(p) + [0.0] * (10 - len(p))
    return sum(q[2 * k] * np.exp(-q[2 * k + 1] * x) for k in range(m))


def main(path):
    lines = ["# element N s1 f1 ... sN fN residual_lsq residual_bfgs (tools/gen/gaussian_fit_fixtures.py)"]
    for element, npts in (("C", 12), ("Fe", 15), ("Pb", 20)):
        g = xray_scattering.it1992(element).fetch()
        s = np.linspace(0.0, 1.2, npts)
        f = np.array([g.at_stol(v) for v in s])
        x = s * s
        n = min(npts, 9)
        p0 = np.arange(1.0, n + 1.0)
        fit = least_squares(lambda p: f - model(p, x, n), p0, xtol=1e-15, ftol=1e-15, gtol=1e-15,
                            max_nfev=200000)
        res = float(np.sum(fit.fun ** 2))
        qn = minimize(lambda p: float(np.sum((f - model(p, x, n)) ** 2)), p0, method="BFGS",
                      options={"gtol": 1e-14, "maxiter": 100000})
        lines.append(" ".join([element, str(npts)] + ["%.10g %.10g" % (a, b) for a, b in zip(s, f)] +
                              ["%.8e %.8e" % (res, qn.fun)]))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
