#!/usr/bin/python3
"""The peer time of the PbSO4 search benchmark: pyobjcryst's MonteCarlo on
the intensities of engine/job/testdata/pbso4_sim.int, in chunks of 50000
trials until solved (the conditions of tools/gen/search_peer_comparison.py);
prints the median wall time to solution of three runs in seconds.  Run by
scripts/bench."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from search_peer_comparison import peer  # noqa: E402


def main():
    _, results = peer(runs=3)
    times = [t for ok, t in results if ok]
    print("%.4f" % (float(np.median(times)) if times else 0.0))


if __name__ == "__main__":
    main()
