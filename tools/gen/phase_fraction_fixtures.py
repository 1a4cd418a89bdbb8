#!/usr/bin/python3
"""Weight fractions of a multiphase pattern with their standard deviations,
by first-order propagation of the variances of the scale factors and cell
volumes through f_m = W_m / sum_k W_k, W = S V ATZ / B, with the Jacobian
formed by central differences in numpy (independent of the closed form the
engine uses).

Writes engine/results/testdata/phase_fractions.txt: one line per phase,
"case phase S var_S V var_V ATZ B fraction_percent sigma_percent".
"""
import os

import numpy as np

CASES = {
    "two": [
        (0.0123, 4.0e-8, 316.75, 0.0025, 1213.2, 1.0),
        (0.00211, 9.0e-9, 254.81, 0.0049, 610.0, 0.8),
    ],
    "three": [
        (1.5e-3, 1.0e-9, 160.3, 0.01, 406.0, 1.0),
        (4.2e-4, 4.0e-10, 301.2, 0.04, 1020.4, 1.0),
        (2.7e-3, 9.0e-10, 45.6, 0.0004, 95.2, 1.2),
    ],
    "one": [(0.05, 1.0e-6, 120.0, 0.09, 500.0, 1.0)],
}


def fractions(params, atz, brind):
    s, v = params[0::2], params[1::2]
    w = s * v * atz / brind
    return 100.0 * w / w.sum()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "engine", "results", "testdata", "phase_fractions.txt")
    lines = ["# case phase S var_S V var_V ATZ B fraction(%) sigma(%)"]
    for name, phases in CASES.items():
        a = np.array(phases, dtype=np.float64)
        x = np.empty(2 * len(a))
        x[0::2], x[1::2] = a[:, 0], a[:, 2]
        var = np.empty_like(x)
        var[0::2], var[1::2] = a[:, 1], a[:, 3]
        atz, brind = a[:, 4], a[:, 5]
        f = fractions(x, atz, brind)
        jac = np.empty((len(a), len(x)))
        for j in range(len(x)):
            h = 1e-6 * abs(x[j])
            xp, xm = x.copy(), x.copy()
            xp[j] += h
            xm[j] -= h
            jac[:, j] = (fractions(xp, atz, brind) - fractions(xm, atz, brind)) / (2 * h)
        cov = jac @ np.diag(var) @ jac.T
        sig = np.sqrt(np.abs(np.diag(cov)))
        for k, p in enumerate(phases):
            lines.append("%s %d %.10g %.10g %.10g %.10g %.10g %.10g %.10g %.10g"
                         % (name, k + 1, p[0], p[1], p[2], p[3], p[4], p[5], f[k], sig[k]))
    with open(out, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
