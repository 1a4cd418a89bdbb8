#!/usr/bin/python3
"""Reference values for the reflection tests, from independent libraries.

For every setting of the settings table (Hall symbols from
orbelin/tables/testdata/settings_ops.tsv) cctbx gives the systematic
absences over the box -6..6, the multiplicities with and without Friedel's
law over -3..3, and the number of reflections of a sphere of d >= d_min,
with d_min chosen in a wide gap between two d-spacings so that rounding
cannot move a reflection across the limit.  gemmi is asked the same absence
questions as a second opinion; the script stops when the two disagree.

A few settings also get their whole unique lists (indices, multiplicity with
Friedel's law, d-spacing).

Run by hand with the system Python (Debian packages python3-cctbx and
python3-gemmi); the output is committed:

    /usr/bin/python3 tools/gen/reflection_fixtures.py orbelin/reflections/testdata
"""
import itertools
import math
import sys

import gemmi
from cctbx import crystal, miller, sgtbx, uctbx

# Candidate cells from the least to the most symmetric; each group takes the
# first one it accepts.
CELLS = [
    (5.1, 6.3, 7.2, 81, 97, 104),
    (5.1, 6.3, 7.2, 101, 90, 90),
    (5.1, 6.3, 7.2, 90, 90, 101),
    (5.1, 6.3, 7.2, 90, 101, 90),
    (5.1, 6.3, 7.2, 90, 90, 90),
    (5.1, 5.1, 7.2, 90, 90, 90),
    (6.0, 6.0, 6.0, 80, 80, 80),
    (5.1, 5.1, 7.2, 90, 90, 120),
    (6.3, 6.3, 6.3, 90, 90, 90),
]

# Settings (by Hall symbol) whose whole unique lists are written.
LIST_SETTINGS = ["P 1", "-P 2ybc", "-F 4 2 3", "-P 6c 2c", "-R 3 2\"", "-I 4ad", "P 2c -2ac",
                 "-P 3 2\"", "P 3*", "-P 2yabc"]

ABS_RANGE = range(-6, 7)
MULT_RANGE = range(-3, 4)


def hall_symbols(path):
    rows = []
    with open(path) as f:
        next(f)
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4 or not fields[3]:
                continue
            rows.append((int(fields[0]), fields[3]))
    return rows


def compatible_cell(group):
    for p in CELLS:
        uc = uctbx.unit_cell(p)
        if group.is_compatible_unit_cell(uc):
            return p, uc
    raise RuntimeError("no cell for " + group.type().hall_symbol())


def choose_dmin(uc, target):
    """A d_min near target in the middle of a gap of at least 2 % between d-spacings."""
    p1 = crystal.symmetry(unit_cell=uc, space_group_symbol="P 1")
    all_d = miller.build_set(p1, anomalous_flag=True, d_min=0.8 * target).d_spacings().data()
    ds = sorted(set(round(d, 9) for d in all_d), reverse=True)
    best = None
    for a, b in zip(ds, ds[1:]):
        gap = (a - b) / a
        mid = 0.5 * (a + b)
        if gap >= 0.02 and (best is None or abs(mid - target) < abs(best - target)):
            best = mid
    if best is None:
        raise RuntimeError("no gap")
    return best


def to_hex(bits):
    out = []
    for i in range(0, len(bits), 4):
        chunk = bits[i:i + 4] + [0] * (4 - len(bits[i:i + 4]))
        out.append("%x" % (chunk[0] * 8 + chunk[1] * 4 + chunk[2] * 2 + chunk[3]))
    return "".join(out)


def main(outdir):
    rows = hall_symbols("orbelin/tables/testdata/settings_ops.tsv")
    settings_out = open(outdir + "/settings_reflections.tsv", "w")
    settings_out.write("row\thall\tcell\td_min\tn_friedel\tn_anomalous\tn_full\tabsent_-6..6\t"
                       "mult_anomalous_-3..3\tmult_friedel_-3..3\n")
    lists_out = open(outdir + "/unique_lists.txt", "w")
    listed = set()
    for row, hall in rows:
        group = sgtbx.space_group(hall)
        ggroup = gemmi.GroupOps([gemmi.Op(t) for t in
                                 [str(op.as_xyz()) for op in group.all_ops()]])
        params, uc = compatible_cell(group)
        bits = []
        for h in itertools.product(ABS_RANGE, repeat=3):
            a = group.is_sys_absent(h)
            if a != ggroup.is_systematically_absent(list(h)):
                raise RuntimeError("cctbx and gemmi differ on %s %s" % (hall, h))
            bits.append(1 if a else 0)
        ma, mf = [], []
        for h in itertools.product(MULT_RANGE, repeat=3):
            if h == (0, 0, 0):
                ma.append("0")
                mf.append("0")
                continue
            ma.append(chr(48 + group.multiplicity(h, True)))
            mf.append(chr(48 + group.multiplicity(h, False)))
        d_min = choose_dmin(uc, 1.6)
        cs = crystal.symmetry(unit_cell=uc, space_group=group)
        n_f = miller.build_set(cs, anomalous_flag=False, d_min=d_min).size()
        n_a = miller.build_set(cs, anomalous_flag=True, d_min=d_min).size()
        full = miller.build_set(cs, anomalous_flag=True, d_min=d_min).expand_to_p1()
        n_full = full.size()
        settings_out.write("%d\t%s\t%s\t%.6f\t%d\t%d\t%d\t%s\t%s\t%s\n" % (
            row, hall, " ".join("%g" % p for p in params), d_min, n_f, n_a, n_full,
            to_hex(bits), "".join(ma), "".join(mf)))
        if hall in LIST_SETTINGS and hall not in listed:
            listed.add(hall)
            d_min = choose_dmin(uc, 1.1)
            ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
            lists_out.write("setting %s\t%s\t%.6f\t%d\n" % (
                hall, " ".join("%g" % p for p in params), d_min, ms.size()))
            for h, m, d in zip(ms.indices(), ms.multiplicities().data(), ms.d_spacings().data()):
                lists_out.write("%d %d %d %d %.7f\n" % (h[0], h[1], h[2], m, d))
    settings_out.close()
    lists_out.close()


if __name__ == "__main__":
    main(sys.argv[1])
