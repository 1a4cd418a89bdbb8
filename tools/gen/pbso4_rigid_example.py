#!/usr/bin/python3
"""The PbSO4 example with the sulphate as a rigid tetrahedron.

Writes examples/pbso4/pbso4_rigid.pcr from examples/pbso4/pbso4.pcr: the
same pattern, profile and cell, Pb a free atom, and S, O1, O2, O3 one rigid
group (Jbt 4) whose internal Cartesian coordinates are those of the
published structure the pattern was simulated with (examples/pbso4/
true_values.txt), in the crystal's Cartesian frame (x along a, y along b).
With the group's frame along the crystal axes (Theta = Phi = Chi = 0) the
group is the published structure; S, O1 and O2 lie in the mirror y = 1/4
and turning the group about b (Theta, the only angle refined) keeps them
there.  The refined group parameters are the origin's x and z and Theta;
the atoms keep their own B.  Angles are given in degrees (DEG 1).

Also writes examples/pbso4/rigid_true_values.txt, the true values of the
rigid model's parameters (Theta in radians, as the engine refines it).

Usage: pbso4_rigid_example.py examples/pbso4
"""

import math
import sys
from pathlib import Path

CELL = (8.48, 5.397, 6.959)  # the simulated pattern's cell (true_values.txt)
TRUE = {  # true_values.txt: x, y, z
    "S": (0.0654, 0.25, 0.6837),
    "O1": (0.908, 0.25, 0.5955),
    "O2": (0.1935, 0.25, 0.5433),
    "O3": (0.0812, 0.0273, 0.8088),
}
TRUE_B = {"S": 0.74, "O1": 2.07, "O2": 1.61, "O3": 1.36}


def cartesian(d):
    return tuple(d[i] * CELL[i] for i in range(3))


def main():
    folder = Path(sys.argv[1])
    text = (folder / "pbso4.pcr").read_text()
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip() == "29    !Number of refined parameters":
            out.append("      23    !Number of refined parameters")
        elif line.startswith("!Nat Dis Ang Jbt"):
            out.append(line)
            out.append("   5   0   0   4   0   0   0           0.0000   0   0")
            i += 1
        elif line.startswith("!Atom   Typ"):
            out.extend(rigid_atoms())
            i += 10  # the free atoms' ten lines
        else:
            out.append(line)
        i += 1
    out[0] = "PbSO4 (anglesite) with the sulphate as a rigid tetrahedron, simulated Cu K-alpha1/K-alpha2 X-ray pattern"
    out[1] = "! Files => DAT-file: pbso4.dat,  PCR-file: pbso4_rigid"
    (folder / "pbso4_rigid.pcr").write_text("\n".join(out))

    truth = [line for line in (folder / "true_values.txt").read_text().split("\n") if line.strip()]
    kept = [l for l in truth if l.startswith("#") or int(l.split()[0]) <= 16]
    rows = kept[:]
    extra = [("Xo_S1", TRUE["S"][0]), ("Zo_S1", TRUE["S"][2]), ("Theta_S1", 0.0)] + [
        ("B_" + k, TRUE_B[k]) for k in ("S", "O1", "O2", "O3")]
    body = [l for l in rows if not l.startswith("#")]
    head = [l for l in rows if l.startswith("#")]
    head[0] = "# PbSO4 with a rigid sulphate: the values the pattern was simulated with"
    body += ["%3d  %-10s %s" % (17 + j, name, repr(round(v, 6))) for j, (name, v) in enumerate(extra)]
    (folder / "rigid_true_values.txt").write_text("\n".join(head[:2] + body + head[2:]) + "\n")


def rigid_atoms():
    s = TRUE["S"]
    rows = [
        "!Atom   Typ       X        Y        Z     Biso       Occ      P6    Theta      Phi   Spc",
        "!     r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
        "Pb     Pb     0.19190  0.25000  0.16320  1.83000  0.50000  0.00000  0.00000  0.00000    0",
        "                 141.00     0.00   151.00   161.00     0.00",
    ]
    starts = {"S": (0.06940, 0.25, 0.67970, 1.09, 0.5), "O1": (0.91200, 0.25, 0.59150, 2.42, 0.5),
              "O2": (0.19750, 0.25, 0.53930, 1.96, 0.5), "O3": (0.08520, 0.02430, 0.80480, 1.71, 1.0)}
    b_codes = {"S": 201.0, "O1": 211.0, "O2": 221.0, "O3": 231.0}
    for n, name in enumerate(("S", "O1", "O2", "O3")):
        label = "SO%d" % (n + 1)
        typ = "S" if name == "S" else "O"
        x, y, z, b, occ = starts[name]
        d = [TRUE[name][k] - s[k] for k in range(3)]
        d = [v - round(v) for v in d]  # the bonded oxygen, not a translate
        xc, yc, zc = cartesian(d)
        if n == 0:
            rows.append("%-6s %-4s %9.5f%9.5f%9.5f%9.5f%9.5f  1.00000  1.00000  0.00000    0"
                        % (label, typ, x, y, z, b, occ))
            rows.append("                   0.00     0.00     0.00   %6.2f     0.00     0.00   191.00     0.00"
                        % b_codes[name])
            rows.append("               %9.5f%9.5f%9.5f%9.5f%9.5f%9.5f  0.00000  0.00000   1   1"
                        % (xc, yc, zc, 0.06940, 0.25, 0.67970))
            rows.append("                   0.00     0.00     0.00   171.00     0.00   181.00     0.00")
        else:
            rows.append("%-6s %-4s %9.5f%9.5f%9.5f%9.5f%9.5f  0.00000  0.00000  0.00000    0"
                        % (label, typ, x, y, z, b, occ))
            rows.append("                   0.00     0.00     0.00   %6.2f     0.00" % b_codes[name])
            rows.append("               %9.5f%9.5f%9.5f" % (xc, yc, zc))
            rows.append("                   0.00     0.00     0.00")
    return rows


if __name__ == "__main__":
    main()
