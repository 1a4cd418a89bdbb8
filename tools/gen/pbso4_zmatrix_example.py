#!/usr/bin/python3
"""The PbSO4 example with the sulphate as a Z-matrix rigid group.

Writes examples/pbso4/pbso4_zmatrix.pcr from examples/pbso4/pbso4_rigid.pcr
(tools/gen/pbso4_rigid_example.py): the same pattern, Pb a free atom, and
S, O1, O2, O3 one Z-matrix group (P6 4) built on S: O1 at its distance,
O2 at its distance and bond angle O2-S-O1, O3 at its distance, bond angle
O3-S-O1 and torsion O3-S-O1-O2, all taken from the published structure the
pattern was simulated with (examples/pbso4/true_values.txt).  The group's
frame has O1 on its x axis and O2 in its xy plane; its orientation is the
scipy ZYZ decomposition of that frame in the crystal's Cartesian frame (x
along a, y along b): Theta 90 and Phi 90 put the group's z along b, so S,
O1 and O2 stay in the mirror y = 1/4 while Chi turns the group in it.

Refined: the origin's x and z, Chi, the three distances, the two bond
angles and the torsion (as many structural parameters as the free-atom
refinement has) and the four atoms' B.  The refinement starts from values
shifted off the truth.  Angles are given in degrees (DEG 1 on the first
atom, which its members take with its KIND 0).

Also writes examples/pbso4/zmatrix_true_values.txt (angles in radians, as
the engine refines them).

Usage: pbso4_zmatrix_example.py examples/pbso4
"""

import math
import sys
from pathlib import Path

import numpy as np
from scipy.spatial.transform import Rotation

CELL = (8.48, 5.397, 6.959)
TRUE = {
    "S": (0.0654, 0.25, 0.6837),
    "O1": (0.908, 0.25, 0.5955),
    "O2": (0.1935, 0.25, 0.5433),
    "O3": (0.0812, 0.0273, 0.8088),
}
TRUE_B = {"S": 0.74, "O1": 2.07, "O2": 1.61, "O3": 1.36}


def cart(name):
    s = np.array(TRUE["S"])
    d = np.array(TRUE[name]) - s
    d -= np.round(d)  # the bonded oxygen, not a translate
    return d * np.array(CELL)


def angle(x, a, b):
    u, v = x - a, b - a
    return math.atan2(np.linalg.norm(np.cross(u, v)), u @ v)


def torsion(x, a, b, c):
    """x-a-b-c, positive on the side of (b - a) x (c - b); 0 on the side of c."""
    u = (b - a) / np.linalg.norm(b - a)
    w = np.cross(b - a, c - b)
    w /= np.linalg.norm(w)
    v = np.cross(w, u)
    r = x - a
    return math.atan2(r @ w, r @ v)


def zmatrix():
    S, O1, O2, O3 = np.zeros(3), cart("O1"), cart("O2"), cart("O3")
    z = {
        "d2": np.linalg.norm(O1), "d3": np.linalg.norm(O2), "a3": angle(O2, S, O1),
        "d4": np.linalg.norm(O3), "a4": angle(O3, S, O1), "t4": torsion(O3, S, O1, O2),
    }
    e1 = O1 / np.linalg.norm(O1)
    e2 = O2 - (O2 @ e1) * e1
    e2 /= np.linalg.norm(e2)
    e3 = np.cross(e1, e2)
    phi, theta, chi = Rotation.from_matrix(np.column_stack([e1, e2, e3])).as_euler("ZYZ")
    return z, theta, phi, chi


def main():
    folder = Path(sys.argv[1])
    z, theta, phi, chi = zmatrix()
    lines = (folder / "pbso4_rigid.pcr").read_text().split("\n")
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip() == "23    !Number of refined parameters":
            out.append("      29    !Number of refined parameters")
        elif line.startswith("SO1 "):
            out.extend(group_atoms(z, theta, phi, chi))
            i += 15  # the four group atoms' sixteen lines
        else:
            out.append(line)
        i += 1
    out[0] = "PbSO4 (anglesite) with the sulphate as a Z-matrix group, simulated Cu K-alpha1/K-alpha2 X-ray pattern"
    out[1] = "! Files => DAT-file: pbso4.dat,  PCR-file: pbso4_zmatrix"
    (folder / "pbso4_zmatrix.pcr").write_text("\n".join(out))

    truth = (folder / "rigid_true_values.txt").read_text().split("\n")
    head = [l for l in truth if l.startswith("#")]
    body = [l for l in truth if l.strip() and not l.startswith("#") and int(l.split()[0]) <= 16]
    extra = [("Xo_S1", TRUE["S"][0]), ("Zo_S1", TRUE["S"][2]), ("Chi_S1", chi)] + [
        ("B_" + k, TRUE_B[k]) for k in ("S", "O1", "O2", "O3")] + [
        ("Dist_O1", z["d2"]), ("Dist_O2", z["d3"]), ("Dist_O3", z["d4"]), ("Angle_O2", z["a3"]),
        ("Angle_O3", z["a4"]), ("Torsion_O3", z["t4"])]
    body += ["%3d  %-10s %s" % (17 + j, name, repr(round(float(v), 7))) for j, (name, v) in enumerate(extra)]
    head[0] = "# PbSO4 with a Z-matrix sulphate: the values the pattern was simulated with"
    (folder / "zmatrix_true_values.txt").write_text("\n".join(head[:2] + body + head[2:]) + "\n")


def group_atoms(z, theta, phi, chi):
    deg = math.degrees
    rows = []
    s_start = (0.06940, 0.25, 0.67970)
    # First atom: P6 4, Theta, Phi; origin, Chi (codes 171, 181, 191).
    rows.append("SO1    S      0.06940  0.25000  0.67970  1.09000  0.50000  4.00000 %8.3f %8.3f    0"
                % (deg(theta), deg(phi)))
    rows.append("                   0.00     0.00     0.00   201.00     0.00     0.00     0.00     0.00")
    rows.append("                0.00000  0.00000  0.00000%9.5f%9.5f%9.5f%9.3f  0.00000   1   0"
                % (s_start + (deg(chi) + 2.0,)))
    rows.append("                   0.00     0.00     0.00   171.00     0.00   181.00   191.00")
    members = [
        ("SO2", "O", (0.91200, 0.25, 0.59150, 2.42, 0.5), (1, 0, 0), (z["d2"] + 0.03, 0.0, 0.0), 211.0,
         (241.0, 0.0, 0.0)),
        ("SO3", "O", (0.19750, 0.25, 0.53930, 1.96, 0.5), (1, 2, 0), (z["d3"] - 0.03, deg(z["a3"]) + 2.0, 0.0),
         221.0, (251.0, 271.0, 0.0)),
        ("SO4", "O", (0.08520, 0.02430, 0.80480, 1.71, 1.0), (1, 2, 3),
         (z["d4"] + 0.02, deg(z["a4"]) - 2.0, deg(z["t4"]) + 2.0), 231.0, (261.0, 281.0, 291.0)),
    ]
    for label, typ, (x, y, zz, b, occ), refs, zv, bcode, zcodes in members:
        rows.append("%-6s %-4s %9.5f%9.5f%9.5f%9.5f%9.5f %8.5f %8.5f %8.5f    0"
                    % (label, typ, x, y, zz, b, occ, refs[0], refs[1], refs[2]))
        rows.append("                   0.00     0.00     0.00   %6.2f     0.00" % bcode)
        rows.append("               %9.5f%9.3f%9.3f" % zv)
        rows.append("                 %6.2f   %6.2f   %6.2f" % zcodes)
    return rows


if __name__ == "__main__":
    main()
