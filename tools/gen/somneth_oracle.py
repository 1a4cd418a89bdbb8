#!/usr/bin/env python3
"""Independent reference results for the representation analysis (somneth).

The space-group operators come from cctbx; everything else is numpy on the
finite group G_k / K, where G_k is the little group of k (the operators with
k R - k in the reciprocal lattice) and K = {t in T : k.t integral}, the
kernel of the translation character exp(2 pi i k.t).  K is invariant in G_k,
T / K is cyclic of order N, and the irreps of G_k / K whose translations act
as exp(2 pi i k.t) are exactly the (allowed) irreps of G_k.

- Character table by class sums (Burnside-Dixon): the class constants
  a_jkl, a random combination of the matrices (A_j)_kl = a_jkl, its
  eigenvectors normalised on the identity class.
- The allowed irreps, their characters at one operator {R|t_R} per rotation
  (t_R reduced into [0, 1)).
- For a site: the orbit of the position under G_k, the site representation
  T(g) (atom j to atom m with the factor exp(-2 pi i k.a), a the returning
  vector, times R for polar and det(R) R for axial vectors), the
  multiplicities by the character formula and an orthonormal basis of the
  range of the projector (d / |P|) sum_g conj(chi(g)) T(g).

Writes tools/somneth/testdata/oracle_groups.txt and oracle_sites.txt.  With
--bench it times the whole brute-force analysis of the benchmark inputs and
writes bench/somneth_peer_timings.h.

Usage: /usr/bin/python3 tools/gen/somneth_oracle.py [--bench]
"""
import cmath
import math
import pathlib
import platform
import sys
import time
from fractions import Fraction

import numpy as np
from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parents[2]
TESTDATA = ROOT / "tools" / "somneth" / "testdata"

# (name, cctbx symbol, k as fractions or decimals)
GROUP_CASES = [
    ("pnma_gamma", "P n m a", ("0", "0", "0")),
    ("pnma_x", "P n m a", ("1/2", "0", "0")),
    ("pnma_fifth", "P n m a", ("1/5", "0", "0")),
    ("pnma_incommensurate", "P n m a", ("0.3", "0", "0")),
    ("fm3m_gamma", "F m -3 m", ("0", "0", "0")),
    ("fm3m_x", "F m -3 m", ("0", "1", "0")),
    ("p63mmc_gamma", "P 63/m m c", ("0", "0", "0")),
    ("p63mmc_a", "P 63/m m c", ("0", "0", "1/2")),
    ("p63mmc_m", "P 63/m m c", ("1/2", "0", "0")),
    ("i41amd_gamma", "I 41/a m d :2", ("0", "0", "0")),
    ("i41amd_x", "I 41/a m d :2", ("0", "0", "1")),
    ("c2c_y", "C 1 2/c 1", ("0", "1", "0")),
    ("c2c_half", "C 1 2/c 1", ("1/2", "1/2", "1/2")),
    ("p1_incommensurate", "P 1", ("0.1234", "0.3456", "0.789")),
]

# (name, group, k, vectors, position)
SITE_CASES = [
    ("pnma_gamma_4c", "P n m a", ("0", "0", "0"), "axial", (0.1, 0.25, 0.3)),
    ("pnma_x_4c", "P n m a", ("1/2", "0", "0"), "axial", (0.1, 0.25, 0.3)),
    ("pnma_incommensurate_4c", "P n m a", ("0.3", "0", "0"), "axial", (0.1, 0.25, 0.3)),
    ("pnma_incommensurate_general_polar", "P n m a", ("0.3", "0", "0"), "polar", (0.1, 0.2, 0.3)),
    ("fm3m_x_4a", "F m -3 m", ("0", "1", "0"), "axial", (0.0, 0.0, 0.0)),
    ("fm3m_x_8c", "F m -3 m", ("0", "1", "0"), "axial", (0.25, 0.25, 0.25)),
    ("fm3m_x_24e", "F m -3 m", ("0", "1", "0"), "axial", (0.2, 0.0, 0.0)),
    ("p63mmc_a_2c", "P 63/m m c", ("0", "0", "1/2"), "axial", (1.0 / 3, 2.0 / 3, 0.25)),
    ("i41amd_x_8c", "I 41/a m d :2", ("0", "0", "1"), "axial", (0.0, 0.0, 0.0)),
    ("c2c_y_general_polar", "C 1 2/c 1", ("0", "1", "0"), "polar", (0.1, 0.2, 0.3)),
    ("p1_incommensurate", "P 1", ("0.1234", "0.3456", "0.789"), "axial", (0.1, 0.2, 0.3)),
]


def parse_k(k):
    return [Fraction(s).limit_denominator(1000) if "/" in s or s in ("0", "1") else Fraction(s) for s in k]


class Group:
    """One operator per rotation of the space group, with its lattice."""

    def __init__(self, symbol):
        g = sgtbx.space_group_info(symbol).group()
        self.centring = []
        for t in g.ltr():
            self.centring.append(np.array([Fraction(x, t.den()) for x in t.num()]))
        seen = {}
        for op in g:
            r = tuple(op.r().num())
            if r in seen:
                continue
            den = op.t().den()
            t = [Fraction(x, den) % 1 for x in op.t().num()]
            seen[r] = (np.array(r, dtype=int).reshape(3, 3), np.array(t, dtype=object))
        self.ops = list(seen.values())

    def is_lattice_float(self, v, tol=1e-5):
        for c in self.centring:
            d = v - np.array([float(x) for x in c])
            if np.all(np.abs(d - np.round(d)) < tol):
                return True
        return False


def little_group(group, k):
    """The operators {R|t} of the group whose rotation leaves k invariant."""
    out = []
    for r, t in group.ops:
        g = [sum(r[i][j] * k[i] for i in range(3)) - k[j] for j in range(3)]
        if all(sum(g[i] * c[i] for i in range(3)).denominator == 1 for c in group.centring) and all(
                Fraction(x).denominator == 1 for x in g):
            out.append((r, t))
    return out


def kernel_order(group, k):
    """N with T / K cyclic of order N (N k.t integral for every t of T)."""
    n = 1
    basis = [np.array([Fraction(int(i == j)) for j in range(3)]) for i in range(3)] + group.centring
    for t in basis:
        d = Fraction(sum(k[i] * t[i] for i in range(3))).denominator
        n = n * d // math.gcd(n, d)
    return n


def quotient_table(gk, k, n):
    """Multiplication table of G_k / K: element i * n + m is {R_i|t_i + tau}, k.tau = m / n."""
    p = len(gk)
    index = {tuple(r.ravel()): i for i, (r, _) in enumerate(gk)}
    cocycle = np.zeros((p, p), dtype=int)
    prod = np.zeros((p, p), dtype=int)
    for i, (r1, t1) in enumerate(gk):
        for j, (r2, t2) in enumerate(gk):
            r3 = r1 @ r2
            l = index[tuple(r3.ravel())]
            t3 = gk[l][1]
            lat = np.array([sum(r1[a][b] * t2[b] for b in range(3)) + t1[a] - t3[a] for a in range(3)])
            c = n * sum(k[a] * lat[a] for a in range(3))
            assert Fraction(c).denominator == 1
            prod[i, j] = l
            cocycle[i, j] = int(c) % n
    size = p * n
    table = np.zeros((size, size), dtype=int)
    ii, mm = np.divmod(np.arange(size), n)
    for x in range(size):
        table[x] = prod[ii[x], ii] * n + (mm[x] + mm + cocycle[ii[x], ii]) % n
    return table


def character_table(table, rng):
    """Irreducible characters (rows) on the classes, by class sums."""
    size = table.shape[0]
    ident = 0  # element 0 is {E|0}
    inverse = np.argmax(table == ident, axis=1)
    cls = -np.ones(size, dtype=int)
    classes = []
    for x in range(size):
        if cls[x] >= 0:
            continue
        conj = np.unique(table[table[np.arange(size), x], inverse])
        cls[conj] = len(classes)
        classes.append(conj)
    nc = len(classes)
    h = np.array([len(c) for c in classes], dtype=float)
    a = np.zeros((nc, nc, nc))
    for j in range(nc):
        for kk in range(nc):
            z = cls[table[np.ix_(classes[j], classes[kk])].ravel()]
            a[j, kk] = np.bincount(z, minlength=nc) / h
    for _ in range(20):
        m = np.tensordot(rng.normal(size=nc), a, axes=1)
        w, v = np.linalg.eig(m)
        if np.min(np.abs(w[:, None] - w[None, :]) + np.eye(nc) * 1e9) > 1e-6:
            break
    chars = []
    for col in v.T:
        omega = col / col[cls[ident]]
        d = math.sqrt(size / np.sum(np.abs(omega) ** 2 / h).real)
        chars.append(d * omega / h)
    chars = np.array(chars)
    # Orthonormality over the group.
    gram = (np.conj(chars) * h) @ chars.T / size
    assert np.allclose(gram, np.eye(nc), atol=1e-8), "character table not orthonormal"
    return chars, cls, ident


def allowed_irreps(group, k, rng):
    """The dimensions and characters at the operators of the allowed irreps of G_k."""
    gk = little_group(group, k)
    if len(gk) == 1:
        return gk, [(1, np.array([1.0 + 0j]))]
    n = kernel_order(group, k)
    table = quotient_table(gk, k, n)
    chars, cls, ident = character_table(table, rng)
    out = []
    for row in chars:
        d = round(row[cls[ident]].real)
        if n > 1 and abs(row[cls[1]] - d * cmath.exp(2j * math.pi / n)) > 1e-6:
            continue
        out.append((d, np.array([row[cls[i * n]] for i in range(len(gk))])))
    assert sum(d * d for d, _ in out) == len(gk)
    return gk, out


def site_analysis(group, gk, k, irreps, x, axial):
    kf = np.array([float(c) for c in k])
    ops = [(r, np.array([float(c) for c in t])) for r, t in gk]
    atoms = [np.array(x, dtype=float)]
    for r, t in ops:
        y = r @ atoms[0] + t
        if not any(group.is_lattice_float(a - y) for a in atoms):
            atoms.append(y)
    atoms = [np.where(np.abs(a % 1.0 - 1.0) < 1e-9, 0.0, a % 1.0) for a in atoms]
    na = len(atoms)
    rep = []
    for r, t in ops:
        v = r * (round(np.linalg.det(r)) if axial else 1)
        m = np.zeros((3 * na, 3 * na), dtype=complex)
        for j, xj in enumerate(atoms):
            y = r @ xj + t
            found = [i for i, xm in enumerate(atoms) if group.is_lattice_float(xm - y)]
            assert found, "orbit not closed"
            i = found[0]
            a = atoms[i] - y
            m[3 * i:3 * i + 3, 3 * j:3 * j + 3] = cmath.exp(-2j * math.pi * kf @ a) * v
        rep.append(m)
    chi_site = np.array([np.trace(m) for m in rep])
    results = []
    for d, chi in irreps:
        mult = np.sum(np.conj(chi) * chi_site) / len(ops)
        assert abs(mult - round(mult.real)) < 1e-6
        proj = sum(np.conj(c) * m for c, m in zip(chi, rep)) * d / len(ops)
        u, s, _ = np.linalg.svd(proj)
        rank = int(np.sum(s > 0.5))
        assert rank == round(mult.real) * d
        results.append((d, round(mult.real), chi, u[:, :rank].T))
    return atoms, results


def fmt_c(z):
    return "%.10f %.10f" % (z.real, z.imag)


def write_ops(out, gk):
    out.append("ops %d" % len(gk))
    for r, t in gk:
        out.append("op " + " ".join(str(int(v)) for v in r.ravel()) + " " +
                   " ".join("%.10f" % float(v) for v in t))


def main_fixtures():
    rng = np.random.default_rng(20251227)
    out = ["# G_k of each case: its operators (one per rotation, translation in [0,1)) and the",
           "# characters of its allowed irreps at them (real, imaginary).  Written by",
           "# tools/gen/somneth_oracle.py from cctbx operators and numpy class sums."]
    for name, symbol, ks in GROUP_CASES:
        group = Group(symbol)
        k = parse_k(ks)
        gk, irreps = allowed_irreps(group, k, rng)
        out.append("case %s" % name)
        out.append("k " + " ".join(ks))
        write_ops(out, gk)
        out.append("irreps %d" % len(irreps))
        for d, chi in irreps:
            out.append("irrep %d " % d + " ".join(fmt_c(c) for c in chi))
        out.append("end")
    (TESTDATA / "oracle_groups.txt").write_text("\n".join(out) + "\n")

    out = ["# Site representations: the orbit under G_k (positions in [0,1)), and per allowed",
           "# irrep its dimension, multiplicity, characters at the operators and an orthonormal",
           "# basis of the range of its projector (3 components per atom, real and imaginary).",
           "# Written by tools/gen/somneth_oracle.py."]
    for name, symbol, ks, vectors, x in SITE_CASES:
        group = Group(symbol)
        k = parse_k(ks)
        gk, irreps = allowed_irreps(group, k, rng)
        atoms, results = site_analysis(group, gk, k, irreps, x, vectors == "axial")
        out.append("site %s" % name)
        out.append("k " + " ".join(ks))
        write_ops(out, gk)
        out.append("atoms %d" % len(atoms))
        for a in atoms:
            out.append("atom " + " ".join("%.10f" % v for v in a))
        out.append("irreps %d" % len(results))
        for d, mult, chi, basis in results:
            out.append("irrep %d %d " % (d, mult) + " ".join(fmt_c(c) for c in chi))
            out.append("basis %d" % len(basis))
            for vec in basis:
                out.append("vec " + " ".join(fmt_c(c) for c in vec))
        out.append("end")
    (TESTDATA / "oracle_sites.txt").write_text("\n".join(out) + "\n")


# The benchmark inputs (tools/somneth/testdata/bench_fm3m_x.smb and
# bench_p1_48.smb): the same groups, vectors and sites.
BENCH_FM3M = ("F m -3 m", ("0", "1", "0"), [(0.0, 0.0, 0.0), (0.25, 0.25, 0.25), (0.2, 0.0, 0.0)])
BENCH_P1 = ("P 1", ("0.1234", "0.3456", "0.789"),
            [((0.017 * i) % 1.0, (0.031 * i + 0.1) % 1.0, (0.047 * i + 0.2) % 1.0) for i in range(48)])


def brute_force(case, rng):
    symbol, ks, sites = case
    group = Group(symbol)
    k = parse_k(ks)
    gk, irreps = allowed_irreps(group, k, rng)
    for x in sites:
        site_analysis(group, gk, k, irreps, x, True)


def main_bench():
    rng = np.random.default_rng(1)
    best = {}
    for label, case in (("fm3m_x", BENCH_FM3M), ("p1_48", BENCH_P1)):
        times = []
        for _ in range(5):
            t0 = time.perf_counter()
            brute_force(case, rng)
            times.append(time.perf_counter() - t0)
        best[label] = min(times)
    text = f"""#pragma once
// Time of the brute-force oracle (tools/gen/somneth_oracle.py --bench: cctbx
// operators, numpy class sums, site representations and projectors) on the
// inputs of the representation-analysis benchmark; best of five runs
// (Python {platform.python_version()}, numpy {np.__version__}, {platform.machine()}).

// F m -3 m, k = (0, 1, 0), three sites: seconds.
inline constexpr double peer_somneth_fm3m_x_seconds = {best['fm3m_x']:.6e};
// P 1, k = (0.1234, 0.3456, 0.789), 48 atoms: seconds.
inline constexpr double peer_somneth_p1_48_seconds = {best['p1_48']:.6e};
"""
    (ROOT / "bench" / "somneth_peer_timings.h").write_text(text)
    print(text)


if __name__ == "__main__":
    if "--bench" in sys.argv:
        main_bench()
    else:
        main_fixtures()
