#!/usr/bin/python3
"""The peer of the PbSO4 search benchmark (bench/search_bench.cpp,
PbSO4Search): pyobjcryst's MonteCarlo on the PbSO4 example's powder pattern,
examples/pbso4/pbso4.dat, with the model of
tools/gen/search_peer_comparison.py (the background of the points file that
our profile-matching fit of the pattern writes).

Its set-up is the one under which it solves most runs: its own algorithm
and schedules (parallel tempering with the smart temperature schedule, the
defaults it recommends), checked every 100000 trials (its schedule starts
again with every call, and calls of 20000 trials never settle), up to six
checks.  A run's time to solution is the processor time from the building
of its model to the end of the first check whose best configuration has
every atom within 0.1 A of a true site and an Rw within 1.05 of the
truth's, or of the whole run when none has; the benchmark times ours the
same way.

    search_bench_peer.py --serve POINTS    (bench/peer_process.h: each
                                            request runs one run and answers
                                            "solved seconds")
    search_bench_peer.py POINTS [RUNS]     (by hand: prints "solved runs
                                            median over solved runs")
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_serve  # noqa: E402

try:
    from search_peer_comparison import powder_model, powder_run  # noqa: E402
    import pyobjcryst  # noqa: F401,E402
except ImportError:
    sys.exit(1)


def main():
    args = peer_serve.arguments()
    points = open(args[0]).read().splitlines()
    build, r_true = powder_model(points)

    def run(_words=None):
        ok, t = powder_run(build, r_true)
        return "%d %.6f" % (1 if ok else 0, t)

    if peer_serve.serving():
        peer_serve.serve(run)
        return
    runs = int(args[1]) if len(args) > 1 else 5
    results = [run().split() for _ in range(runs)]
    solved = [float(t) for ok, t in results if ok == "1"]
    print("%d %d %.4f" % (len(solved), runs, float(np.median(solved)) if solved else float("nan")))


if __name__ == "__main__":
    main()
