#!/usr/bin/env python3
"""Times the independent peers of the fitting and contour benchmarks and
writes the figures into bench/peer_timings.h, which bench/fitting_bench.cpp
and bench/contour_bench.cpp divide by.

- scipy.optimize.leastsq (MINPACK lmder, mode 1, factor 100, gtol 0) on five
  pseudo-Voigt peaks, 20 parameters, 4000 points, analytic Jacobian: the time
  of the whole fit divided by the number of Jacobians it formed.
- skimage.measure.marching_cubes on the map of 128^3 wrap-padded to the
  coordinates -2..n+1 (132^3), a Gaussian sphere and a gyroid.

The problems are the ones the C++ benchmarks build (same formulas and the
same deterministic noise).  Best of several runs.  OPENBLAS_CORETYPE and
OPENBLAS_L2_SIZE are cleared for the measurement, as the environment notes
recommend for numpy timings.
Usage: env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 tools/gen/bench_peers.py
"""
import math
import os
import pathlib
import platform
import time

import numpy as np
import scipy
import skimage
from scipy.optimize import leastsq
from skimage import measure

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "bench" / "peer_timings.h"

LN2 = math.log(2.0)


def pv_problem():
    n = 4000
    x = 10.0 + 0.005 * np.arange(n)
    true = []
    for k in range(5):
        true += [100.0 - 10.0 * k, 11.0 + 4.0 * k, 0.3 + 0.05 * k, 0.3 + 0.1 * k]
    start = []
    for k in range(5):
        start += [90.0 - 10.0 * k, 11.08 + 4.0 * k, 0.6, 0.5]
    y = model(np.array(true), x) + 0.5 * np.sin(37.0 * np.arange(n))
    return x, y.astype(np.float32).astype(float), np.array(start)


def model(p, x):
    s = np.zeros_like(x)
    for k in range(5):
        a, c, w, eta = p[4 * k:4 * k + 4]
        z = (x - c) ** 2 / w ** 2
        s += a * (eta / (1 + 4 * z) + (1 - eta) * np.exp(-4 * LN2 * z))
    return s


def jac(p, x, y):
    cols = []
    for k in range(5):
        a, c, w, eta = p[4 * k:4 * k + 4]
        u = x - c
        z = u * u / (w * w)
        lor = 1 / (1 + 4 * z)
        gau = np.exp(-4 * LN2 * z)
        shape = eta * lor + (1 - eta) * gau
        dshape_dz = eta * (-4 * lor * lor) + (1 - eta) * (-4 * LN2) * gau
        cols += [shape, a * dshape_dz * (-2 * u / (w * w)), a * dshape_dz * (-2 * z / w), a * (lor - gau)]
    return np.column_stack(cols)


def time_leastsq():
    x, y, start = pv_problem()
    best, njev = 1e9, 0
    for _ in range(7):
        t0 = time.perf_counter()
        _, _, info, _, ier = leastsq(lambda p: model(p, x) - y, start, Dfun=lambda p: jac(p, x, y),
                                     full_output=True, gtol=0.0, factor=100, ftol=1.49012e-8,
                                     xtol=1.49012e-8)
        t = time.perf_counter() - t0
        if t < best:
            best, njev = t, info["njev"]
    return best / njev, njev


def field(name, n):
    g = np.arange(n) / n
    X, Y, Z = np.meshgrid(g, g, g, indexing="ij")
    if name == "sphere":
        r2 = (X - 0.5) ** 2 + (Y - 0.47) ** 2 + (Z - 0.52) ** 2
        return np.exp(-r2 / (2 * 0.15 ** 2)).astype(np.float32), 0.5017
    t = 2 * math.pi
    return (np.sin(t * X) * np.cos(t * Y) + np.sin(t * Y) * np.cos(t * Z)
            + np.sin(t * Z) * np.cos(t * X)).astype(np.float32), 0.2113


def time_marching_cubes(name):
    n = 128
    f, level = field(name, n)
    idx = np.arange(-2, n + 2) % n
    padded = np.ascontiguousarray(f[np.ix_(idx, idx, idx)])
    best = 1e9
    for _ in range(5):
        t0 = time.perf_counter()
        measure.marching_cubes(padded, level)
        best = min(best, time.perf_counter() - t0)
    return best


def main():
    per_jac, njev = time_leastsq()
    sphere = time_marching_cubes("sphere")
    gyroid = time_marching_cubes("gyroid")
    text = f"""#pragma once
// Peer timings for the benchmarks, measured by tools/gen/bench_peers.py
// (numpy {np.__version__}, scipy {scipy.__version__}, skimage {skimage.__version__},
// {platform.processor() or platform.machine()}, {os.cpu_count()} cores; best of several runs).
// The benchmarks print their own time divided by these figures.

// scipy.optimize.leastsq, five pseudo-Voigt peaks, 20 parameters, 4000
// points, analytic Jacobian: seconds per Jacobian ({njev} Jacobians).
inline constexpr double peer_leastsq_seconds_per_jacobian = {per_jac:.6e};
// skimage.measure.marching_cubes on the wrap-padded 128^3 map: seconds.
inline constexpr double peer_marching_cubes_sphere_seconds = {sphere:.6e};
inline constexpr double peer_marching_cubes_gyroid_seconds = {gyroid:.6e};
"""
    OUT.write_text(text)
    print(text)


if __name__ == "__main__":
    main()
