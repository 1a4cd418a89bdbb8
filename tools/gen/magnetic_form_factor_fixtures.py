#!/usr/bin/python3
"""Reference values for the density-model magnetic form factors, from numpy
and scipy (Debian packages python3-numpy, python3-scipy): radial averages
<j_L> of Slater-type and hydrogen-like densities by quadrature, Gaunt
coefficients of real harmonics by quadrature over the sphere, and the form
factors of orbital, sp-hybrid and multipole densities by direct integration
of rho(r) exp(i Q.r) over space (no harmonic expansion).  Run by hand; the
output is committed:

    /usr/bin/python3 tools/gen/magnetic_form_factor_fixtures.py \
        > engine/structure_factors/testdata/magnetic_form_factors.txt

Lines:
    slater N L zeta Q value dvalue/dzeta
    hydrogen n l L Zeff Q value dvalue/dZeff
    gaunt l i j L M s value            (basis order (l+), (l-), (l-1 +), ..., (0+))
    orbital l model Zeff Occ s2 ux uy uz  A_0..A_2l  Phi_1..Phi_2l  F_re
    hybrid model np ns Zp Zs Occ s2 ux uy uz Ax Ay Phiy Az Phiz As Phis F_re F_im
    multipole s2 ux uy uz  ns1 ns2 n1 n2 n3 n4  p1..p32  F_re F_im
"""
import functools
import math

import numpy as np
from scipy import integrate, special

A0 = 0.52917725


def real_ylm(l, m, p, theta, phi):
    """Real harmonic normalised to 1 over the sphere, Condon-Shortley phase
    (scipy's lpmv includes it); p 1 cosine part, -1 sine part."""
    x = np.cos(theta)
    if m == 0:
        n = math.sqrt((2 * l + 1) / (4 * math.pi))
        return n * special.lpmv(0, l, x) * (1.0 if p == 1 else 0.0)
    n = math.sqrt((2 * l + 1) / (2 * math.pi) * math.factorial(l - m) / math.factorial(l + m))
    ang = np.cos(m * phi) if p == 1 else np.sin(m * phi)
    return n * special.lpmv(m, l, x) * ang


def basis(l):
    out = []
    for b in range(2 * l + 1):
        out.append((l - b // 2, 1) if b % 2 == 0 else (l - (b - 1) // 2, -1))
    return out


def sphere_grid(nt=48, nphi=96):
    x, w = special.roots_legendre(nt)
    theta = np.arccos(x)
    phi = 2 * math.pi * np.arange(nphi) / nphi
    T, P = np.meshgrid(theta, phi, indexing="ij")
    W = np.outer(w, np.full(nphi, 2 * math.pi / nphi))
    return T, P, W


def slater_radial(N, zeta, r):
    return (2 * zeta) ** (N + 1.5) / math.sqrt(math.factorial(2 * N + 2)) * r ** N * np.exp(-zeta * r)


def hydrogen_radial_unnorm(n, l, zeff, r):
    d = 2 * zeff / (n * A0)
    rho = d * r
    return np.exp(-rho / 2) * rho ** l * special.eval_genlaguerre(n - l - 1, 2 * l + 1, rho)


@functools.lru_cache(maxsize=None)
def hydrogen_norm(n, l, zeff):
    return integrate.quad(lambda t: hydrogen_radial_unnorm(n, l, zeff, t) ** 2 * t * t, 0, np.inf,
                          epsabs=0, epsrel=1e-13, limit=400)[0]


def hydrogen_radial(n, l, zeff, r):
    return hydrogen_radial_unnorm(n, l, zeff, r) / math.sqrt(hydrogen_norm(n, l, zeff))


def sph_j(L, x):
    return special.spherical_jn(L, x)


def quad(f):
    return integrate.quad(f, 0, np.inf, epsabs=1e-14, epsrel=1e-12, limit=800)[0]


def slater_lines():
    for N in (0, 1, 3, 6, 7):
        for zeta in (1.3, 4.0):
            for Q in (0.0, 2.5, 7.0):
                for L in (0, 2, 4, 6):
                    R2 = lambda r: slater_radial(N, zeta, r) ** 2
                    v = quad(lambda r: R2(r) * sph_j(L, Q * r) * r * r)
                    dv = quad(lambda r: ((2 * N + 3) / zeta - 2 * r) * R2(r) * sph_j(L, Q * r) * r * r)
                    print(f"slater {N} {L} {zeta} {Q} {v:.12e} {dv:.12e}")


def hydrogen_value(n, l, L, zeff, Q):
    return quad(lambda r: hydrogen_radial(n, l, zeff, r) ** 2 * sph_j(L, Q * r) * r * r)


def hydrogen_lines():
    for n, l in ((1, 0), (2, 0), (2, 1), (3, 2), (4, 3), (6, 2), (7, 6), (8, 5)):
        for zeff in (1.0, 3.7):
            for Q in (0.0, 3.0, 8.0):
                for L in (0, 2, 4, 6):
                    v = hydrogen_value(n, l, L, zeff, Q)
                    h = 1e-4 * zeff
                    dv = (hydrogen_value(n, l, L, zeff + h, Q) - hydrogen_value(n, l, L, zeff - h, Q)) / (2 * h)
                    print(f"hydrogen {n} {l} {L} {zeff} {Q} {v:.12e} {dv:.10e}")


def gaunt_lines():
    T, P, W = sphere_grid(16, 32)
    for l in (1, 2, 3):
        bs = basis(l)
        for i, (mi, pi) in enumerate(bs):
            for j, (mj, pj) in enumerate(bs):
                if j < i:
                    continue
                yy = real_ylm(l, mi, pi, T, P) * real_ylm(l, mj, pj, T, P) * W
                for L in range(0, 2 * l + 1):
                    for M in range(0, L + 1):
                        for s in ((1,) if M == 0 else (1, -1)):
                            g = float(np.sum(yy * real_ylm(L, M, s, T, P)))
                            if abs(g) > 1e-9:
                                print(f"gaunt {l} {i} {j} {L} {M} {s} {g:.12e}")


# Direct form factors: a product grid of Gauss-Laguerre points in r (scaled
# to the decay of the density) and the sphere grid.
def space_grid(beta, nr=90):
    t, w = special.roots_laguerre(nr)
    r = t / beta
    wr = w * np.exp(t) / beta
    return r, wr


def direct_ff(density, beta, q_vec):
    """Integral of density(r, theta, phi) exp(i Q.r) d3r."""
    T, P, W = sphere_grid()
    r, wr = space_grid(beta)
    ux = np.sin(T) * np.cos(P)
    uy = np.sin(T) * np.sin(P)
    uz = np.cos(T)
    total = 0.0 + 0.0j
    for rk, wk in zip(r, wr):
        rho = density(rk, T, P)
        phase = np.exp(1j * rk * (q_vec[0] * ux + q_vec[1] * uy + q_vec[2] * uz))
        total += wk * rk * rk * np.sum(W * rho * phase)
    return total


def qvec(s2, u):
    u = np.array(u, dtype=float)
    return 4 * math.pi * math.sqrt(s2) * u / np.linalg.norm(u)


def fmt(xs):
    return " ".join(f"{x:.10g}" for x in xs)


def orbital_lines():
    rng = np.random.default_rng(35102)
    cases = [(1, -2, 3.1), (1, 3, 2.2), (2, -3, 4.5), (2, 4, 5.0), (3, -4, 6.0), (3, 5, 7.5)]
    for l, model, zeff in cases:
        nb = 2 * l + 1
        for trial in range(2):
            A = rng.uniform(-1, 1, nb)
            Phi = rng.uniform(-180, 180, nb - 1)
            occ = 0.8
            s2 = [0.02, 0.09][trial]
            u = rng.normal(size=3)
            c = A / np.linalg.norm(A) * np.exp(1j * np.radians(np.concatenate([[0.0], Phi])))
            bs = basis(l)
            if model < 0:
                R = lambda r: slater_radial(-model, zeff, r)
                beta = 2 * zeff
            else:
                R = lambda r: hydrogen_radial(model, l, zeff, r)
                beta = 2 * zeff / (model * A0)

            def density(r, T, P):
                psi = sum(ck * real_ylm(l, m, p, T, P) for ck, (m, p) in zip(c, bs))
                return occ * R(r) ** 2 * np.abs(psi) ** 2

            F = direct_ff(density, beta, qvec(s2, u))
            print(f"orbital {l} {model} {zeff} {occ} {s2} {fmt(u)} {fmt(A)} {fmt(Phi)} {F.real:.10e}")


def hybrid_lines():
    rng = np.random.default_rng(35104)
    # model: -1 Slater-type (np, ns, exponents in 1/A), 0 hydrogen-like (n = np = ns).
    for model, np_, ns, zp, zs in ((-1, 2, 1, 3.0, 2.4), (-1, 3, 2, 4.0, 3.2), (0, 2, 2, 3.2, 2.6)):
        for s2 in (0.01, 0.07):
            A = rng.uniform(-1, 1, 4)  # Ax Ay Az As
            Ph = rng.uniform(-180, 180, 3)  # Phiy Phiz Phis
            occ = 1.1
            u = rng.normal(size=3)
            a = A / np.linalg.norm(A)
            cx, cy, cz = a[0], a[1] * np.exp(1j * math.radians(Ph[0])), a[2] * np.exp(1j * math.radians(Ph[1]))
            cs = a[3] * np.exp(1j * math.radians(Ph[2]))
            if model < 0:
                Rp = lambda r: slater_radial(np_, zp, r)
                Rs = lambda r: slater_radial(ns, zs, r)
                beta = 2 * min(zp, zs)
            else:
                Rp = lambda r: hydrogen_radial(np_, 1, zp, r)
                Rs = lambda r: hydrogen_radial(ns, 0, zs, r)
                beta = 2 * min(zp, zs) / (ns * A0)

            def density(r, T, P):
                psi = (cs * Rs(r) * real_ylm(0, 0, 1, T, P) +
                       Rp(r) * (cx * real_ylm(1, 1, 1, T, P) + cy * real_ylm(1, 1, -1, T, P) +
                                cz * real_ylm(1, 0, 1, T, P)))
                return occ * np.abs(psi) ** 2

            F = direct_ff(density, beta, qvec(s2, u))
            pars = [A[0], A[1], Ph[0], A[2], Ph[1], A[3], Ph[2]]
            print(f"hybrid {model} {np_} {ns} {zp} {zs} {occ} {s2} {fmt(u)} {fmt(pars)} "
                  f"{F.real:.10e} {F.imag:.10e}")


def density_norm(l, m, p):
    """Integral of |Y(l, m, p)| over the sphere, over 2 above l = 0: the
    phi part is 4 (2 pi for m = 0), the theta part by quadrature split at
    the roots of P_l^m."""
    n = math.sqrt((2 * l + 1) / (4 * math.pi)) if m == 0 else \
        math.sqrt((2 * l + 1) / (2 * math.pi) * math.factorial(l - m) / math.factorial(l + m))
    xs = np.linspace(-1, 1, 4001)
    vals = special.lpmv(m, l, xs)
    roots = [float(xs[i]) for i in range(len(xs) - 1) if vals[i] * vals[i + 1] < 0]
    edges = [-1.0] + roots + [1.0]
    theta = sum(integrate.quad(lambda x: abs(special.lpmv(m, l, x)), a, b, epsabs=1e-14, epsrel=1e-13)[0]
                for a, b in zip(edges[:-1], edges[1:]))
    phi = 2 * math.pi if m == 0 else 4.0
    return n * theta * phi / (1.0 if l == 0 else 2.0)


def multipole_lines():
    rng = np.random.default_rng(35103)
    exps = [2, 4, 3, 4, 5, 6]
    norms = {}
    for l in range(5):
        for m in range(-l, l + 1):
            norms[(l, m)] = density_norm(l, abs(m), -1 if m < 0 else 1)

    def d(l, m, T, P):
        return real_ylm(l, abs(m), -1 if m < 0 else 1, T, P) / norms[(l, m)]

    for s2 in (0.015, 0.06):
        p = np.zeros(32)
        p[0], p[1], p[2], p[3] = 0.7, 4.1, 0.3, 2.2  # A00 Zs1 B00 Zs2 (Zed in 1/bohr)
        first = {1: 4, 2: 8, 3: 14, 4: 22}  # 0-based index of A(l,-l)
        for l in range(1, 5):
            p[first[l]:first[l] + 2 * l + 1] = rng.uniform(-0.5, 0.5, 2 * l + 1)
            p[first[l] + 2 * l + 1] = rng.uniform(2.5, 5.0)
        u = rng.normal(size=3)

        def R(n, zed, r):
            zeta = zed / A0
            return zeta ** (n + 3) / math.factorial(n + 2) * r ** n * np.exp(-zeta * r)

        def density(r, T, P):
            rho = (p[0] * R(exps[0], p[1], r) + p[2] * R(exps[1], p[3], r)) * d(0, 0, T, P)
            for l in range(1, 5):
                k0 = first[l]
                ang = sum(p[k0 + m + l] * d(l, m, T, P) for m in range(-l, l + 1))
                rho = rho + R(exps[l + 1], p[k0 + 2 * l + 1], r) * ang
            return rho

        zmin = min(p[1], p[3], p[7], p[13], p[21], p[31]) / A0
        F = direct_ff(density, zmin, qvec(s2, u))
        print(f"multipole {s2} {fmt(u)} {' '.join(map(str, exps))} {fmt(p)} {F.real:.10e} {F.imag:.10e}")


if __name__ == "__main__":
    print("# Generated by tools/gen/magnetic_form_factor_fixtures.py (numpy, scipy)")
    slater_lines()
    hydrogen_lines()
    gaunt_lines()
    orbital_lines()
    hybrid_lines()
    multipole_lines()
