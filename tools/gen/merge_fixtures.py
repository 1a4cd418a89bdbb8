#!/usr/bin/python3
"""Reference merging of equivalent reflections, from cctbx.

Two data sets, centric P 1 21/c 1 and acentric P 1 21 1: for each reflection of the asymmetric unit up to
d = 1.6, 1 to 4 observations of random symmetry images (Friedel mates
among them), observed value true * (1 + 5 % noise), sigma 2 to 6 % of the
true value (numpy, seed 7).  For Friedel's law on and off:

  cctbx miller.array(...).map_to_asu().merge_equivalents(
      use_internal_variance=False): per row the index of its merged group,
  per group the weighted mean and sigma (1/sqrt(sum 1/sigma^2)),
  and r_int() of the merge.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/merge_fixtures.py engine/intensities/testdata/merge_monoclinic.txt
"""
import sys

import numpy as np
from cctbx import crystal, miller, sgtbx
from cctbx.array_family import flex


def main(path):
    out = []
    for group in ("P 1 21/c 1", "P 1 21 1"):
        out += data_set(group)
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


def data_set(group):
    symm = crystal.symmetry(unit_cell=(5.43, 7.12, 6.31, 90, 104.2, 90), space_group_symbol=group)
    rng = np.random.default_rng(7)
    unique = miller.build_set(crystal_symmetry=symm, anomalous_flag=True, d_min=1.6)
    ops = [op.r().as_rational().as_float() for op in symm.space_group().all_ops()]
    rows = []
    for hkl in unique.indices():
        true = float(rng.uniform(5.0, 500.0))
        for _ in range(int(rng.integers(1, 5))):
            r = ops[int(rng.integers(0, len(ops)))]
            h = [int(round(sum(hkl[i] * r[3 * i + j] for i in range(3)))) for j in range(3)]
            if rng.random() < 0.3:
                h = [-x for x in h]
            obs = true * (1.0 + 0.05 * rng.standard_normal())
            sig = true * float(rng.uniform(0.02, 0.06))
            s = 0.5 / symm.unit_cell().d(tuple(h))
            rows.append((h, obs, sig, s))
    out = ["# rows: h k l obs sigma s", "set %s" % group, "rows %d" % len(rows)]
    for h, obs, sig, s in rows:
        out.append("%d %d %d %.6f %.6f %.8f" % (h[0], h[1], h[2], obs, sig, s))
    for friedel in (True, False):
        ms = miller.set(symm, flex.miller_index([tuple(r[0]) for r in rows]), anomalous_flag=not friedel)
        ma = miller.array(ms, flex.double([r[1] for r in rows]), flex.double([r[2] for r in rows]))
        ma = ma.set_observation_type_xray_intensity()
        asu = ma.map_to_asu()
        mer = asu.merge_equivalents(use_internal_variance=False)
        merged = mer.array()
        where = {tuple(h): i for i, h in enumerate(merged.indices())}
        out.append("merge %d groups %d r_int %.8f" % (1 if friedel else 0, merged.size(), mer.r_int()))
        out.append("group_of " + " ".join(str(where[tuple(h)]) for h in asu.indices()))
        for i in range(merged.size()):
            out.append("group %d %.8f %.8f" % (i, merged.data()[i], merged.sigmas()[i]))
    return out


if __name__ == "__main__":
    main(sys.argv[1])
