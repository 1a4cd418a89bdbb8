#!/usr/bin/python3
"""Reference factors of harmonic-shell objects (SASH), from numpy and scipy.

A harmonic shell stands for N atoms of one species (factor f + i f'') on a
sphere of radius R whose angular density is sum_t C_t Y_t in a local frame
u = L v (L a rotation).  Its factor for the scattering vector v is

    F = 2 sqrt(pi) N (f + i f'') sum_t C_t Y_t(L v) j_l(Q R) i^l ,

Q = |v|.  Here the real spherical harmonics come from
scipy.special.sph_harm (Condon-Shortley phase included): Y(l, m, cos) =
sqrt(2) Re Y_l^m, Y(l, m, sin) = sqrt(2) Im Y_l^m, Y(l, 0) = Y_l^0; the cubic
harmonics K(l, j) are the fixed combinations of those (a degree-3 harmonic
proportional to xyz, degree 4 to x^4 + y^4 + z^4 - 3/5, checked against
these closed forms), and j_l from scipy.special.spherical_jn.  Before a case
is written, its factor is checked against the integral of the density times
exp(i v.r) over the shell (Gauss-Legendre in cos(theta), uniform in phi),
which fixes the i^l phases and the frame.

The phase cell is orthorhombic, a b c = 7 8 9, so v = 2 pi (h/a, k/b, l/c);
the species has a1..a4 = 2 1 0.5 0.25, b1..b4 = 10 3 1 0.2, c = 0.5,
f' = 0.1 and f'' = 0.3.  Each line: the key, the number n of harmonics, n
index triples (l m p, or l j 0), the n coefficients, L by rows, R, N, h k l
and FR FI.

Run by hand with the system Python (python3-scipy); the output is committed:

    /usr/bin/python3 tools/gen/harmonic_shell_fixtures.py \
        engine/structure_factors/testdata/harmonic_shells.txt
"""
import math
import sys

import numpy as np
from scipy import special

CELL = (7.0, 8.0, 9.0)
A = (2.0, 1.0, 0.5, 0.25)
B = (10.0, 3.0, 1.0, 0.2)
C0, FP, FPP = 0.5, 0.1, 0.3

# Cubic harmonics as combinations of real harmonics: (m, part, coefficient).
CUBIC = {
    (0, 1): [(0, "c", 1.0)],
    (3, 1): [(2, "s", 1.0)],
    (4, 1): [(0, "c", 0.7637626), (4, "c", 0.6454972)],
    (6, 1): [(0, "c", 0.35355338), (4, "c", -0.9354144)],
    (6, 2): [(2, "c", 0.8291562), (6, "c", -0.559017)],
}


def real_ylm(l, m, part, u):
    """Real spherical harmonic of the direction u (arrays of unit vectors)."""
    u = np.atleast_2d(u)
    theta = np.arccos(np.clip(u[:, 2], -1.0, 1.0))
    phi = np.arctan2(u[:, 1], u[:, 0])
    if m < 0 or m > l:
        return np.zeros(len(u))
    y = special.sph_harm(m, l, phi, theta)
    if m == 0:
        return y.real if part == "c" else np.zeros(len(u))
    return math.sqrt(2.0) * (y.real if part == "c" else y.imag)


def cubic(l, j, u):
    key = (l, 1 if j == 1 else 2) if (l, 2) in CUBIC else (l, 1)
    return sum(c * real_ylm(l, m, p, u) for m, p, c in CUBIC[key])


def harmonic(key, ix, u):
    if key == "ylmp":
        return real_ylm(ix[0], ix[1], "c" if ix[2] >= 1 else "s", u)
    return cubic(ix[0], ix[1], u)


def check_cubic_closed_forms():
    rng = np.random.default_rng(7)
    u = rng.normal(size=(50, 3))
    u /= np.linalg.norm(u, axis=1)[:, None]
    x, y, z = u.T
    k3 = math.sqrt(105.0 / (4.0 * math.pi)) * x * y * z
    # Normalisation of x^4 + y^4 + z^4 - 3/5 over the sphere.
    g, w = np.polynomial.legendre.leggauss(40)
    th = np.arccos(g)
    ph = np.linspace(0.0, 2.0 * math.pi, 80, endpoint=False)
    T, P = np.meshgrid(th, ph, indexing="ij")
    X, Y, Z = np.sin(T) * np.cos(P), np.sin(T) * np.sin(P), np.cos(T)
    poly = X**4 + Y**4 + Z**4 - 0.6
    norm = math.sqrt(np.sum(w[:, None] * poly**2) * (2.0 * math.pi / 80))
    k4 = (x**4 + y**4 + z**4 - 0.6) / norm
    assert np.allclose(cubic(3, 1, u), k3, atol=2e-7), "K3"
    assert np.allclose(cubic(4, 1, u), k4, atol=2e-7), "K4"


def species_f(s2):
    return C0 + sum(a * math.exp(-b * s2) for a, b in zip(A, B)) + FP


def factor(key, idx, coef, L, R, N, hkl):
    v = 2.0 * math.pi * np.array(hkl, dtype=float) / np.array(CELL)
    Q = float(np.linalg.norm(v))
    s2 = (Q / (4.0 * math.pi)) ** 2
    f = species_f(s2) + 1j * FPP
    u = L @ v
    un = u / Q if Q > 0 else np.array([0.0, 0.0, 1.0])
    S = 0.0j
    for ix, c in zip(idx, coef):
        l = ix[0]
        if Q == 0 and l > 0:
            continue
        Y = harmonic(key, ix, un)[0]
        S += c * Y * special.spherical_jn(l, Q * R) * (1j**l)
    return 2.0 * math.sqrt(math.pi) * N * f * S, v, f


def quadrature(key, idx, coef, L, R, N, v, f):
    """The integral of N f Y00 sum C_t Y_t(r) exp(i v.r) over the shell."""
    g, w = np.polynomial.legendre.leggauss(120)
    nphi = 240
    th = np.arccos(g)
    ph = np.linspace(0.0, 2.0 * math.pi, nphi, endpoint=False)
    T, P = np.meshgrid(th, ph, indexing="ij")
    r_loc = np.stack([np.sin(T) * np.cos(P), np.sin(T) * np.sin(P), np.cos(T)], axis=-1).reshape(-1, 3)
    rho = np.zeros(len(r_loc))
    for ix, c in zip(idx, coef):
        rho += c * harmonic(key, ix, r_loc)
    q_loc = L @ v
    phase = np.exp(1j * R * (r_loc @ q_loc))
    wts = np.repeat(w, nphi) * (2.0 * math.pi / nphi)
    y00 = 0.5 / math.sqrt(math.pi)
    return N * f * y00 * np.sum(wts * rho * phase)


def rotation(a, b, c):
    def rz(t):
        return np.array([[math.cos(t), math.sin(t), 0], [-math.sin(t), math.cos(t), 0], [0, 0, 1]])

    def ry(t):
        return np.array([[math.cos(t), 0, -math.sin(t)], [0, 1, 0], [math.sin(t), 0, math.cos(t)]])

    return rz(c) @ ry(b) @ rz(a)


CASES = [
    ("ylmp", [(0, 0, 1)], [1.0], np.eye(3), 1.3, 4.0, [(1, 2, 3), (0, 0, 4), (3, -1, 0), (0, 0, 0)]),
    ("ylmp", [(1, 1, 1), (2, 1, -1), (3, 2, 1), (4, 0, 1), (0, 0, 1)], [0.3, -0.5, 0.7, 0.2, 1.0],
     rotation(0.4, 1.1, -0.7), 1.7, 6.0, [(1, 0, 0), (2, -1, 3), (0, 0, 4), (-3, 2, 1), (0, 0, 0)]),
    ("klj", [(0, 1, 0), (3, 1, 0), (4, 1, 0), (6, 1, 0), (6, 2, 0)], [1.0, 0.4, -0.6, 0.3, 0.5],
     rotation(-0.3, 0.8, 0.5), 2.1, 12.0, [(1, 1, 1), (2, 0, 1), (0, 3, 2), (4, -2, 1)]),
]


def main(path):
    check_cubic_closed_forms()
    lines = ["# key n indices coefficients L(9, by rows) R N h k l FR FI (tools/gen/harmonic_shell_fixtures.py)"]
    for key, idx, coef, L, R, N, hkls in CASES:
        for hkl in hkls:
            F, v, f = factor(key, idx, coef, L, R, N, hkl)
            if any(hkl):
                Fq = quadrature(key, idx, coef, L, R, N, v, f)
                assert abs(Fq - F) < 1e-9 * max(1.0, abs(F)), (key, hkl, F, Fq)
            parts = [key, str(len(idx))]
            parts += [" ".join(str(i) for i in ix) for ix in idx]
            parts += [repr(c) for c in coef]
            parts += [repr(float(x)) for x in L.reshape(-1)]
            parts += [repr(R), repr(N), " ".join(str(i) for i in hkl), repr(F.real), repr(F.imag)]
            lines.append(" ".join(parts))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
