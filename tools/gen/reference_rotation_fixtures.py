#!/usr/bin/python3
"""The rotations of the reference lists and the k / -k equivalence, from cctbx.

  rot 221|191 r11 r12 r13 r21 ... r33
      the proper rotations (det +1) of the general positions of P m -3 m
      (No. 221) and P 6/m m m (No. 191) by cctbx sgtbx, in cctbx's order
      (the test compares them as sets with the entries 1-24 and 25-36);
  kvec L k1 k2 k3 0|1
      whether k is equivalent to -k for the lattice L: 2k is a vector of the
      reciprocal lattice of the centred cell, i.e. 2k is integral and
      2k . t is integral for every centring vector t of cctbx's group of
      Hall symbol "L 1" (R: "R 3", hexagonal axes, obverse), by brute force.

Run by hand with the system Python; the outputs (rotations, then the
vectors) are committed:

    /usr/bin/python3 tools/gen/reference_rotation_fixtures.py \
        orbelin/symmetry/testdata/reference_rotations_cctbx.txt \
        engine/structure_factors/testdata/k_minus_k_cctbx.txt
"""
import sys
from fractions import Fraction

from cctbx import sgtbx


def proper_rotations(symbol):
    out = []
    for op in sgtbx.space_group_info(symbol).group().all_ops():
        r = op.r().as_double()
        det = (r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
               r[2] * (r[3] * r[7] - r[4] * r[6]))
        if det > 0:
            out.append([int(round(v)) for v in r])
    return out


def lattice_vectors(letter):
    # Hall symbols: the lattice letter and the identity ("R 3" is R 3 on
    # hexagonal axes, obverse).
    g = sgtbx.space_group("R 3" if letter == "R" else letter + " 1")
    vs = []
    for i in range(g.n_ltr()):
        t = g(i, 0, 0).t()
        vs.append(tuple(Fraction(int(n), t.den()) for n in t.num()))
    return vs


def equivalent(k, letter):
    two = [2 * Fraction(x).limit_denominator(1000) for x in k]
    if any(x.denominator != 1 for x in two):
        return False
    for t in lattice_vectors(letter):
        s = sum(a * b for a, b in zip(two, t))
        if s.denominator != 1:
            return False
    return True


def main(rotations_path, vectors_path):
    lines = ["# tools/gen/reference_rotation_fixtures.py (cctbx sgtbx)"]
    for number, symbol in ((221, "P m -3 m"), (191, "P 6/m m m")):
        for r in proper_rotations(symbol):
            lines.append("rot %d %s" % (number, " ".join(str(v) for v in r)))
    with open(rotations_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    lines = ["# tools/gen/reference_rotation_fixtures.py (cctbx sgtbx)"]
    ks = [(0.5, 0, 0), (0, 0.5, 0), (0, 0, 0.5), (0.5, 0.5, 0), (0.5, 0, 0.5), (0, 0.5, 0.5),
          (0.5, 0.5, 0.5), (1, 0, 0), (0, 0, 1), (1, 1, 1), (0.3, 0, 0), (1.5, 0.5, 0),
          (0.5, -0.5, 0.5), (1, 1, 0)]
    for letter in "PABCIFR":
        for k in ks:
            lines.append("kvec %s %g %g %g %d" % (letter, k[0], k[1], k[2], 1 if equivalent(k, letter) else 0))
    with open(vectors_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
