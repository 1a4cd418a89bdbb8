#!/usr/bin/python3
"""The peer of the PbSO4 search benchmark (bench/search_bench.cpp,
PbSO4Search): pyobjcryst's MonteCarlo on the PbSO4 example's powder pattern,
examples/pbso4/pbso4.dat, with the conditions of
tools/gen/search_peer_comparison.py (the background of the points file that
our profile-matching fit of the pattern writes, chunks of 20000 trials up to
200000).  A run's time to solution is the processor time from the building
of its model to the end of the first chunk whose best configuration has
every atom within 0.1 A of a true site and an Rw within 1.05 of the truth's,
or of the whole run when none has; the benchmark times ours the same way.
Prints "solved runs median" (the median over all runs, in seconds).  Run by
scripts/bench:

    search_bench_peer.py QVRN [RUNS]
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from search_peer_comparison import EXAMPLE, matching_control, peer_powder  # noqa: E402


def main():
    qvrn = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(EXAMPLE, "pbso4.dat"), work)
        open(os.path.join(work, "pbso4.pcr"), "w").write(matching_control())
        subprocess.run([qvrn, "pbso4"], cwd=work, capture_output=True, text=True, check=True)
        points = open(os.path.join(work, "pbso4.spr")).read().splitlines()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    _, results = peer_powder(points, runs)
    times = [t for _, t in results]
    print("%d %d %.4f" % (sum(1 for ok, _ in results if ok), len(results), float(np.median(times))))


if __name__ == "__main__":
    main()
