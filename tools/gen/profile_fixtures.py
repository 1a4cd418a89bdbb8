#!/usr/bin/python3
"""Fixtures of engine/profile/testdata (and of engine/physics/testdata: the
Laue equivalents and the real harmonics) from independent references.

peak_shapes.tsv   code, shape parameter(s), H, Delta, value of the formula at
                  Delta (mpmath, 30 digits), area over [-L, L] by mpmath quad
pearson_vii.tsv   m, C(m) = 2 R(m) w / sqrt(pi) and R'/R = psi(m) - psi(m - 1/2)
                  (scipy gammaln / digamma)
voigt.tsv         HG, HL, Delta, scipy.special.voigt_profile (sigma = HG/2.35482,
                  gamma = HL/2)
"""
import os
from mpmath import mp, mpf, exp, quad, sqrt, pi, log, inf
import numpy as np
from scipy.special import gammaln, digamma, voigt_profile

mp.dps = 30
here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, '..', '..', 'engine', 'profile', 'testdata')
os.makedirs(out, exist_ok=True)
# The broadening terms' fixtures sit with their code.
physics_out = os.path.join(here, '..', '..', 'engine', 'physics', 'testdata')
os.makedirs(physics_out, exist_ok=True)

ln2 = log(2)
G0 = 2 * sqrt(ln2 / pi)
L0 = 2 / pi


def pv(eta, x):
    return (1 - eta) * G0 * exp(-4 * ln2 * x) + eta * L0 / (1 + 4 * x)


def shape(code, par, H, d):
    x = (d / H) ** 2
    if code == 0:
        return G0 * exp(-4 * ln2 * x) / H
    if code == 1:
        return L0 / (1 + 4 * x) / H
    if code == 2:
        return 4 * sqrt(sqrt(2) - 1) / pi / (1 + 4 * (sqrt(2) - 1) * x) ** 2 / H
    if code == 3:
        c = 2 ** (mpf(2) / 3) - 1
        return sqrt(c) * (1 + 4 * c * x) ** (-mpf(3) / 2) / H
    if code == 5:
        return pv(par[0], x) / H
    if code == 6:
        m = par[0]
        w = sqrt(2 ** (1 / m) - 1)
        C = 2 * w * mp.gamma(m) / (mp.gamma(m - mpf(1) / 2) * sqrt(pi))
        return C / (1 + 4 * w * w * x) ** m / H
    if code == 4:
        X, Y, D, eta = par
        xp = ((d + D) / H) ** 2
        xm = ((d - D) / H) ** 2
        return (X * pv(eta, xp) + (1 - X - Y) * pv(eta, x) + Y * pv(eta, xm)) / H
    if code == 11:
        el, er, Hr = par[:3]
        eta, Hs = (el, H) if d <= 0 else (er, Hr)
        xs = (d / Hs) ** 2
        P = eta / (1 + 4 * xs) + (1 - eta) * exp(-4 * ln2 * xs)
        c1 = pi - sqrt(pi / ln2)
        c2 = sqrt(pi / ln2)
        n4 = (c1 * el + c2) * H / 4 + (c1 * er + c2) * Hr / 4
        return P / n4
    raise ValueError(code)


cases = [
    (0, [0], 0.2), (1, [0], 0.2), (2, [0], 0.15), (3, [0], 0.3),
    (5, [mpf('0.35')], 0.25), (5, [mpf('1.0')], 0.1),
    (6, [mpf('1.0')], 0.2), (6, [mpf('1.26')], 0.2), (6, [mpf('3.7')], 0.3), (6, [mpf('75.0')], 0.3),
    (4, [mpf('0.2'), mpf('0.1'), mpf('0.05'), mpf('0.4')], 0.2),
    (11, [mpf('0.3'), mpf('0.6'), mpf('0.35')], 0.2),
]
with open(os.path.join(out, 'peak_shapes.tsv'), 'w') as f:
    f.write('# code p1 p2 p3 p4 H Delta value L area_over_[-L,L]\n')
    for code, par, H in cases:
        H = mpf(H)
        par = list(par) + [0] * (4 - len(par))
        L = 40 * H
        pts = [-L, -H, 0, H, L]
        area = quad(lambda t: shape(code, par, H, t), pts)
        for d in [mpf('-0.7') * H, mpf(0), mpf('0.33') * H, mpf('1.9') * H, mpf('-4.5') * H]:
            f.write('%d %s %s %s %s %s %s %.12e %s %.12e\n' % (
                code, *[mp.nstr(v, 8) for v in par], mp.nstr(H, 8), mp.nstr(d, 10),
                shape(code, par, H, d), mp.nstr(L, 8), area))

with open(os.path.join(out, 'pearson_vii.tsv'), 'w') as f:
    f.write('# m C(m) Rprime_over_R\n')
    for m in [0.6, 0.75, 1.0, 1.26, 1.61, 2.0, 3.33, 7.9, 20.0, 49.7, 50.3, 120.0, 1000.0]:
        R = np.exp(gammaln(m) - gammaln(m - 0.5))
        w = np.sqrt(2 ** (1 / m) - 1)
        f.write('%.6f %.12e %.12e\n' % (m, 2 * R * w / np.sqrt(np.pi), digamma(m) - digamma(m - 0.5)))

with open(os.path.join(out, 'voigt.tsv'), 'w') as f:
    f.write('# HG HL Delta voigt_profile\n')
    for hg, hl in [(0.2, 0.0001), (0.2, 0.05), (0.1, 0.1), (0.05, 0.2), (0.0001, 0.2), (0.3, 0.15)]:
        for d in [-0.5, -0.15, -0.05, 0.0, 0.02, 0.1, 0.3]:
            v = voigt_profile(d, hg / (2 * np.sqrt(2 * np.log(2))), hl / 2)
            f.write('%g %g %g %.12e\n' % (hg, hl, d, v))

# Equivalent reflections of one group of every Laue class (cctbx sgtbx): per
# row the Laue index of the engine's numbering, the cell, and the images of a
# general reflection under the group's rotations (with Friedel mates).
from cctbx import sgtbx, uctbx  # noqa: E402

laue_groups = [
    (1, 'P -1', (5.1, 6.3, 7.2, 81.0, 77.0, 68.0)),
    (2, 'P 1 2/m 1', (5.1, 6.3, 7.2, 90.0, 104.0, 90.0)),
    (-2, 'P 1 1 2/m', (5.1, 6.3, 7.2, 90.0, 90.0, 112.0)),
    (3, 'P m m m', (5.1, 6.3, 7.2, 90, 90, 90)),
    (4, 'P 4/m', (5.1, 5.1, 7.2, 90, 90, 90)),
    (5, 'P 4/m m m', (5.1, 5.1, 7.2, 90, 90, 90)),
    (6, 'R -3 :H', (5.1, 5.1, 13.2, 90, 90, 120)),
    (7, 'R -3 m :H', (5.1, 5.1, 13.2, 90, 90, 120)),
    (8, 'P -3', (5.1, 5.1, 7.2, 90, 90, 120)),
    (9, 'P -3 m 1', (5.1, 5.1, 7.2, 90, 90, 120)),
    (10, 'P -3 1 m', (5.1, 5.1, 7.2, 90, 90, 120)),
    (11, 'P 6/m', (5.1, 5.1, 7.2, 90, 90, 120)),
    (12, 'P 6/m m m', (5.1, 5.1, 7.2, 90, 90, 120)),
    (13, 'P m -3', (5.1, 5.1, 5.1, 90, 90, 90)),
    (14, 'P m -3 m', (5.1, 5.1, 5.1, 90, 90, 90)),
]
with open(os.path.join(physics_out, 'laue_equivalents.tsv'), 'w') as f:
    f.write('# laue a b c alpha beta gamma n h1 k1 l1 ... hn kn ln (cctbx sgtbx images of (3, 1, 2))\n')
    for laue, sym, cell in laue_groups:
        g = sgtbx.space_group_info(sym).group()
        base = (3, 1, 2)
        images = set()
        for op in g.all_ops():
            r = op.r()
            m = r.as_double()
            h = tuple(int(round(sum(base[i] * m[3 * i + j] for i in range(3)))) for j in range(3))
            images.add(h)
            images.add(tuple(-v for v in h))
        uctbx.unit_cell(cell)  # the cell is valid
        images = sorted(images)
        f.write('%d %s %d %s\n' % (laue, ' '.join('%g' % v for v in cell), len(images),
                                   ' '.join('%d %d %d' % h for h in images)))

# Real spherical harmonics of scipy.special.sph_harm at a few directions:
# per row l, m, part (1 cosine / real, -1 sine / imaginary, 0 for m = 0), then
# for each direction x y z value.
from scipy.special import sph_harm  # noqa: E402

rng = np.random.default_rng(19)
dirs = rng.normal(size=(8, 3))
dirs /= np.linalg.norm(dirs, axis=1)[:, None]
combos = [(0, 0, 0), (2, 0, 0), (2, 1, 1), (2, 1, -1), (2, 2, 1), (2, 2, -1), (4, 0, 0),
          (4, 2, 1), (4, 2, -1), (4, 3, 1), (4, 3, -1), (4, 4, 1), (4, 4, -1), (6, 0, 0),
          (6, 3, -1), (6, 4, 1), (6, 4, -1), (6, 6, 1), (6, 6, -1)]
with open(os.path.join(physics_out, 'real_harmonics.tsv'), 'w') as f:
    f.write('# l m part then per direction: x y z Re or Im of sph_harm(m, l, azimuth, polar)\n')
    for l, m, part in combos:
        vals = []
        for x, y, z in dirs:
            pol = np.arccos(z)
            az = np.arctan2(y, x)
            Y = sph_harm(m, l, az, pol)
            vals.append('%.10f %.10f %.10f %.12e' % (x, y, z, Y.imag if part < 0 else Y.real))
        f.write('%d %d %d %s\n' % (l, m, part, ' '.join(vals)))

# Cells from refined metric coefficients: cctbx uctbx.unit_cell(metrical_matrix=...)
# for the values, numpy Jacobians (central differences in double) for the
# standard deviations of a triclinic cell.
def cell_from_coeffs(c):
    A, B, C, D, E, F = c
    G = np.array([[A, F / 2, E / 2], [F / 2, B, D / 2], [E / 2, D / 2, C]])
    g = np.linalg.inv(G)
    a, b, cc = np.sqrt(np.diag(g))
    al = np.degrees(np.arccos(g[1, 2] / (b * cc)))
    be = np.degrees(np.arccos(g[0, 2] / (a * cc)))
    ga = np.degrees(np.arccos(g[0, 1] / (a * b)))
    return np.array([a, b, cc, al, be, ga])


with open(os.path.join(out, 'cell_sigma.tsv'), 'w') as f:
    f.write('# A B C D E F | a b c alpha beta gamma (cctbx) | 21 covariances (upper, by rows) | 6 sigmas (numpy Jacobian)\n')
    for cell in [(5.1, 6.3, 7.2, 81.0, 77.0, 68.0), (4.2, 5.7, 9.1, 100.5, 95.0, 110.0),
                 (6.0, 6.0, 9.5, 90.0, 90.0, 120.0), (7.1, 5.2, 6.6, 90.0, 113.0, 90.0)]:
        uc = uctbx.unit_cell(cell)
        G = np.array(uc.reciprocal_metrical_matrix())  # a*^2 b*^2 c*^2 a*b* a*c* b*c*
        coeffs = np.array([G[0], G[1], G[2], 2 * G[5], 2 * G[4], 2 * G[3]])
        A, B, C, D, E, F = coeffs
        g = np.linalg.inv(np.array([[A, F / 2, E / 2], [F / 2, B, D / 2], [E / 2, D / 2, C]]))
        ref = uctbx.unit_cell(metrical_matrix=(g[0, 0], g[1, 1], g[2, 2], g[0, 1], g[0, 2],
                                               g[1, 2])).parameters()
        J = np.zeros((6, 6))
        for j in range(6):
            e = 1e-7 * max(abs(coeffs[j]), 1e-3)
            cp = coeffs.copy(); cp[j] += e
            cm = coeffs.copy(); cm[j] -= e
            J[:, j] = (cell_from_coeffs(cp) - cell_from_coeffs(cm)) / (2 * e)
        M = rng.normal(size=(6, 6)) * 1e-6 * np.abs(coeffs).max()
        V = M @ M.T
        sig = np.sqrt(np.diag(J @ V @ J.T))
        up = [V[i, j] for i in range(6) for j in range(i, 6)]
        f.write(' '.join('%.12e' % v for v in list(coeffs) + list(ref) + up + list(sig)) + '\n')
