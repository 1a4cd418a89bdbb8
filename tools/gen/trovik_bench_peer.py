#!/usr/bin/python3
"""The numpy peer of the propagation-vector search benchmark.

Reads the benchmark's satellite file (tools/trovik/testdata/bench.sat: the
default 201^3 grid, 40 satellites, 50000 parents), builds the same parents,
and scores trial vectors with a vectorised brute force in double precision:
for each trial every satellite length |H - k| at once, then the candidates
of each observation in turn, stopping at the first observation without one.
The full grid would take hours here, so it times an evenly spaced sample of
the grid and prints the seconds per grid point; with --serve
(bench/peer_process.h) each request times one such sample, between the
benchmark's own searches of the whole grid.

    /usr/bin/python3 tools/gen/trovik_bench_peer.py [points]
"""
import math
import os
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import peer_serve  # noqa: E402

SERVING = peer_serve.serving()
sys.argv = [sys.argv[0], "/tmp"] + peer_serve.arguments()
exec(open(os.path.join(HERE, "trovik_fixtures.py")).read().split('if __name__ == "__main__":')[0])


def main():
    path = os.path.join(HERE, "..", "trovik", "testdata", "bench.sat")
    lines = open(path).read().splitlines()
    cell = lam = tol = None
    vals = []
    for i, line in enumerate(lines):
        w = line.split()
        if not w:
            continue
        if w[0] == "CELL":
            cell = [float(x) for x in w[1:7]]
        elif w[0] == "CWTOL":
            lam, tol = float(w[1]), float(w[2])
        elif w[0] == "2THETA_LIST":
            vals = [float(lines[i + 1 + j].split()[0]) for j in range(int(w[1]))]
    th = np.radians(np.array(vals) / 2)
    sobs = 2 * np.sin(th) / lam
    err = tol * math.pi / 180 * np.cos(th) / lam
    g = metric(cell)
    hs = parents(limits(cell, sobs[-1]), 1)
    npoints = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    grid = 201 ** 3
    step = grid // npoints

    def sample(_words=None):
        t0 = time.process_time()
        for p in range(0, grid, step):
            i, j, l = p // (201 * 201), (p // 201) % 201, p % 201
            score(g, hs, (i / 200, j / 200, l / 200), 0, sobs, err)
        return (time.process_time() - t0) / len(range(0, grid, step))

    if SERVING:
        peer_serve.serve(sample)
    else:
        print(f"{sample():.6e}")


main()
