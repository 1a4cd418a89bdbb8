#!/usr/bin/python3
"""Reference values for the numerical module's tests, from SciPy.

Run by hand from the repository root; the output is committed and the tests
read it, so the build needs no Python:
    /usr/bin/python3 tools/gen/math_fixtures.py
"""
import os

from scipy import special, stats

OUT = os.path.join("orbelin", "math", "testdata")

def bessel():
    xs = [-25.0, -10.0, -8.0, -3.3, -1.0, -1e-3, 1e-4, 0.5, 1.0, 2.404825557695773,
          3.8317, 5.0, 7.99, 8.0, 8.01, 10.0, 15.5, 30.0, 75.0]
    orders = [0, 1, 2, 3, 5, 10, 20]
    with open(os.path.join(OUT, "bessel_jn.tsv"), "w") as f:
        f.write("# n\tx\tJn(x) (scipy.special.jv)\n")
        for n in orders:
            for x in xs:
                f.write(f"{n}\t{x!r}\t{special.jv(n, x):.17g}\n")

def ln_gamma():
    xs = [1e-6, 0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 4.5, 9.99, 10.0, 10.5, 25.0, 100.0, 171.5,
          1e4, -0.5, -0.1, -1.5, -2.5, -3.7, -10.2, -20.5]
    with open(os.path.join(OUT, "ln_gamma.tsv"), "w") as f:
        f.write("# x\tln|Gamma(x)| (scipy.special.gammaln)\n")
        for x in xs:
            f.write(f"{x!r}\t{special.gammaln(x):.17g}\n")

def deviate_moments():
    """Moments of distributions whose closed forms need special functions."""
    with open(os.path.join(OUT, "random_moments.tsv"), "w") as f:
        f.write("# kind\tparameter 1\tparameter 2\tmean\tvariance\n")
        # Density proportional to x^(h-1) exp(-b (x + 1/x) / 2).
        for h, b in [(0.0, 1.0), (2.5, 0.5), (1.0, 4.0)]:
            d = stats.geninvgauss(h, b)
            f.write(f"inv_gauss\t{h!r}\t{b!r}\t{d.mean():.17g}\t{d.var():.17g}\n")
        # Von Mises on (-pi, pi]: mean and variance of cos(x).
        for k in [0.3, 2.0, 9.4]:
            m1 = special.i1(k) / special.i0(k)
            m2 = 0.5 * (1.0 + special.iv(2, k) / special.i0(k))
            f.write(f"von_mises_cos\t{k!r}\t0\t{m1:.17g}\t{m2 - m1 * m1:.17g}\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    bessel()
    ln_gamma()
    deviate_moments()

