#!/usr/bin/python3
"""The scipy peer of the PbSO4 refinement-cycle benchmark
(BM_PbSO4_Refinement_Cycle in bench/console_bench.cpp), run by scripts/bench
in the same run: the model of the PbSO4 example (examples/pbso4/) in numpy,
refined by scipy.optimize.least_squares on the example's pattern.

The model is the one tools/gen/example_patterns.py simulates the pattern
with: |F|^2 summed over the atoms and the operators of P n m a with the
engine's X-ray coefficients and anomalous terms (read from the engine's
tables), multiplicity, Lorentz-polarisation (Cthm 0.8), K-alpha1/K-alpha2
(ratio 0.5), Thompson-Cox-Hastings pseudo-Voigt of U, V, W, X, Y cut at
Wdt 10 widths, the polynomial background.  The 29 refined parameters are the
example's: Zero, three background coefficients, the scale, U, V, W, X, Y,
the cell edges, x, z, B of Pb, S, O1, O2 and x, y, z, B of O3.  The model is
evaluated with numpy over every (point, reflection) pair of the windows at
once; the Jacobian by forward differences (jac="2-point").

One cycle is one call of least_squares with max_nfev=1: the residuals, the
Jacobian and one step.  Prints the median processor time of a few cycles,
in seconds.
"""
import math
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    from scipy.optimize import least_squares
    from cctbx import sgtbx
    import example_patterns as ep
except ImportError:
    sys.exit(1)

ROOT = ep.ROOT
EX = ep.PBSO4


def read_pattern():
    xs, ys, ss = [], [], []
    with open(os.path.join(ROOT, "examples", "pbso4", "pbso4.dat")) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3:
                continue
            try:
                x, y, s = (float(v) for v in parts)
            except ValueError:
                continue
            xs.append(x)
            ys.append(y)
            ss.append(s)
    return np.array(xs), np.array(ys), np.array(ss)


class Model:
    def __init__(self, xx):
        self.xx = xx
        group = sgtbx.space_group_info("P n m a").group()
        self.rot = np.array([np.array(op.r().as_double()).reshape(3, 3) for op in group.all_ops()])
        self.tr = np.array([np.array(op.t().as_double()) for op in group.all_ops()])
        table = ep.engine_xray_table()
        self.species = []
        for _label, typ, *_ in EX["atoms"]:
            _z, a, b, c = table[typ.lower()]
            fp, fpp = ep.engine_anomalous(typ, 3)
            self.species.append((np.array(a), np.array(b), c, fp, fpp))
        # The reflections of the unique octant (P n m a has Laue class mmm),
        # with their multiplicities, to the largest angle of the pattern.
        a0, b0, c0 = EX["cell"][:3]
        dmin = EX["lambda"][1] / (2.0 * math.sin(math.radians(min(EX["range"][2] + 5.0, 179.0) / 2.0)))
        hkl, mult = [], []
        for h in range(0, int(a0 / dmin) + 1):
            for k in range(0, int(b0 / dmin) + 1):
                for l in range(0, int(c0 / dmin) + 1):
                    if (h, k, l) == (0, 0, 0):
                        continue
                    if (h / a0) ** 2 + (k / b0) ** 2 + (l / c0) ** 2 > 1.0 / dmin ** 2:
                        continue
                    hkl.append((h, k, l))
                    mult.append(2 ** ((h != 0) + (k != 0) + (l != 0)))
        self.hkl = np.array(hkl, dtype=float)
        self.mult = np.array(mult, dtype=float)

    def calc(self, p):
        zero, b0, b1, b2, scale, u, v, w, xw, yw, a, b, c = p[:13]
        atoms = p[13:]
        xyzb = []
        k = 0
        for label, _typ, x, y, z, _b in EX["atoms"]:
            if label == "O3":
                xyzb.append((atoms[k], atoms[k + 1], atoms[k + 2], atoms[k + 3]))
                k += 4
            else:
                xyzb.append((atoms[k], y, atoms[k + 1], atoms[k + 2]))
                k += 3
        s2 = ((self.hkl[:, 0] / a) ** 2 + (self.hkl[:, 1] / b) ** 2 + (self.hkl[:, 2] / c) ** 2) / 4.0
        fa = np.zeros(len(s2), dtype=complex)
        fb = np.zeros(len(s2), dtype=complex)
        for (fa0, fb0, fc, fp, fpp), (x, y, z, bi) in zip(self.species, xyzb):
            f0 = (fa0[None, :] * np.exp(-fb0[None, :] * s2[:, None])).sum(axis=1) + fc
            # Sites on the mirror (y = 1/4) have four images among the eight
            # operators: occupancy 0.5 counts each once, as the engine does.
            occupancy = 0.5 if abs(y - 0.25) < 1.0e-6 else 1.0
            ff = occupancy * (f0 + fp + 1j * fpp) * np.exp(-bi * s2)
            sites = self.rot @ np.array([x, y, z]) + self.tr  # operators x 3
            phase = 2.0 * math.pi * (self.hkl @ sites.T)  # reflections x operators
            e = np.exp(1j * phase).sum(axis=1)
            fa += ff * e
            fb += ff * np.conj(e)
        f2 = 0.5 * (np.abs(fa) ** 2 + np.abs(fb) ** 2)
        d = 1.0 / np.sqrt(4.0 * s2)
        xx = self.xx
        l1, l2, ratio = EX["lambda"]
        idx_all, val_all = [], []
        for lam, weight in ((l1, 1.0), (l2, ratio)):
            st = lam / (2.0 * d)
            ok = st < 1.0
            th = np.arcsin(np.where(ok, st, 0.0))
            t, co = np.tan(th), np.cos(th)
            hg = np.sqrt(np.maximum(u * t * t + v * t + w, 1.0e-20))
            hl = np.maximum(xw * t + yw / co, 1.0e-10)
            hsum = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 +
                    4.47163 * hg ** 2 * hl ** 3 + 0.07842 * hg * hl ** 4 + hl ** 5)
            h = hsum ** 0.2
            q = hl / h
            eta = np.maximum(1.36603 * q - 0.47719 * q ** 2 + 0.11116 * q ** 3, 1.0e-6)
            lp = (1.0 + EX["cthm"] * np.cos(2.0 * th) ** 2) / (2.0 * st * st * co)
            inten = scale * self.mult * lp * f2 * weight
            pos = np.degrees(2.0 * th) + zero
            lo = np.searchsorted(xx, pos - EX["wdt"] * h)
            hi = np.searchsorted(xx, pos + EX["wdt"] * h)
            n = np.where(ok, np.maximum(hi - lo, 0), 0)
            refl = np.repeat(np.arange(len(n)), n)
            start = np.repeat(np.cumsum(n) - n, n)
            point = np.repeat(lo, n) + (np.arange(n.sum()) - start)
            delta = xx[point] - pos[refl]
            hr = h[refl]
            xr = (delta / hr) ** 2
            er = eta[refl]
            prof = ((1.0 - er) * 0.93943727 * np.exp(-2.7725887 * xr) + er * 0.63661975 / (1.0 + 4.0 * xr)) / hr
            prof[xr > EX["wdt"] ** 2] = 0.0
            idx_all.append(point)
            val_all.append(inten[refl] * prof)
        bragg = np.bincount(np.concatenate(idx_all), weights=np.concatenate(val_all), minlength=len(xx))
        uu = xx / EX["bkpos"] - 1.0
        return bragg + b0 + b1 * uu + b2 * uu * uu


def start_values():
    u, v, w, xw, yw = EX["widths"]
    p = [EX["zero"], *EX["background"][:3], 1.0, u, v, w, xw, yw, *EX["cell"][:3]]
    for label, _typ, x, y, z, b in EX["atoms"]:
        p += [x, y, z, b] if label == "O3" else [x, z, b]
    return np.array(p)


def main():
    xx, yy, ss = read_pattern()
    model = Model(xx)
    p0 = start_values()
    # The scale that puts the model on the counts, so that the cycle starts
    # near the example's minimum as the engine's does.
    back = p0[1] + p0[2] * (xx / EX["bkpos"] - 1.0) + p0[3] * (xx / EX["bkpos"] - 1.0) ** 2
    bragg = model.calc(p0) - back
    p0[4] = float(np.dot(bragg, yy - back) / np.dot(bragg, bragg))

    def residuals(p):
        return (yy - model.calc(p)) / ss

    times = []
    for _ in range(5):
        t = time.process_time()
        least_squares(residuals, p0, jac="2-point", max_nfev=1)
        times.append(time.process_time() - t)
    print(f"{statistics.median(times):.6e}")


if __name__ == "__main__":
    main()
