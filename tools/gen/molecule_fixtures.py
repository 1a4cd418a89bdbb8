#!/usr/bin/python3
"""Reference values for the molecule tests, from independent libraries.

ase's g2 collection gives the molecules (written as Cartesian molecule
blocks); numpy gives distances, bond angles, dihedral angles and spherical
coordinates; scipy gives rotation matrices; gemmi gives cells (x along a) and
atomic weights.  Run by hand with the system Python (Debian packages
python3-ase, python3-numpy, python3-scipy, python3-gemmi); the output is
committed:

    /usr/bin/python3 tools/gen/molecule_fixtures.py orbelin/molecules/testdata

Files written:
  g2_molecules.txt   one "MOLE n name C" block per molecule, labels symbol+number
  g2_zmatrix.txt     name i n1 n2 n3 distance angle torsion: the Z-matrix values of
                     atom i on references chosen here (nearest earlier atoms, no
                     three on a line); torsion = minus the IUPAC dihedral angle,
                     the sign the molecule library uses
  g2_spherical.txt   name i r theta phi of every atom (degrees)
  g2_formulas.txt    name formula weight (elements by atomic number)
  g2_placed.txt      "P name a b c alpha beta gamma xc yc zc code a1 a2 a3" then
                     "F i x y z": fractional coordinates of the placed molecule
  orient_matrices.txt  code a1 a2 a3 and the nine elements (by rows) of the
                     orientation matrix: 'ZYZ' for polar codes, 'ZXZ' of
                     (alp, -bet, gam) for code E
"""
import math
import os
import sys

import gemmi
import numpy as np
from ase.collections import g2
from scipy.spatial.transform import Rotation

OUT = sys.argv[1] if len(sys.argv) > 1 else "."
rng = np.random.default_rng(20240612)


def labels(symbols):
    return [f"{s}{k + 1}" for k, s in enumerate(symbols)]


def angle(a, b, c):
    """Angle a-b-c in degrees."""
    u, w = a - b, c - b
    cosv = np.dot(u, w) / (np.linalg.norm(u) * np.linalg.norm(w))
    return math.degrees(math.acos(max(-1.0, min(1.0, cosv))))


def dihedral(p0, p1, p2, p3):
    """IUPAC dihedral angle p0-p1-p2-p3 in degrees."""
    b1, b2, b3 = p1 - p0, p2 - p1, p3 - p2
    y = np.linalg.norm(b2) * np.dot(b1, np.cross(b2, b3))
    x = np.dot(np.cross(b1, b2), np.cross(b2, b3))
    return math.degrees(math.atan2(y, x))


def good_angle(a):
    return 5.0 < a < 175.0


def zmatrix_plan(pos):
    """References (1-based) and values for every atom, or None when some atom
    has no three earlier atoms off one line."""
    n = len(pos)
    rows = []
    for i in range(n):
        if i == 0:
            rows.append((0, 0, 0, 0.0, 0.0, 0.0))
            continue
        earlier = sorted(range(i), key=lambda k: (np.linalg.norm(pos[i] - pos[k]), k))
        if i == 1:
            rows.append((1, 0, 0, np.linalg.norm(pos[1] - pos[0]), 0.0, 0.0))
            continue
        if i == 2:
            n1 = earlier[0]
            n2 = 1 - n1
            a = angle(pos[2], pos[n1], pos[n2])
            if not good_angle(a):
                return None
            rows.append((n1 + 1, n2 + 1, 0, np.linalg.norm(pos[2] - pos[n1]), a, 0.0))
            continue
        found = None
        for n1 in earlier:
            for n2 in sorted((k for k in range(i) if k != n1),
                             key=lambda k: (np.linalg.norm(pos[n1] - pos[k]), k)):
                if not good_angle(angle(pos[i], pos[n1], pos[n2])):
                    continue
                for n3 in sorted((k for k in range(i) if k not in (n1, n2)),
                                 key=lambda k: (np.linalg.norm(pos[n2] - pos[k]), k)):
                    if good_angle(angle(pos[n1], pos[n2], pos[n3])):
                        found = (n1, n2, n3)
                        break
                if found:
                    break
            if found:
                break
        if not found:
            return None
        n1, n2, n3 = found
        rows.append((n1 + 1, n2 + 1, n3 + 1, np.linalg.norm(pos[i] - pos[n1]),
                     angle(pos[i], pos[n1], pos[n2]),
                     -dihedral(pos[i], pos[n1], pos[n2], pos[n3])))
    return rows


def orient_matrix(code, a):
    if code == "E":
        return Rotation.from_euler("ZXZ", [a[0], -a[1], a[2]], degrees=True).as_matrix()
    return Rotation.from_euler("ZYZ", a, degrees=True).as_matrix()


def formula(symbols):
    counts = {}
    for s in symbols:
        counts[s] = counts.get(s, 0) + 1
    order = sorted(counts, key=lambda s: gemmi.Element(s).atomic_number)
    text = "".join(f"{s}{counts[s]}" for s in order)
    weight = sum(counts[s] * gemmi.Element(s).weight for s in order)
    return text, weight


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


blocks, zrows, srows, frows, placed, orient = [], [], [], [], [], []
blocks.append("! g2 molecules of ase, Cartesian coordinates in angstrom")
for name in g2.names:
    mol = g2[name]
    sym = mol.get_chemical_symbols()
    pos = mol.positions
    blocks.append(f"MOLE {len(sym)} {name} C")
    for lab, s, p in zip(labels(sym), sym, pos):
        blocks.append(f"  {lab:<6} {s:<3} {p[0]:12.6f} {p[1]:12.6f} {p[2]:12.6f}")
    plan = zmatrix_plan(pos)
    if plan:
        for i, r in enumerate(plan):
            zrows.append(f"{name} {i + 1} {r[0]} {r[1]} {r[2]} {r[3]:.7f} {r[4]:.6f} {r[5]:.6f}")
    for i, p in enumerate(pos):
        r = np.linalg.norm(p)
        th = math.degrees(math.acos(max(-1.0, min(1.0, p[2] / r)))) if r > 0 else 0.0
        ph = math.degrees(math.atan2(p[1], p[0])) if r > 0 else 0.0
        if th < 1e-3 or abs(th - 180) < 1e-3:
            ph = 0.0
        srows.append(f"{name} {i + 1} {r:.7f} {th:.6f} {ph:.6f}")
    text, weight = formula(sym)
    frows.append(f"{name} {text} {weight:.5f}")

# Placed molecules: a few molecules in triclinic and monoclinic cells.
CELLS = [(7.5, 8.2, 9.1, 82.0, 97.0, 104.0), (10.2, 6.4, 11.7, 90.0, 103.7, 90.0),
         (12.0, 12.0, 12.0, 90.0, 90.0, 90.0)]
for k, name in enumerate(["CH3CH2OH", "C6H6", "CH3COOH", "C4H4NH", "NH3", "CH3CONH2"]):
    mol = g2[name]
    pos = mol.positions
    cell = CELLS[k % len(CELLS)]
    uc = gemmi.UnitCell(*cell)
    frac = np.array(uc.frac.mat.tolist())
    centre = rng.uniform(0.1, 0.9, 3).round(4)
    code = "E" if k % 2 else "P"
    angles = [round(float(x), 2) for x in (rng.uniform(-180, 180), rng.uniform(5, 175),
                                           rng.uniform(-180, 180))]
    m = orient_matrix(code, angles)
    placed.append("P " + name + " " + " ".join(f"{x:g}" for x in cell) + " " +
                  " ".join(f"{x:g}" for x in centre) + f" {code} " +
                  " ".join(f"{x:g}" for x in angles))
    for i, p in enumerate(pos):
        f = centre + frac @ (m @ p)
        placed.append(f"F {i + 1} {f[0]:.8f} {f[1]:.8f} {f[2]:.8f}")

for code in ("P", "E"):
    for _ in range(12):
        a = [round(float(x), 3) for x in (rng.uniform(-180, 180), rng.uniform(0, 180),
                                          rng.uniform(-180, 180))]
        m = orient_matrix(code, a)
        orient.append(f"{code} {a[0]:g} {a[1]:g} {a[2]:g} " +
                      " ".join(f"{x:.8f}" for x in m.reshape(9)))

write("g2_molecules.txt", blocks)
write("g2_zmatrix.txt", ["# name i n1 n2 n3 distance angle torsion"] + zrows)
write("g2_spherical.txt", ["# name i r theta phi"] + srows)
write("g2_formulas.txt", ["# name formula weight"] + frows)
write("g2_placed.txt", ["# P name cell centre code angles / F i x y z"] + placed)
write("orient_matrices.txt", ["# code a1 a2 a3 m11 m12 m13 m21 m22 m23 m31 m32 m33"] + orient)
