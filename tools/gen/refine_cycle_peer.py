#!/usr/bin/python3
"""The numpy peer of the PbSO4 refinement-cycle benchmark
(BM_PbSO4_Refinement_Cycle in bench/console_bench.cpp): the model of the
PbSO4 example (examples/pbso4/) in numpy, one least-squares cycle on the
example's pattern, as lean as numpy makes it.

The model is the one tools/gen/example_patterns.py simulates the pattern
with: |F|^2 summed over the atoms and the operators of P n m a with the
engine's X-ray coefficients and anomalous terms (read from the engine's
tables), multiplicity, Lorentz-polarisation (Cthm 0.8), K-alpha1/K-alpha2
(ratio 0.5), Thompson-Cox-Hastings pseudo-Voigt of U, V, W, X, Y cut at
Wdt 10 widths, the polynomial background.  The 29 refined parameters are the
example's: Zero, three background coefficients, the scale, U, V, W, X, Y,
the cell edges, x, z, B of Pb, S, O1, O2 and x, y, z, B of O3.

One cycle, as the engine's: the model and its analytic derivatives by
every refined parameter at every point (the cell's through the peak
positions, as the engine's), the normal equations and their solution.
Nothing loops in Python over reflections or points: the structure factors
and their derivatives are arrays of (reflection, operator) for each atom,
the profile terms arrays of every (point, reflection) pair of the windows
of both wavelengths, and the sums over the reflections of each point are
products of sparse matrices (pairs grouped by reflection: the columns of a
compressed-column matrix, no sorting) with the per-reflection factors.

Run by hand, prints the median processor time of a few cycles, in seconds;
with --check, also the largest relative difference between the analytic
derivatives and central differences of the model; with --serve
(bench/peer_process.h) each request runs one cycle.
"""
import math
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_serve  # noqa: E402

try:
    from scipy import sparse
    import example_patterns as ep
except ImportError:
    sys.exit(1)

ROOT = ep.ROOT
EX = ep.PBSO4
DEG = 180.0 / math.pi
# The operators of P n m a: x, y, z; -x+1/2, -y, z+1/2; -x, y+1/2, -z;
# x+1/2, -y+1/2, -z+1/2 and their products with the inversion at the origin.
_FIRST_HALF = [((1, 1, 1), (0.0, 0.0, 0.0)), ((-1, -1, 1), (0.5, 0.0, 0.5)), ((-1, 1, -1), (0.0, 0.5, 0.0)),
               ((1, -1, -1), (0.5, 0.5, 0.5))]
ROT = np.array([np.diag(d) * f for f in (1, -1) for d, _ in _FIRST_HALF], dtype=float)
TR = np.array([np.array(t) * f for f in (1, -1) for _, t in _FIRST_HALF], dtype=float) % 1.0


def read_pattern():
    rows = []
    with open(os.path.join(ROOT, "examples", "pbso4", "pbso4.dat")) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3:
                continue
            try:
                rows.append([float(v) for v in parts])
            except ValueError:
                continue
    a = np.array(rows)
    return a[:, 0], a[:, 1], a[:, 2]


def start_values():
    u, v, w, xw, yw = EX["widths"]
    p = [EX["zero"], *EX["background"][:3], 1.0, u, v, w, xw, yw, *EX["cell"][:3]]
    for label, _typ, x, y, z, b in EX["atoms"]:
        p += [x, y, z, b] if label == "O3" else [x, z, b]
    return np.array(p)


class Model:
    """The reflections, the scattering tables and the pattern: made once."""

    def __init__(self, xx):
        self.xx = xx
        table = ep.engine_xray_table()
        self.species = []
        for _label, typ, *_ in EX["atoms"]:
            _z, a, b, c = table[typ.lower()]
            fp, fpp = ep.engine_anomalous(typ, 3)
            self.species.append((np.array(a), np.array(b), c, fp + 1j * fpp))
        # The reflections of the unique octant (P n m a has Laue class mmm),
        # with their multiplicities, to the largest angle of the pattern.
        a0, b0, c0 = EX["cell"][:3]
        dmin = EX["lambda"][1] / (2.0 * math.sin(math.radians(min(EX["range"][2] + 5.0, 179.0) / 2.0)))
        h, k, l = np.meshgrid(np.arange(int(a0 / dmin) + 1), np.arange(int(b0 / dmin) + 1),
                              np.arange(int(c0 / dmin) + 1), indexing="ij")
        hkl = np.stack([h.ravel(), k.ravel(), l.ravel()], axis=1).astype(float)
        keep = ((hkl[:, 0] / a0) ** 2 + (hkl[:, 1] / b0) ** 2 + (hkl[:, 2] / c0) ** 2 <= 1.0 / dmin ** 2)
        keep &= hkl.any(axis=1)
        self.hkl = hkl[keep]
        self.mult = 2.0 ** (self.hkl != 0).sum(axis=1)
        self.hkl2 = self.hkl ** 2
        # G[r, o, m]: the coefficient of coordinate m in the phase of
        # operator o, h . (R_o e_m); T[r, o] the operator's translation term.
        self.G = np.einsum("ri,oim->rom", self.hkl, ROT)
        self.T = 2.0 * math.pi * (self.hkl @ TR.T)
        uu = xx / EX["bkpos"] - 1.0
        self.back_columns = np.stack([np.ones_like(xx), uu, uu * uu], axis=1)
        # The places of each atom's refined coordinates and B in p.
        self.places = []
        k = 13
        for label, _typ, *_ in EX["atoms"]:
            if label == "O3":
                self.places.append(((0, k), (1, k + 1), (2, k + 2), k + 3))
                k += 4
            else:
                self.places.append(((0, k), (2, k + 1), k + 2))
                k += 3

    def structure_factors(self, p, s2):
        """|F|^2 of every reflection and its derivatives by the 16 atom
        parameters (reflection x parameter)."""
        nref = len(s2)
        fa = np.zeros(nref, complex)
        fb = np.zeros(nref, complex)
        dfa, dfb = [], []
        for (fa0, fb0, fc, anom), (label, _typ, x, y, z, _b), places in zip(self.species, EX["atoms"], self.places):
            xyz = np.array([x, y, z])
            for m, k in places[:-1]:
                xyz[m] = p[k]
            bi = p[places[-1]]
            f0 = np.exp(-np.outer(s2, fb0)) @ fa0 + fc
            # Sites on the mirror (y = 1/4) have four images among the eight
            # operators: occupancy 0.5 counts each once, as the engine does.
            occupancy = 0.5 if label != "O3" else 1.0
            ff = occupancy * (f0 + anom) * np.exp(-bi * s2)
            E = np.exp(1j * (2.0 * math.pi * (self.G @ xyz) + self.T))  # reflection x operator
            e = E.sum(axis=1)
            fa += ff * e
            fb += ff * np.conj(e)
            for m, _k in places[:-1]:
                de = (2j * math.pi) * (self.G[:, :, m] * E).sum(axis=1)
                dfa.append(ff * de)
                dfb.append(ff * np.conj(de))
            dfa.append(-s2 * ff * e)
            dfb.append(-s2 * ff * np.conj(e))
        f2 = 0.5 * (np.abs(fa) ** 2 + np.abs(fb) ** 2)
        dfa, dfb = np.array(dfa).T, np.array(dfb).T
        df2 = (np.conj(fa)[:, None] * dfa).real + (np.conj(fb)[:, None] * dfb).real
        return f2, df2

    def peaks(self, p, s2, lam):
        """Per reflection at one wavelength: position, H, eta, LP and the
        derivatives of the position by the cell edges and of H and eta by
        U, V, W, X, Y."""
        u, v, w, xw, yw = p[5:10]
        st = lam * np.sqrt(s2)
        ok = st < 1.0
        th = np.arcsin(np.where(ok, st, 0.0))
        t, co = np.tan(th), np.cos(th)
        hg2 = np.maximum(u * t * t + v * t + w, 1.0e-20)
        hg = np.sqrt(hg2)
        hl = np.maximum(xw * t + yw / co, 1.0e-10)
        c1, c2, c3, c4 = 2.69269, 2.42843, 4.47163, 0.07842
        F = hg ** 5 + c1 * hg ** 4 * hl + c2 * hg ** 3 * hl ** 2 + c3 * hg ** 2 * hl ** 3 + c4 * hg * hl ** 4 + hl ** 5
        H = F ** 0.2
        dF_hg = 5 * hg ** 4 + 4 * c1 * hg ** 3 * hl + 3 * c2 * hg ** 2 * hl ** 2 + 2 * c3 * hg * hl ** 3 + c4 * hl ** 4
        dF_hl = c1 * hg ** 4 + 2 * c2 * hg ** 3 * hl + 3 * c3 * hg ** 2 * hl ** 2 + 4 * c4 * hg * hl ** 3 + 5 * hl ** 4
        dH_hg, dH_hl = dF_hg / (5 * H ** 4), dF_hl / (5 * H ** 4)
        q = hl / H
        eta = np.maximum(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1.0e-6)
        deta_q = 1.36603 - 2 * 0.47719 * q + 3 * 0.11116 * q * q
        dhg = np.stack([t * t, t, np.ones_like(t), 0 * t, 0 * t], axis=1) / (2 * hg[:, None])
        dhl = np.stack([0 * t, 0 * t, 0 * t, t, 1 / co], axis=1)
        dH = dH_hg[:, None] * dhg + dH_hl[:, None] * dhl
        dq = (dhl - q[:, None] * dH) / H[:, None]
        deta = deta_q[:, None] * dq
        lp = (1.0 + EX["cthm"] * np.cos(2.0 * th) ** 2) / (2.0 * st * st * co)
        pos = 2.0 * DEG * th + p[0]
        # d(2theta)/d(edge) = 2 DEG lam / (2 sqrt(s2) cos) ds2/d(edge), ds2/da = -h^2 / (2 a^3).
        ds2 = -self.hkl2 / (2.0 * p[10:13] ** 3)
        dpos = (2.0 * DEG * lam / (2.0 * np.sqrt(s2) * co))[:, None] * ds2
        return ok, pos, H, eta, lp, dpos, dH, deta

    def cycle(self, p, yy, weight, jacobian=True):
        """The calculated pattern and, with jacobian, its derivatives by
        the 29 parameters (point x parameter)."""
        xx = self.xx
        s2 = ((self.hkl / p[10:13]) ** 2).sum(axis=1) / 4.0
        f2, df2 = self.structure_factors(p, s2)
        base = self.mult * f2
        l1, l2, ratio = EX["lambda"]
        wdt = EX["wdt"]
        cols, rows, v0, vd, vh, ve = [], [], [], [], [], []
        per_refl = []
        nref = len(s2)
        for lam, wl in ((l1, 1.0), (l2, ratio)):
            ok, pos, H, eta, lp, dpos, dH, deta = self.peaks(p, s2, lam)
            lo = np.searchsorted(xx, pos - wdt * H)
            hi = np.searchsorted(xx, pos + wdt * H)
            n = np.where(ok, np.maximum(hi - lo, 0), 0)
            refl = np.repeat(np.arange(nref), n)
            start = np.repeat(np.cumsum(n) - n, n)
            point = np.repeat(lo, n) + (np.arange(n.sum()) - start)
            hr, er = H[refl], eta[refl]
            delta = xx[point] - pos[refl]
            xr = (delta / hr) ** 2
            inside = xr <= wdt * wdt
            g = np.where(inside, 0.93943727 * np.exp(-2.7725887 * xr) / hr, 0.0)
            den = 1.0 + 4.0 * xr
            lo_ = np.where(inside, 0.63661975 / (hr * den), 0.0)
            prof = (1.0 - er) * g + er * lo_
            rows.append(point)
            cols.append(n)
            v0.append(prof)
            if jacobian:
                # By delta, by H and by eta, per pair.
                dxr = (1.0 - er) * (-2.7725887 * g) + er * (-4.0 * lo_ / den)
                vd.append(-dxr * 2.0 * delta / (hr * hr))
                vh.append(((1.0 - er) * g * (2.0 * 2.7725887 * xr - 1.0) + er * lo_ * (8.0 * xr / den - 1.0)) / hr)
                ve.append(lo_ - g)
            c = p[4] * lp * wl  # scale x LP x weight of the wavelength
            per_refl.append((c, base * c, dpos, dH, deta))
        counts = np.concatenate(cols)
        indptr = np.concatenate([[0], np.cumsum(counts)])
        point = np.concatenate(rows)
        shape = (len(xx), 2 * nref)

        def matrix(values):
            return sparse.csc_matrix((np.concatenate(values), point, indptr), shape=shape)

        inten = np.concatenate([r[1] for r in per_refl])
        P = matrix(v0)
        ycalc = P @ inten + self.back_columns @ p[1:4]
        if not jacobian:
            return ycalc, None
        c = np.concatenate([r[0] for r in per_refl])
        dpos = np.concatenate([r[2] for r in per_refl])
        dH = np.concatenate([r[3] for r in per_refl])
        deta = np.concatenate([r[4] for r in per_refl])
        J = np.empty((len(xx), 29))
        J[:, 1:4] = self.back_columns
        J[:, 4] = P @ (inten / p[4])
        J[:, 13:29] = P @ (c[:, None] * np.concatenate([self.mult[:, None] * df2] * 2))
        PD = matrix(vd)
        J[:, 0] = PD @ inten
        J[:, 10:13] = PD @ (inten[:, None] * dpos)
        J[:, 5:10] = matrix(vh) @ (inten[:, None] * dH) + matrix(ve) @ (inten[:, None] * deta)
        return ycalc, J


def one_cycle(model, p, yy, weight):
    """The model with its derivatives, the normal equations, the shifts."""
    ycalc, J = model.cycle(p, yy, weight)
    Jw = J * np.sqrt(weight)[:, None]
    A = Jw.T @ Jw
    b = Jw.T @ (np.sqrt(weight) * (yy - ycalc))
    return np.linalg.solve(A, b)


def check(model, p, yy, weight):
    """The largest relative difference of the analytic derivatives from
    central differences (but for the cell edges, whose derivatives hold
    their peak positions only)."""
    _, J = model.cycle(p, yy, weight)
    worst = 0.0
    for k in range(29):
        h = 1e-6 * max(abs(p[k]), 1e-3)
        up, dn = p.copy(), p.copy()
        up[k] += h
        dn[k] -= h
        num = (model.cycle(up, yy, weight, False)[0] - model.cycle(dn, yy, weight, False)[0]) / (2 * h)
        err = np.abs(num - J[:, k]).max() / max(np.abs(num).max(), 1e-30)
        print("parameter %2d  relative difference %.2e" % (k + 1, err))
        if not 10 <= k <= 12:
            worst = max(worst, err)
    return worst


def main():
    xx, yy, ss = read_pattern()
    model = Model(xx)
    weight = 1.0 / ss ** 2
    p0 = start_values()
    # The scale that puts the model on the counts, so that the cycle starts
    # near the example's minimum as the engine's does.
    back = model.back_columns @ p0[1:4]
    bragg = model.cycle(p0, yy, weight, False)[0] - back
    p0[4] = float(np.dot(bragg, yy - back) / np.dot(bragg, bragg))
    if peer_serve.serving():
        def repetition(_words):
            one_cycle(model, p0, yy, weight)

        peer_serve.serve(repetition)
        return
    if "--check" in sys.argv[1:]:
        print("largest relative difference %.2e" % check(model, p0, yy, weight))
    times = []
    for _ in range(7):
        t = time.process_time()
        one_cycle(model, p0, yy, weight)
        times.append(time.process_time() - t)
    print(f"{statistics.median(times):.6e}")


if __name__ == "__main__":
    main()
