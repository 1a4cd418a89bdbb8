#!/usr/bin/python3
"""The numpy peer of the profile Fourier-filter benchmark: the seconds of one
rfft and one irfft of the transformed length of a 20000-point pattern's
background filter (n = 40000 values and window 10 pad to e = 65536, of which
N = 32768 are transformed), best of several runs when run by hand; with
--serve (bench/peer_process.h) each request answers the seconds of one
transform pair, the mean of a burst of 20, between the benchmark's own.

    /usr/bin/python3 tools/gen/outputs_bench_peer.py
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_serve  # noqa: E402


def main():
    n = 32768
    rng = np.random.default_rng(1)
    x = rng.normal(size=n).astype(np.float32)
    window = np.linspace(1.0, 0.0, n // 2 + 1)
    if peer_serve.serving():
        def repetition(_words, reps=20):
            t0 = time.perf_counter()
            for _ in range(reps):
                np.fft.irfft(np.fft.rfft(x) * window, n)
            return (time.perf_counter() - t0) / reps

        peer_serve.serve(repetition)
        return
    best = float("inf")
    for _ in range(7):
        reps = 200
        t0 = time.perf_counter()
        for _ in range(reps):
            y = np.fft.irfft(np.fft.rfft(x) * window, n)
        best = min(best, (time.perf_counter() - t0) / reps)
    del y
    print("%.9g" % best)


if __name__ == "__main__":
    main()
