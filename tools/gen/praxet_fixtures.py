#!/usr/bin/python3
"""Fixtures of the instrument-data retrieval program.

- nx02/: numors of the Nx02 powder instrument (block layout three: counts as
  reals) with chosen numbers, temperatures and wavelengths, written with
  the block writers of numor_fixtures.py.
- plain/000201 and z/000201.Z: one numor and its Unix compress (LZW) copy,
  made with the ncompress program ("compress -c").
- detector/*.tsv: the two-dimensional detector's image and vertically
  integrated pattern computed by an independent numpy version (grid,
  interpolation between frames, normalisation, cos 2theta' = cos 2theta
  cos(elevation), band averages) for numors whose counts follow the formula
  below, which the C++ test builds the same way.
- grid/expected.tsv: the reciprocal-space grid of numors whose pixels map to
  h k l by a linear formula (float32 arithmetic as the program's).

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/praxet_fixtures.py
"""
import math
import os
import pathlib
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from numor_fixtures import Reals, block_A, block_F, block_I, block_R, block_S, header_text  # noqa

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tools" / "praxet" / "testdata"
f32 = np.float32


# ------------------------------------------------------------- Nx02 numors
def nx02_numor(numor, t_set, t_sample, wave=1.5943, cells=40):
    h = header_text("Nx02", "EXP02", "01-Apr-14 10:00:00")
    i1 = [0] * 10
    i1[7] = 5
    f1 = Reals()
    f1.add(8000.0 + numor)  # monitor
    f1.add(120.5)  # time
    f1.add(None, raw="12500000")  # scan start without a point: 0.125
    for k in range(4, 15):
        f1.add(float(k))
    for v in (t_set, t_sample - 0.1, t_sample, wave):
        f1.add(v)
    f2 = Reals()
    for c in range(cells):
        f2.add(float((c * 37 + numor * 11) % 900 + 100))
    lines = (block_R(numor) + block_A([h]) + block_A([f"Nx02 numor {numor}"]) + block_S() +
             block_F(f1) + block_F(f2) + block_I(i1))
    return "\n".join(lines) + "\n"


def nx02_numors():
    d = OUT / "nx02"
    d.mkdir(parents=True, exist_ok=True)
    sample = [10.0, 10.5, 13.0, 14.5, 20.0, 20.2, 30.0, 30.5]
    setpoint = [299.6, 300.4, 300.2, 310.0, 320.0, 330.0, 340.0, 350.0]
    for k in range(8):
        (d / f"{101 + k:06d}").write_text(nx02_numor(101 + k, setpoint[k], sample[k]))
    # A numor of another wavelength: it cannot be added to the others.
    (d / "000109").write_text(nx02_numor(109, 360.0, 40.0, wave=2.5))


def compressed():
    plain = OUT / "plain"
    z = OUT / "z"
    plain.mkdir(parents=True, exist_ok=True)
    z.mkdir(parents=True, exist_ok=True)
    (plain / "000201").write_text(nx02_numor(201, 300.0, 12.0))
    with open(z / "000201.Z", "wb") as out:
        subprocess.run(["compress", "-c", str(plain / "000201")], stdout=out, check=True)


# ------------------------------------------------ two-dimensional detector
# The numors of the detector tests (the C++ test builds the same records):
# numor m has frames f = 0..nf-1 with the bank angle base + 0.3 f, the
# monitor 1000 + 10 f + 7 m, and the count of raw cell k
# ((37 k + 11 f + 5 m) mod 97) + (k // 128) mod 7.
NUMORS = [(140.0, 3), (140.1, 2)]


def counts(m, f):
    k = np.arange(16384)
    return (((37 * k + 11 * f + 5 * m) % 97) + (k // 128) % 7).astype(np.float32)


def calibration():
    """Offsets, efficiencies and active cells of the calibrated case."""
    t = np.arange(128)
    offsets = (-1.25 * (127 - t) + 0.01 * ((7 * t) % 5)).astype(np.float32)
    c = np.arange(128)[:, None]
    eff = (0.8 + 0.4 * ((3 * c + 5 * t[None, :]) % 11) / 10.0).astype(np.float32)
    active = ((c + t[None, :]) % 23) != 0
    return offsets, eff, active


def detector_case(name, calibrated, percentage, excluded, monitor_norm):
    offsets, eff, active = calibration() if calibrated else (None, np.ones((128, 128), f32),
                                                             np.ones((128, 128), bool))
    M = f32(monitor_norm) if monitor_norm else f32(1000.0)
    maxf = max(nf for _, nf in NUMORS)
    npts = 128 * maxf
    B = []
    for base, nf in NUMORS:
        frames = []
        for f in range(nf):
            angle = f32(f32(base) + f32(0.3) * f32(f))
            if calibrated:
                b = (angle + offsets).astype(f32)
            else:
                b = (angle - f32(1.25) * np.arange(127, -1, -1, dtype=np.float64)).astype(f32)
            frames.append(b)
        B.append(frames)
    xmax = max(float(b.max()) for frames in B for b in frames)
    istep = int(math.floor(1000.0 * xmax / (npts - 1) + 0.5))
    step = istep * 0.001
    X = (50 + np.arange(npts) * istep).astype(f32) * f32(0.001)
    C = np.zeros((npts, 128))
    N = np.zeros(npts, dtype=np.int64)
    for m, (base, nf) in enumerate(NUMORS):
        A = []
        for f in range(nf):
            q = float(M) / (1000.0 + 10 * f + 7 * m)
            raw = counts(m, f).reshape(128, 128)  # [detector, raw cell]
            img = np.empty((128, 128))  # [cell, detector]
            for t in range(128):
                cells = raw[t] if t % 2 == 0 else raw[t][::-1]
                img[:, t] = cells * q / eff[:, t]
            A.append(img)
        for t in range(128):
            if t + 1 in excluded:
                continue
            on = active[:, t]
            for f in range(nf):
                b = float(B[m][f][t])
                i = int(np.searchsorted(X, b, side="left")) - 1
                i = min(max(i, 0), npts - 1)
                if b <= X[0]:
                    i = 0
                elif b >= X[-1]:
                    i = npts - 1
                g = max(f - 1, 0)
                bg = float(B[m][g][t])
                d = b - bg
                if abs(d) > 0.1:
                    v = A[g][:, t] + (float(X[i]) - bg) / d * (A[f][:, t] - A[g][:, t])
                else:
                    v = A[f][:, t]
                C[i, on] += v[on]
                N[i] += int(on.sum())
    a = int(active.sum())
    w = a / np.maximum(N, 1)
    C = C * w[:, None]
    D = C * w[:, None]
    ncell = min(max(int(math.floor(percentage * 0.64 + 0.5)), 1), 64)
    band = np.arange(65 - ncell - 1, 64 + ncell)
    z = np.arange(128) * 2.3622048 - 150.0
    elevation = np.cos(np.arctan2(z, 1500.0))
    y = np.zeros(npts - 1)
    var = np.zeros(npts - 1)
    cnt = np.zeros(npts - 1, dtype=np.int64)
    ambiguous = np.zeros(npts - 1, dtype=bool)
    for i in range(npts - 1):
        k = math.cos(math.radians(float(X[i])))
        u = np.degrees(np.arccos(np.clip(elevation[band] * k, -1, 1)))
        r = (u - 0.05) / step
        j = np.floor(r + 0.5).astype(int)
        # A value this close to half a step may round either way in single
        # precision: both points it may reach are marked.
        near = np.abs((r - np.floor(r)) - 0.5) < 5e-4
        for jj, cc, nn, rr in zip(j, band, near, r):
            if 0 <= jj <= npts - 2:
                y[jj] += C[i, cc]
                var[jj] += D[i, cc]
                cnt[jj] += 1
            if nn:
                lo = int(math.floor(rr))
                ambiguous[max(lo, 0):min(lo + 2, npts - 1)] = True
    y /= np.maximum(cnt, 1)
    var /= np.maximum(cnt, 1) ** 2
    lines = [f"grid\t{xmax:.9g}\t{step:.9g}\t{npts}", f"band\t{65 - ncell}\t{64 + ncell}"]
    for j in range(npts - 1):
        lines.append(f"point\t{X[j]:.9g}\t{y[j]:.9g}\t{var[j]:.9g}\t{cnt[j]}\t{int(ambiguous[j])}")
    for i in range(npts):
        lines.append(f"column\t{C[i].sum():.9g}")
    (OUT / "detector" / f"{name}.tsv").write_text("\n".join(lines) + "\n")


# ------------------------------------------------------ reciprocal grid
# Two numors of three frames of 32 x 32 pixels; pixel (pv, ph) of frame f
# (from 1) of numor m has h = 0.031 ph + 0.007 pv + 0.05 f + 0.013 m,
# k = 0.004 ph + 0.029 pv - 0.02 f, l = 0.011 ph - 0.006 pv + 0.09 f + 0.2 m
# (computed in double, then single precision), and the count
# ((7 ph + 3 pv + 5 f + 2 m) mod 23) + 0.9.
GRID_LO = (0.2, 0.1, 0.2)
GRID_HI = (1.1, 0.9, 0.7)
GRID_ND = (10, 10, 10)


def grid():
    lo = [f32(v) for v in GRID_LO]
    hi = [f32(v) for v in GRID_HI]
    s = [f32((hi[i] - lo[i]) / f32(GRID_ND[i])) for i in range(3)]
    n1, n2, n3 = GRID_ND
    G = np.zeros((n3, n2, n1), dtype=np.float64)
    W = np.zeros((n3, n2, n1), dtype=np.float64)
    for m in range(2):
        for f in range(1, 4):
            for ph in range(32):
                for pv in range(32):
                    h = (f32(0.031 * ph + 0.007 * pv + 0.05 * f + 0.013 * m),
                         f32(0.004 * ph + 0.029 * pv - 0.02 * f),
                         f32(0.011 * ph - 0.006 * pv + 0.09 * f + 0.2 * m))
                    count = math.trunc(float(f32(((7 * ph + 3 * pv + 5 * f + 2 * m) % 23) + 0.9)))
                    idx = []
                    for i in range(3):
                        u = math.floor(f32(f32(h[i] - lo[i]) / s[i]))
                        idx.append(u)
                    if all(0 <= idx[i] < GRID_ND[i] for i in range(3)):
                        W[idx[2], idx[1], idx[0]] += 1
                        G[idx[2], idx[1], idx[0]] += count
    G = np.where(W != 0, G / np.where(W != 0, W, 1), 0.0)
    copy = G.copy()
    for i3 in range(1, n3 - 1):
        for i2 in range(1, n2 - 1):
            for i1 in range(1, n1 - 1):
                if copy[i3, i2, i1] < 0.001:
                    G[i3, i2, i1] = (copy[i3, i2, i1 - 1] + copy[i3, i2, i1 + 1] +
                                     copy[i3, i2 - 1, i1] + copy[i3, i2 + 1, i1] +
                                     copy[i3 - 1, i2, i1] + copy[i3 + 1, i2, i1]) / 6.0
    (OUT / "grid").mkdir(parents=True, exist_ok=True)
    vals = G.ravel()  # l slowest, h fastest: the file's order
    (OUT / "grid" / "expected.tsv").write_text("\n".join(f"{v:.9g}" for v in vals) + "\n")


def main():
    if shutil.which("compress") is None:
        sys.exit("the compress program (Debian ncompress) is needed")
    nx02_numors()
    compressed()
    (OUT / "detector").mkdir(parents=True, exist_ok=True)
    detector_case("plain", False, 100.0, set(), None)
    detector_case("calibrated", True, 31.25, {5, 64}, 2000.0)
    grid()


if __name__ == "__main__":
    main()
