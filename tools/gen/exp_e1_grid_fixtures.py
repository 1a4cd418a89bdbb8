#!/usr/bin/python3
"""Reference values of W(z) = exp(z)·E1(z) where the library evaluates it from
its tables (upper half-plane, 2^-7 <= max(|Re z|, Im z) < 256): points just
inside both edges of every band, at the corners of grid cells next to the
inner edge (the farthest a point gets from its node, relative to the node's
distance from the origin), just above the negative real axis, on the
positive real axis, and seeded points over the whole region.

Usage: /usr/bin/python3 tools/gen/exp_e1_grid_fixtures.py
Needs mpmath (Debian's python3-mpmath).  The output is committed; the build
and the tests need no Python.  A rerun writes the same file.

Writes
  orbelin/math/testdata/exp_e1_grids.tsv   Re z, Im z, Re W, Im W

W is computed by mpmath at 40 digits from E1 itself; on the negative real
axis the limit from above, -Ei(-z) - i·pi, times exp(z).
"""
import pathlib
import random

import mpmath as mp

mp.mp.dps = 40
OUT = pathlib.Path(__file__).resolve().parents[2] / "orbelin" / "math" / "testdata" / "exp_e1_grids.tsv"


def w_of(x, y):
    z = mp.mpc(x, y)
    if y == 0 and x < 0:
        return mp.exp(z) * (-mp.ei(-z) - 1j * mp.pi)
    return mp.exp(z) * mp.e1(z)


def points():
    pts = []
    for e in range(-6, 9):  # the band [2^(e-1), 2^e), its step 2^(e-5)
        lo, hi, step = 2.0 ** (e - 1), 2.0 ** e, 2.0 ** (e - 5)
        for m in (lo, lo * (1 + 1e-12), hi * (1 - 1e-12)):
            pts += [(-m, 0.3 * m), (m, 0.7 * m), (0.2 * m, m), (-m, m)]
        # Cell corners beside the inner edge, on both sides of the origin.
        pts += [(lo + 0.499 * step, 0.499 * step), (-lo - 0.499 * step, 0.499 * step),
                (0.499 * step, lo + 0.499 * step)]
        pts += [(-0.75 * hi, 1e-9 * step), (-0.75 * hi, 0.0), (0.75 * hi, 0.0)]
    rng = random.Random(33)
    for _ in range(60):
        m = 2.0 ** rng.uniform(-7.0, 8.0)
        pts.append((rng.uniform(-m, m), m) if rng.random() < 0.3 else (rng.choice((-m, m)), rng.uniform(0.0, m)))
    return pts


def main():
    with open(OUT, "w") as f:
        f.write("# Re z\tIm z\tRe W\tIm W  (W = exp(z) E1(z), mpmath)\n")
        for x, y in points():
            w = w_of(x, y)
            f.write("\t".join("%.17g" % v for v in (x, y, float(mp.re(w)), float(mp.im(w)))) + "\n")


if __name__ == "__main__":
    main()
