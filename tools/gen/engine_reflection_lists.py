#!/usr/bin/python3
"""Reference reflection lists for the engine's generation by Laue class.

For a few groups (primitive, body-centred, face-centred, rhombohedral and
the two trigonal Laue classes) cctbx builds the unique set of a powder
pattern (miller.build_set, non-anomalous, so absences and multiplicities
are cctbx's), and unit_cell.two_theta gives every reflection's 2theta for
each wavelength.  A magnetic case adds the satellites of k = (0, 0, 1/2),
their 2theta from the reciprocal metric of the same cell.

Each line: case, wavelength number, h, k, l, multiplicity, 2theta.  Run by
hand with the system Python (python3-cctbx); the output is committed:

    /usr/bin/python3 tools/gen/engine_reflection_lists.py engine/data/testdata
"""
import math
import sys

from cctbx import crystal, miller

# case, symbol, cell, lambda1, lambda2, 2theta min, 2theta max
CASES = [
    ("P21c", "P 1 21/c 1", (5.1, 7.3, 6.2, 90, 102.5, 90), 1.5406, 1.5444, 10.0, 80.0),
    ("I41amd", "I 41/a m d :2", (5.0, 5.0, 11.3, 90, 90, 90), 1.5406, 0.0, 15.0, 100.0),
    ("Fd3m", "F d -3 m :2", (8.1, 8.1, 8.1, 90, 90, 90), 1.5406, 1.5444, 10.0, 120.0),
    ("R3m", "R -3 m :H", (4.9, 4.9, 13.4, 90, 90, 120), 1.2, 0.0, 10.0, 90.0),
    ("P31m", "P -3 1 m", (6.0, 6.0, 7.0, 90, 90, 120), 1.5406, 0.0, 10.0, 90.0),
    ("P3m1", "P -3 m 1", (6.0, 6.0, 7.0, 90, 90, 120), 1.5406, 0.0, 10.0, 90.0),
]


def two_theta(d, lam):
    s = lam / (2.0 * d)
    return None if s >= 1.0 else 2.0 * math.degrees(math.asin(s))


def main(out_dir):
    lines = ["# case\tw\th\tk\tl\tmult\ttwo_theta"]
    for name, symbol, cell, l1, l2, tmin, tmax in CASES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        lam_min = min(l for l in (l1, l2) if l > 0)
        d_min = lam_min / (2.0 * math.sin(math.radians(tmax / 2.0))) * 0.999
        ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
        mult = ms.multiplicities().data()
        uc = cs.unit_cell()
        for w, lam in ((1, l1), (2, l2)):
            if lam <= 0:
                continue
            for h, m in zip(ms.indices(), mult):
                tt = two_theta(uc.d(h), lam)
                if tt is None or tt < tmin or tt > tmax:
                    continue
                lines.append("%s\t%d\t%d\t%d\t%d\t%d\t%.5f" % (name, w, h[0], h[1], h[2], m, tt))
    # Satellites of k = (0, 0, 1/2) in P -1: the unique list of -1 and every
    # H + k and -H + k, with the satellite of the origin.
    cell = (4.2, 5.3, 6.1, 88, 95, 101)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P -1")
    uc = cs.unit_cell()
    g = uc.reciprocal_metrical_matrix()  # (a*a*, b*b*, c*c*, a*b*, a*c*, b*c*)

    def d_of(v):
        q = (g[0] * v[0] ** 2 + g[1] * v[1] ** 2 + g[2] * v[2] ** 2 + 2 * g[3] * v[0] * v[1] +
             2 * g[4] * v[0] * v[2] + 2 * g[5] * v[1] * v[2])
        return 1.0 / math.sqrt(q)

    for v in [(0.0, 0.0, 0.5), (1.0, 0.0, 0.5), (0.0, 1.0, -0.5), (1.0, 1.0, 1.5)]:
        lines.append("kvec\t1\t%g\t%g\t%g\t0\t%.5f" % (v[0], v[1], v[2], two_theta(d_of(v), 1.5406)))
    with open(out_dir + "/reflection_lists.tsv", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
