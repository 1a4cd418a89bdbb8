#!/usr/bin/python3
"""Reference values of the special functions over the wide ranges where their
plain formulas fail: the scaled exponential integral near the negative real
axis, the back-to-back exponentials and the moderator pulse convolved with a
Gaussian and a Lorentzian at widths up to sigma = 1000 and far in the tails,
spherical Bessel functions at large and at tiny arguments, and real spherical
harmonics at small polar angles and high degrees.

Usage: /usr/bin/python3 tools/gen/special_function_ranges.py
Needs mpmath, numpy and scipy (Debian's python3-mpmath, python3-numpy,
python3-scipy).  The output
is committed; the build and the tests need no Python.  The points are drawn
from a seeded generator, so a rerun writes the same files.

Writes
  orbelin/math/testdata/exp_e1_wide.tsv       Re z, Im z, Re W, Im W
  orbelin/math/testdata/tof_wide.tsv          kind (0 back-to-back, 1 moderator),
                                              delta, alpha, beta, H, lambda,
                                              kappa, Gaussian part, Lorentzian part
  orbelin/reflections/testdata/sph_bessel_wide.tsv
                                              n, x, j_n(x), j_n'(x)
  orbelin/reflections/testdata/real_ylm_wide.tsv
                                              l, m, p, vx, vy, vz, theta, phi
                                              (degrees), Y of the vector, Y of
                                              the angles

Every value is computed by mpmath at 40 digits from the defining formulas
(E1 itself, erfc, the Legendre functions), independently of the library's
recurrences and branches; scipy's spherical_jn serves the Bessel values of
large argument, checked against mpmath where mpmath converges.
"""
import math
import pathlib
import random

import mpmath as mp
import numpy as np
from scipy import special

ROOT = pathlib.Path(__file__).resolve().parents[2]
MATH = ROOT / "orbelin" / "math" / "testdata"
REFL = ROOT / "orbelin" / "reflections" / "testdata"
mp.mp.dps = 40

KVAR = mp.mpf("0.18033688011112042")  # sigma² per H², 1/(8 ln 2)


def W(z):
    z = mp.mpc(z)
    return mp.exp(z) * mp.e1(z)


def exp_e1_rows(rng):
    rows = []
    # Near the negative real axis, where the continued fraction fails.
    for _ in range(90):
        x = -rng.uniform(15.0, 70.0)
        y = 10.0 ** rng.uniform(-12.0, 1.3)
        rows.append(complex(x, y))
    # The right half-plane between the two branches' old meeting point.
    for _ in range(40):
        r = rng.uniform(1.5, 12.0)
        t = rng.uniform(0.0, math.pi / 2)
        rows.append(complex(r * math.cos(t), r * math.sin(t)))
    # Anywhere in the upper half-plane, |z| from 1e-3 to 1e4.
    for _ in range(70):
        r = 10.0 ** rng.uniform(-3.0, 4.0)
        t = rng.uniform(0.0, math.pi)
        rows.append(complex(r * math.cos(t), r * math.sin(t)))
    rows += [complex(-25.0, 1e-6), complex(-19.3, 0.05), complex(-20.3, 0.05)]
    out = ["# Re z\tIm z\tRe W\tIm W  (W = exp(z) E1(z), mpmath)"]
    for z in rows:
        w = W(z)
        out.append("%.17g\t%.17g\t%.17g\t%.17g" % (z.real, z.imag, w.real, w.imag))
    return out


def btb(delta, a, b, H):
    d, a, b, H = (mp.mpf(v) for v in (delta, a, b, H))
    var = H * H * KVAR
    w = mp.sqrt(2 * var)
    N = a * b / (2 * (a + b))
    u = a / 2 * (a * var + 2 * d)
    y = (d + a * var) / w
    v = b / 2 * (b * var - 2 * d)
    z = (b * var - d) / w
    G = N * (mp.exp(u) * mp.erfc(y) + mp.exp(v) * mp.erfc(z))
    p = mp.mpc(a * d, a * H / 2)
    q = mp.mpc(-b * d, b * H / 2)
    L = -2 / mp.pi * N * (mp.im(W(p)) + mp.im(W(q)))
    return G, L


def moderator(delta, a, b, H, lam, kappa):
    d, a, b, H, lam, kappa = (mp.mpf(v) for v in (delta, a, b, H, lam, kappa))
    var = H * H * KVAR
    w = mp.sqrt(2 * var)
    R = mp.exp(-mp.mpf("81.799") / (kappa * lam * lam))
    am, ap = mp.mpf("0.95") * a, mp.mpf("1.05") * a
    c = [1 - R * am / (am - b), 1 - R * ap / (ap - b), -2 * (1 - R * a / (a - b)),
         mp.mpf("0.005") * R * a * a * b / ((am - b) * (a - b) * (ap - b))]
    ks = [am, ap, a, b]
    G = mp.mpf(0)
    L = mp.mpf(0)
    for ck, k in zip(c, ks):
        v = k / 2 * (k * var - 2 * d)
        z = (k * var - d) / w
        G += ck * mp.exp(v) * mp.erfc(z)
        L += ck * (-2 / mp.pi) * mp.im(W(mp.mpc(-k * d, k * H / 2)))
    K = mp.mpf("99.75") * a
    return K * G, K * L


def tof_rows(rng):
    out = ["# kind\tdelta\talpha\tbeta\tH\tlambda\tkappa\tGaussian part\tLorentzian part"]

    def add_btb(d, a, b, H):
        G, L = btb(d, a, b, H)
        out.append("0\t%.9g\t%.9g\t%.9g\t%.9g\t0\t0\t%.17g\t%.17g" % (d, a, b, H, G, L))

    def add_mod(d, a, b, H, lam, kappa):
        G, L = moderator(d, a, b, H, lam, kappa)
        out.append("1\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.17g\t%.17g" %
                   (d, a, b, H, lam, kappa, G, L))

    add_btb(25.0, 1.0, 0.5, 1000.0)
    for d in (-100.0, 0.0, 40.0, 150.0):
        add_btb(d, 1.0, 0.05, 40.0 / float(mp.sqrt(KVAR)))
    for _ in range(60):
        a = 10.0 ** rng.uniform(-1.3, 0.5)
        b = 10.0 ** rng.uniform(-2.0, -0.3)
        H = 10.0 ** rng.uniform(0.0, 3.4)
        sigma = H * math.sqrt(float(KVAR))
        d = rng.uniform(-4.0, 4.0) * sigma + rng.uniform(-3.0, 8.0) / b
        add_btb(round(d, 3), round(a, 5), round(b, 5), round(H, 4))
    # The moderator far in its tail, where the Lorentzian arguments come close
    # to the negative real axis.
    for d in (150.0, 250.0, 386.0, 600.0):
        add_mod(d, 0.05, 0.01, 5.0, 1.5, 40.0)
    for _ in range(30):
        a = 10.0 ** rng.uniform(-1.5, 0.3)
        b = a * rng.uniform(0.02, 0.5)
        H = 10.0 ** rng.uniform(0.3, 3.0)
        sigma = H * math.sqrt(float(KVAR))
        d = rng.uniform(-3.0, 3.0) * sigma + rng.uniform(0.0, 30.0) / a
        add_mod(round(d, 3), round(a, 5), round(b, 6), round(H, 4), 1.5, 40.0)
    return out


def sph_jn(n, x):
    n, x = int(n), mp.mpf(x)
    return (mp.sqrt(mp.pi / (2 * x)) * mp.besselj(n + mp.mpf(0.5), x),
            mp.sqrt(mp.pi / (2 * x)) * (mp.besselj(n - mp.mpf(0.5), x) -
                                        (n + 1) / x * mp.besselj(n + mp.mpf(0.5), x)))


def bessel_rows(rng):
    out = ["# n\tx\tj_n(x)\tj_n'(x)"]
    # Tiny arguments: mpmath.
    for x in (1e-12, 1e-10, 3e-8, 1e-6, 4e-4, 0.01, 0.09, 0.3, 0.7):
        for n in (0, 1, 2, 3, 5):
            j, dj = sph_jn(n, x)
            out.append("%d\t%.17g\t%.17g\t%.17g" % (n, x, j, dj))
    # Large arguments: scipy, checked against mpmath at low orders.
    xs = [4000.0, 4500.0, 10000.0, 30000.0] + [10.0 ** rng.uniform(3.3, 4.7) for _ in range(6)]
    for x in xs:
        x = round(x, 3)
        orders = [0, 1, 2, 3, 7, 20, int(0.5 * x), int(0.9 * x), int(x), int(1.02 * x)]
        for n in orders:
            j = float(special.spherical_jn(n, x))
            dj = float(special.spherical_jn(n, x, derivative=True))
            if n <= 20:
                jm, djm = sph_jn(n, x)
                assert abs(j - float(jm)) <= 1e-12 * (abs(float(jm)) + 1e-3 / x), (n, x)
            out.append("%d\t%.17g\t%.17g\t%.17g" % (n, x, j, dj))
    return out


def real_ylm(l, m, p, theta, phi):
    x = mp.cos(theta)
    P = mp.legenp(l, m, x)
    N = mp.sqrt((2 * l + 1) / (4 * mp.pi) * mp.factorial(l - m) / mp.factorial(l + m))
    if m > 0:
        N *= mp.sqrt(2)
    return N * P * (mp.cos(m * phi) if p >= 1 else mp.sin(m * phi))


def f32(x):
    return float(np.float32(x))


def ylm_rows(rng):
    out = ["# l\tm\tp\tvx\tvy\tvz\ttheta\tphi (degrees)\tY of v\tY of theta, phi"]

    def add(l, m, p, v):
        # The library reads single-precision vectors and angles: the
        # references are those of the rounded inputs, and the angle form's
        # m·phi is rounded to single precision as the library forms it.
        v = tuple(f32(c) for c in v)
        vx, vy, vz = (mp.mpf(c) for c in v)
        r = mp.sqrt(vx * vx + vy * vy + vz * vz)
        theta = mp.acos(vz / r)
        phi = mp.atan2(vy, vx)
        y = real_ylm(l, m, p, theta, phi)
        t32, f32_ = f32(mp.degrees(theta)), f32(mp.degrees(phi))
        mphi = float(np.float32(m) * np.float32(f32_))
        y2 = real_ylm(l, m, p, mp.radians(t32), mp.radians(mphi) / m if m else 0)
        out.append("%d\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.17g\t%.17g" %
                   (l, m, p, v[0], v[1], v[2], t32, f32_, y, y2))

    add(20, 1, -1, (0.0, 0.001, -1.0))
    add(20, 1, 1, (0.001, 0.0, -1.0))
    # Small polar angles: theta from 1e-4 to 0.5 degrees.
    for _ in range(40):
        t = math.radians(10.0 ** rng.uniform(-4.0, -0.3))
        f = rng.uniform(-math.pi, math.pi)
        s = rng.choice((1.0, -1.0))
        v = (round(math.sin(t) * math.cos(f), 12), round(math.sin(t) * math.sin(f), 12),
             s * round(math.cos(t), 12))
        l = rng.randint(1, 40)
        m = rng.randint(1, min(l, 3))
        add(l, m, rng.choice((1, -1)), v)
    # High degrees in general directions.
    for _ in range(40):
        l = rng.randint(25, 80)
        m = rng.randint(0, l)
        v = tuple(round(rng.uniform(-1.0, 1.0), 6) for _ in range(3))
        add(l, m, rng.choice((1, -1)), v)
    return out


def write(path, lines):
    path.write_text("\n".join(lines) + "\n")
    print("wrote", path.relative_to(ROOT), len(lines) - 1, "rows")


def main():
    rng = random.Random(26)
    write(MATH / "exp_e1_wide.tsv", exp_e1_rows(rng))
    write(MATH / "tof_wide.tsv", tof_rows(rng))
    write(REFL / "sph_bessel_wide.tsv", bessel_rows(rng))
    write(REFL / "real_ylm_wide.tsv", ylm_rows(rng))


if __name__ == "__main__":
    main()
