#!/usr/bin/python3
"""Times a numpy version of the two-dimensional detector's sum and
conversion (the image of every cell on a common 2theta grid with the
interpolation between frames, the normalisation, the image file and the
vertically integrated pattern, cos 2theta' = cos 2theta cos(elevation)) on
the 100 numors that bench/praxet_bench.cpp builds, and writes the best of
fifteen runs into bench/praxet_peer_timing.h, which the benchmark divides by.

The loops over numors and frames are Python; everything inside them is
vectorised over the 128 detectors and 128 cells (fancy-index sums where the
detectors of a frame fall on distinct grid points, bincount for the band).
Usage: env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 tools/gen/praxet_bench_peer.py
"""
import math
import os
import pathlib
import platform
import tempfile
import time

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "bench" / "praxet_peer_timing.h"
f32 = np.float32
N_NUMORS, N_FRAMES = 100, 2


def numors():
    """Numor m: frames f with the bank at 160 + 0.01 m + 0.3 f, the monitor
    1000 + 10 f + 7 m and the count of raw cell k
    ((37 k + 11 f + 5 m) mod 97) + (k // 128) mod 7."""
    out = []
    k = np.arange(16384)
    for m in range(N_NUMORS):
        angles = np.array([f32(160.0 + 0.01 * m) + f32(0.3) * f32(f) for f in range(N_FRAMES)], f32)
        monitors = np.array([1000 + 10 * f + 7 * m for f in range(N_FRAMES)], f32)
        counts = np.stack([(((37 * k + 11 * f + 5 * m) % 97) + (k // 128) % 7).astype(f32)
                           for f in range(N_FRAMES)])
        out.append((angles, monitors, counts))
    return out


def integrate(data, image_file):
    M = data[0][1][0]
    maxf = max(len(a) for a, _, _ in data)
    npts = 128 * maxf
    steps = f32(1.25) * np.arange(127, -1, -1, dtype=f32)
    B = [a[:, None] - steps[None, :] for a, _, _ in data]  # [frame, detector]
    xmax = max(float(b.max()) for b in B)
    istep = int(math.floor(1000.0 * xmax / (npts - 1) + 0.5))
    step = f32(istep * 0.001)
    X = (50 + np.arange(npts) * istep).astype(f32) * f32(0.001)
    C = np.zeros((npts, 128), f32)
    N = np.zeros(npts, np.int64)
    for (angles, monitors, counts), b in zip(data, B):
        A = (counts * (M / monitors)[:, None]).reshape(len(angles), 128, 128)
        A[:, 1::2, :] = A[:, 1::2, ::-1]  # the odd detectors read out backwards
        for f in range(len(angles)):
            g = max(f - 1, 0)
            i = np.clip(np.searchsorted(X, b[f], side="left") - 1, 0, npts - 1)
            i[b[f] <= X[0]] = 0
            i[b[f] >= X[-1]] = npts - 1
            d = b[f] - b[g]
            w = np.where(np.abs(d) > 0.1, (X[i] - b[g]) / np.where(d == 0, 1, d), 0).astype(f32)
            v = np.where((np.abs(d) > 0.1)[:, None], A[g] + w[:, None] * (A[f] - A[g]), A[f])
            if len(np.unique(i)) == len(i):  # one detector a grid point
                C[i] += v
                N[i] += 128
            else:
                np.add.at(C, i, v)
                np.add.at(N, i, 128)
    wgt = (16384 / np.maximum(N, 1)).astype(f32)
    C *= wgt[:, None]
    D = C * wgt[:, None]
    np.concatenate([np.array([128, npts], np.int32), np.rint(C).astype(np.int32).ravel()]).tofile(image_file)
    z = np.arange(128, dtype=f32) * f32(2.3622048) - f32(150.0)
    elevation = np.cos(np.arctan2(z, f32(1500.0))).astype(f32)
    k = np.cos(np.radians(X[:-1])).astype(f32)
    u = np.degrees(np.arccos(np.clip(elevation[None, :] * k[:, None], -1, 1))).astype(f32)
    j = np.floor((u - f32(0.05)) / step + 0.5).astype(np.int64)
    ok = (j >= 0) & (j <= npts - 2)
    y = np.bincount(j[ok], weights=C[:-1][ok], minlength=npts - 1)
    var = np.bincount(j[ok], weights=D[:-1][ok], minlength=npts - 1)
    cnt = np.bincount(j[ok], minlength=npts - 1)
    r = np.maximum(cnt, 1)
    return y / r, var / r ** 2, cnt


def main():
    data = numors()
    best = float("inf")
    with tempfile.TemporaryDirectory() as d:
        image = os.path.join(d, "image.bin")
        for _ in range(15):
            t0 = time.perf_counter()
            integrate(data, image)
            best = min(best, time.perf_counter() - t0)
    OUT.write_text(
        "#pragma once\n"
        "// The numpy version of the two-dimensional detector's sum and conversion\n"
        "// (tools/gen/praxet_bench_peer.py, numpy " + np.__version__ + ", " + platform.machine() +
        "; best of fifteen\n// runs) on the 100 numors of bench/praxet_bench.cpp: seconds per conversion.\n"
        f"inline constexpr double peer_detector_image_100_numors_seconds = {best:.6e};\n")
    print(f"numpy: {best:.4f} s")


if __name__ == "__main__":
    main()
