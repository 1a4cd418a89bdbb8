#!/usr/bin/python3
"""Reference results of the profile's Fourier filter, from numpy's real FFT.

The filter pads the data with zeros to e (a power of two), transforms the
first N = e/2 values, multiplies coefficient k by max(0, (1 - k^2 (pts/e)^2)
/ (e/2)) (zero from the first factor at or below 1e-8, the Nyquist term by
max(0, (1 - pts^2/4) / (e/2))) and transforms back with the halved inverse.
Here the transforms are numpy's rfft and irfft: the filter's spectrum is the
complex conjugate of rfft's, and its inverse is N/2 times irfft.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/fourier_filter_fixtures.py
"""
import math
import os

import numpy as np

OUT = os.path.join("engine", "refine", "testdata")


def padded_length(n, pts):
    want = int(np.float32(n) + np.float32(2.0) * np.float32(pts))
    e = 2
    while e < want:
        e *= 2
    return e


def reference(y, n, pts):
    """The filtered array, positions 1..e, with y[:n] the data."""
    e = padded_length(n, pts)
    y = np.array(y[:e], dtype=np.float64)
    y[n:] = 0.0
    N = e // 2
    D = e / 2.0
    cnst = (pts / e) ** 2
    spec = np.conj(np.fft.rfft(y[:N]))  # X_k = sum x_t exp(+2 pi i k t / N)
    factors = np.zeros(e // 2)  # factor of pair k (index k), k = 1 .. e/2 - 1
    prev = 1.0
    for k in range(1, e // 2):
        if abs(prev) > 1e-8:
            f = max(0.0, (1.0 - k * k * cnst) / D)
            factors[k] = f
            prev = f
        else:
            factors[k] = 0.0
    out = np.zeros(e)
    F = spec.copy()
    F[0] = spec[0] / D
    F[1:N // 2] = spec[1:N // 2] * factors[1:N // 2]
    F[N // 2] = spec[N // 2].real * max(0.0, (1.0 - 0.25 * pts * pts) / D)
    out[:N] = (N / 2.0) * np.fft.irfft(np.conj(F), N)
    # Pairs k >= N/2 lie past the transformed block: windowed in place.
    for k in range(N // 2, e // 2):
        out[2 * k] = y[2 * k] * factors[k]
        out[2 * k + 1] = y[2 * k + 1] * factors[k]
    return e, out


def case(name, npts, n, pts, capacity):
    rng = np.random.default_rng(41)
    x = np.arange(npts)
    data = (50.0 * np.exp(-((x - 0.4 * npts) / (0.08 * npts)) ** 2)
            + 5.0 * np.sin(0.9 * x) + rng.normal(0.0, 2.0, npts)).astype(np.float32)
    y = np.zeros(capacity, dtype=np.float32)
    y[:npts] = data
    e, out = reference(y.astype(np.float64), n, pts)
    with open(os.path.join(OUT, f"fourier_filter_{name}.tsv"), "w") as f:
        f.write(f"# n {n} pts {pts!r} capacity {capacity} e {e}: input (float32), "
                "filtered (numpy rfft/irfft)\n")
        for i in range(e):
            f.write(f"{float(y[i])!r}\t{out[i]:.10g}\n")


def main():
    case("n20_pts3", 20, 20, 3.0, 32)
    case("n40_pts10", 40, 40, 10.0, 64)
    # The background filter's call: 100 points, twice as many values.
    case("bkg100_w10", 100, 200, 10.0, 440)


if __name__ == "__main__":
    main()
