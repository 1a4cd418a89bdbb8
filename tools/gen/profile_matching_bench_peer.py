#!/usr/bin/python3
"""The numpy peer of the profile-matching benchmark
(BM_Profile_Matching_Cycle_Large_Pattern in bench/profile_matching_bench.cpp):
one profile-matching cycle (a phase without atoms, its intensities free)
on the large synchrotron pattern that the benchmark generates, as lean as
numpy makes it.

The model is the benchmark's: the reflections of P 21 21 21 with
a = 16.0, b = 18.5, c = 20.2 A at 0.8 A over 2 to 50 degrees, one
Thompson-Cox-Hastings pseudo-Voigt of U, V, W, X, Y per reflection cut at
Wdt 10 widths, the zero, the three-term polynomial background about
Bkpos 25.  The 12 refined parameters are the benchmark control file's:
Zero, three background coefficients, U, V, W, X, Y and the cell edges.

One cycle, as the engine's: the profile of every (point, reflection) pair
of the windows with its analytic derivatives, the model and its
derivatives by every refined parameter at every point, the normal
equations and their solution; then the intensities of the cycle, each
reflection's share of the observed profile (the calculated profile's share
at each point), with the Bragg R factor.  Nothing loops in Python over
reflections or points: the pairs are arrays, and the sums over the
reflections of a point (or the points of a reflection) are products of
sparse matrices.

Arguments: the pattern file the benchmark wrote (x, counts, sigma after
its header lines).  Run by hand, prints the median processor time of a few
cycles, in seconds; with --serve (bench/peer_process.h) each request runs
one cycle.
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
except ImportError:
    sys.exit(1)

DEG = 180.0 / math.pi
LAMBDA = 0.8
CELL = (16.0, 18.5, 20.2)
WDT = 10.0
BKPOS = 25.0
# The starting values of the benchmark's control file.
ZERO = 0.0
BACKGROUND = (300.0, 0.0, 0.0)
WIDTHS = (0.0022, -0.0005, 0.00022, 0.0032, 0.0038)


def read_pattern(path):
    rows = []
    with open(path) as f:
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


def reflections(tth_max):
    """The indices of P 21 21 21 (h, k, l >= 0; h00, 0k0, 00l odd absent)
    to d = lambda / (2 sin(tth_max / 2))."""
    dmin = LAMBDA / (2.0 * math.sin(math.radians(tth_max) / 2.0))
    a, b, c = CELL
    h, k, l = np.meshgrid(np.arange(int(a / dmin) + 1), np.arange(int(b / dmin) + 1),
                          np.arange(int(c / dmin) + 1), indexing="ij")
    hkl = np.stack([h.ravel(), k.ravel(), l.ravel()], axis=1)
    keep = hkl.any(axis=1)
    keep &= ((hkl[:, 0] / a) ** 2 + (hkl[:, 1] / b) ** 2 + (hkl[:, 2] / c) ** 2) <= 1.0 / dmin ** 2
    nz = (hkl != 0).sum(axis=1)
    axial = nz == 1
    keep &= ~(axial & (hkl.sum(axis=1) % 2 == 1))
    return hkl[keep].astype(float)


class Model:
    def __init__(self, xx, yy, ss):
        self.xx, self.yy = xx, yy
        self.weight = 1.0 / np.maximum(ss, 1.0) ** 2
        self.dx = np.append(np.diff(xx), xx[-1] - xx[-2])
        # The reflections of the pattern's range, as the engine lists them.
        self.hkl = reflections(xx[-1])
        self.hkl2 = self.hkl ** 2
        uu = xx / BKPOS - 1.0
        self.back_columns = np.stack([np.ones_like(xx), uu, uu * uu], axis=1)
        self.p = np.array([ZERO, *BACKGROUND, *WIDTHS, *CELL])
        self.intensity = np.full(len(self.hkl), 1000.0)

    def peaks(self, p):
        s2 = ((self.hkl / p[9:12]) ** 2).sum(axis=1) / 4.0
        u, v, w, xw, yw = p[4:9]
        st = LAMBDA * np.sqrt(s2)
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
        eta = np.clip(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1.0e-6, 1.0)
        deta_q = 1.36603 - 2 * 0.47719 * q + 3 * 0.11116 * q * q
        dhg = np.stack([t * t, t, np.ones_like(t), 0 * t, 0 * t], axis=1) / (2 * hg[:, None])
        dhl = np.stack([0 * t, 0 * t, 0 * t, t, 1 / co], axis=1)
        dH = dH_hg[:, None] * dhg + dH_hl[:, None] * dhl
        dq = (dhl - q[:, None] * dH) / H[:, None]
        deta = deta_q[:, None] * dq
        pos = 2.0 * DEG * th + p[0]
        ds2 = -self.hkl2 / (2.0 * p[9:12] ** 3)
        dpos = (2.0 * DEG * LAMBDA / (2.0 * np.sqrt(s2) * co))[:, None] * ds2
        return ok, pos, H, eta, dpos, dH, deta

    def cycle(self):
        """The profiles with their derivatives, the normal equations and
        the shifts, then the intensities' shares and the Bragg R factor."""
        xx, p = self.xx, self.p
        ok, pos, H, eta, dpos, dH, deta = self.peaks(p)
        lo = np.searchsorted(xx, pos - WDT * H)
        hi = np.searchsorted(xx, pos + WDT * H)
        n = np.where(ok, np.maximum(hi - lo, 0), 0)
        nref = len(pos)
        refl = np.repeat(np.arange(nref), n)
        start = np.repeat(np.cumsum(n) - n, n)
        point = np.repeat(lo, n) + (np.arange(n.sum()) - start)
        hr, er = H[refl], eta[refl]
        delta = xx[point] - pos[refl]
        xr = (delta / hr) ** 2
        g = 0.93943727 * np.exp(-2.7725887 * xr) / hr
        den = 1.0 + 4.0 * xr
        lo_ = 0.63661975 / (hr * den)
        prof = (1.0 - er) * g + er * lo_
        dxr = (1.0 - er) * (-2.7725887 * g) + er * (-4.0 * lo_ / den)
        vd = -dxr * 2.0 * delta / (hr * hr)
        vh = ((1.0 - er) * g * (2.0 * 2.7725887 * xr - 1.0) + er * lo_ * (8.0 * xr / den - 1.0)) / hr
        ve = lo_ - g
        indptr = np.concatenate([[0], np.cumsum(n)])
        shape = (len(xx), nref)

        def matrix(values):
            return sparse.csc_matrix((values, point, indptr), shape=shape)

        inten = self.intensity
        P = matrix(prof)
        bragg = P @ inten
        ycalc = bragg + self.back_columns @ p[1:4]
        J = np.empty((len(xx), 12))
        J[:, 1:4] = self.back_columns
        PD = matrix(vd)
        J[:, 0] = PD @ inten
        J[:, 9:12] = PD @ (inten[:, None] * dpos)
        J[:, 4:9] = matrix(vh) @ (inten[:, None] * dH) + matrix(ve) @ (inten[:, None] * deta)
        sw = np.sqrt(self.weight)
        Jw = J * sw[:, None]
        shifts = np.linalg.solve(Jw.T @ Jw, Jw.T @ (sw * (self.yy - ycalc)))
        # Each reflection's share of the observed profile, as the calculated
        # profile shares each point.
        ratio = np.where(np.abs(bragg) > 1.0e-6 * self.yy.max(),
                         (self.yy - self.back_columns @ p[1:4]) / np.where(bragg != 0.0, bragg, 1.0), 1.0)
        share_c = P.T @ self.dx
        share_o = P.T @ (self.dx * ratio)
        ic = inten * share_c
        io = np.maximum(inten * share_o, 1.0e-8)
        r_bragg = 100.0 * np.abs(io - ic).sum() / max(1.0, io.sum())
        return shifts, io, r_bragg


def main():
    args = peer_serve.arguments()
    if not args:
        sys.exit("usage: profile_matching_bench_peer.py [--serve] PATTERN_FILE")
    model = Model(*read_pattern(args[0]))
    if peer_serve.serving():
        def repetition(_words):
            model.cycle()

        peer_serve.serve(repetition)
        return
    times = []
    for _ in range(5):
        t = time.process_time()
        _, _, r_bragg = model.cycle()
        times.append(time.process_time() - t)
    print(f"{statistics.median(times):.6e}  ({len(model.hkl)} reflections, R_Bragg {r_bragg:.2f} %)")


if __name__ == "__main__":
    main()
