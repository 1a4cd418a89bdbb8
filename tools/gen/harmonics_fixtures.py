#!/usr/bin/python3
"""Reference values for the harmonics tests, from scipy (Debian package
python3-scipy): associated Legendre functions, real spherical harmonics,
spherical Bessel functions with their derivatives, and radial integrals by
numerical quadrature.  Run by hand; the output is committed:

    /usr/bin/python3 tools/gen/harmonics_fixtures.py > orbelin/reflections/testdata/harmonics.tsv

Lines:
    legendre l m x P
    ylm l m p x y z Y          (p 1: cosine part, -1: sine part; v not unit)
    bessel n x j_0..j_n j'_0..j'_n
    radial n l a b integral
"""
import math

import numpy as np
from scipy import integrate, special

DIRECTIONS = [(0.3, -0.5, 0.8), (1.0, 2.0, -2.0), (-0.7, 0.1, 0.05), (0.0, 0.0, 3.0),
              (0.0, 0.0, -1.0), (2.0, 0.0, 0.0), (0.5, 0.5, 0.70710678)]


def real_ylm(l, m, p, v):
    x, y, z = v
    r = math.sqrt(x * x + y * y + z * z)
    theta = math.acos(max(-1.0, min(1.0, z / r)))
    phi = math.atan2(y, x)
    c = special.sph_harm(m, l, phi, theta)
    if m == 0:
        return c.real if p >= 1 else 0.0
    return math.sqrt(2.0) * (c.real if p >= 1 else c.imag)


def main():
    out = []
    for l in range(0, 21):
        for m in range(0, l + 1):
            for x in (-0.9, -0.3, 0.0, 0.25, 0.6, 0.95, 1.0):
                out.append("legendre %d %d %r %.10e" % (l, m, x, special.lpmv(m, l, x)))
    # Degrees past 28, where a single-precision recurrence overflows on the
    # way although the value itself is within the single range.
    for l in (29, 35, 45, 60, 80):
        for m in (0, 1, 5, 12, 25):
            if m > l:
                continue
            for x in (-0.9, 0.3, 0.95):
                v = special.lpmv(m, l, x)
                if abs(v) < 1e37:
                    out.append("legendre %d %d %r %.10e" % (l, m, x, v))
    for l in range(0, 21):
        for m in range(0, l + 1):
            for p in (1, -1):
                for v in DIRECTIONS:
                    out.append("ylm %d %d %d %r %r %r %.10e" % (l, m, p, v[0], v[1], v[2],
                                                                 real_ylm(l, m, p, v)))
    for n, x in ((1, 1.0), (5, 1.0), (8, 0.3), (12, 4.5), (20, 10.0), (30, 25.0), (15, 0.01),
                 (40, 60.0), (6, 2.5)):
        ks = np.arange(n + 1)
        j = special.spherical_jn(ks, x)
        dj = special.spherical_jn(ks, x, derivative=True)
        out.append("bessel %d %r %s %s" % (n, x, " ".join("%.15e" % v for v in j),
                                            " ".join("%.15e" % v for v in dj)))
    for n, l, a, b in ((0, 0, 2.0, 1.5), (1, 0, 2.0, 1.5), (2, 1, 3.0, 2.0), (4, 2, 5.0, 3.5),
                       (6, 4, 4.0, 6.0), (13, 13, 8.0, 3.0), (14, 13, 9.0, 4.0),
                       (15, 14, 10.0, 5.0), (16, 16, 12.0, 7.0)):
        f = lambda r: r ** (n + 2) * math.exp(-a * r) * special.spherical_jn(l, b * r)
        val, _ = integrate.quad(f, 0.0, 80.0 / a, limit=400, epsabs=0.0, epsrel=1e-12)
        out.append("radial %d %d %r %r %.12e" % (n, l, a, b, val))
    print("\n".join(out))


if __name__ == "__main__":
    main()
