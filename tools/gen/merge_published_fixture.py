#!/usr/bin/python3
"""Reference merging of the published FeN2 data (COD 2242624), from cctbx.

Reads the reflection file from the shared reference folder (never copied
into the repository).  Its 71 reflections are unique, so each reflection h
enters twice: h with F^2 meas and -h with F^2 calc, both with the file's
sigma.  For P -1 and P 1, Friedel's law on and off,

  cctbx miller.array(...).map_to_asu().merge_equivalents(
      use_internal_variance=False)

gives per row (in that order: h of every reflection, then -h of every
reflection) the index of its merged group, per group the weighted mean and
sigma (1/sqrt(sum 1/sigma^2)) and r_int() of the merge.  The file holds
computed numbers only, and the sin(theta)/lambda of every reflection.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/merge_published_fixture.py ../shared/ref/cif \
        engine/intensities/testdata/merge_2242624.txt
"""
import os
import sys

from cctbx import crystal, miller
from cctbx.array_family import flex

CELL = (2.4473, 3.4688, 3.5144, 105.224, 110.601, 91.389)


def read_rows(path):
    rows = []
    with open(path) as fh:
        for line in fh:
            w = line.split()
            if len(w) != 7:
                continue
            try:
                h = tuple(int(v) for v in w[:3])
                rows.append((h, float(w[3]), float(w[4]), float(w[5])))
            except ValueError:
                pass
    return rows


def main(folder, path):
    refl = read_rows(os.path.join(folder, "2242624.hkl"))
    assert len(refl) == 71, len(refl)
    rows = [(h, meas, sig) for h, calc, meas, sig in refl]
    rows += [(tuple(-x for x in h), calc, sig) for h, calc, meas, sig in refl]
    uc = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1").unit_cell()
    out = ["# 2242624 rows: h with F^2 meas, then -h with F^2 calc; cctbx merge_equivalents",
           "s_of " + " ".join("%.8f" % (0.5 / uc.d(h)) for h, _, _ in rows)]
    for group in ("P -1", "P 1"):
        symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=group)
        out.append("set %s" % group)
        for friedel in (True, False):
            ms = miller.set(symm, flex.miller_index([r[0] for r in rows]), anomalous_flag=not friedel)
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
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
