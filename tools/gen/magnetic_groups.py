#!/usr/bin/python3
"""The magnetic space-group database of Halvorn, and its test references.

The data are the ISO-MAG tables of the 1651 magnetic space groups (H. T.
Stokes and B. J. Campbell; used with permission), as Debian's
python3-pymatgen ships them in pymatgen/symmetry/symm_data_magnetic.sqlite.
This script writes them in the text layout Halvorn reads: the 48 and 24 point
operators, then every group in BNS order with its operator, lattice and
Wyckoff statements (and the OG section of the groups whose two settings
differ).  Matrices are written column by column (first index fastest): the
point operators, stored there by rows, are transposed; the Wyckoff and
transformation blobs are already in that order.  The point operators are listed
in the order of the reports' operator-label tables, and every operator's
index is renumbered to match.  Number labels are rebuilt
from the numbers; Wyckoff letters follow the listing order, from the letter
of the last site (a) upwards to the first.  Provenance and credit follow the
last group, where the reader no longer looks.

Run by hand with the system Python (python3-pymatgen, python3-spglib):

    /usr/bin/python3 tools/gen/magnetic_groups.py data tools/halvorn/testdata

Files written:
  data/magnetic_data.txt       the database
  testdata/spglib_operators.txt  per group "g bns_label count hash": the
      operators of spglib's get_magnetic_symmetry_from_database (BNS
      setting, centring translations included), each "r00 r01 ... r22 t0 t1
      t2 theta" with t in 24ths reduced to 0..23, sorted as texts, joined by
      newlines and hashed with 64-bit FNV-1a
  testdata/pymatgen_groups.txt  for a selection of groups, pymatgen's
      MagneticSpaceGroup operator texts and Wyckoff labels and position texts
"""
import os
import sqlite3
import sys
from array import array

import pymatgen.core  # noqa: F401  (imports the symmetry package in order)
import spglib
from pymatgen.symmetry.maggroups import MagneticSpaceGroup

DATA = sys.argv[1] if len(sys.argv) > 1 else "data"
TESTDATA = sys.argv[2] if len(sys.argv) > 2 else "."
DB = "/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite"

CREDIT = """\
! ---------------------------------------------------------------------------
! Magnetic space groups: ISO-MAG, H. T. Stokes and B. J. Campbell; used with
! permission.  ISOTROPY Software Suite, iso.byu.edu.
! These data are based on data from:
!   D. B. Litvin, Magnetic Group Tables (International Union of
!   Crystallography, 2013).
!   C. J. Bradley and A. P. Cracknell, The Mathematical Theory of Symmetry in
!   Solids (Clarendon Press, Oxford, 1972).
! Converted from the ISO-MAG tables as distributed with pymatgen
! (symm_data_magnetic.sqlite) by tools/gen/magnetic_groups.py.
! ---------------------------------------------------------------------------
"""


def blob(b):
    return list(array("b", b))


def q(text):
    return '"' + text + '"'


def fnv(text):
    h = 0xCBF29CE484222325
    for c in text.encode():
        h ^= c
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def letter(i):
    return chr(97 + i) if i < 26 else "alpha"


# The point-operator lists in the order of the operator-label tables the
# reports index (the general positions of P m -3 m and of P 6/m m m); the
# ISO-MAG tables list them in another order, so every operator's index is
# renumbered through the label.
CUBIC_ORDER = """1 4x 4x-1 4y 4y-1 4z 4z-1 2x 2y 2z 2xy 2-xy 2yz 2-yz 2xz 2-xz 3xyz 3xyz-1
3-xyz 3-xyz-1 3x-yz 3x-yz-1 3xy-z 3xy-z-1 -1 -4x -4x-1 -4y -4y-1 -4z -4z-1 mx my mz
mxy m-xy myz m-yz mxz m-xz -3xyz -3xyz-1 -3-xyz -3-xyz-1 -3x-yz -3x-yz-1 -3xy-z
-3xy-z-1""".split()
HEX_ORDER = "1 6z 3z 2z 3z-1 6z-1 2x 2xy 2y 21 22 23 -1 -6z -3z mz -3z-1 -6z-1 mx mxy my m1 m2 m3".split()
RENUMBER = {0: {}, 1: {}}


def section(out, ops, lat, wyck, hexa):
    nops = len(ops) // 6
    ops = list(ops)
    for i in range(nops):
        ops[6 * i] = RENUMBER[hexa][ops[6 * i]]
    out.append(str(nops))
    out.append(" ".join(str(v) for v in ops))
    out.append(str(len(lat) // 4))
    out.append(" ".join(str(v) for v in lat))
    nsites = wyck[0] if wyck else 0
    out.append(str(nsites))
    o = 0
    for n in range(nsites):
        m, mult = wyck[1 + o], wyck[2 + o]
        out.append(f"{m} {mult} {letter(nsites - 1 - n)}")
        for j in range(m):
            s = wyck[3 + o + 22 * j: 3 + o + 22 * j + 22]
            out.append(" ".join(str(v) for v in s))
        o += 22 * m + 2


def main():
    db = sqlite3.connect(DB)
    c = db.cursor()
    out = []
    for hexa, order in ((0, CUBIC_ORDER), (1, HEX_ORDER)):
        entries = {}
        for idx, symbol, matrix, string in c.execute(
                "SELECT idx, symbol, matrix, string FROM point_operators WHERE hex=? ORDER BY idx",
                (hexa,)):
            entries[symbol] = (idx + 1, matrix, string)
        assert sorted(entries) == sorted(order)
        for n, symbol in enumerate(order, start=1):
            old, matrix, string = entries[symbol]
            RENUMBER[hexa][old] = n
            m = [int(v) for v in matrix.split(",")]
            cols = [m[3 * r + cc] for cc in range(3) for r in range(3)]  # by columns
            out.append(f"{n} {q(symbol)} {q(string)} " + " ".join(str(v) for v in cols))
    rows = list(c.execute("SELECT * FROM space_groups ORDER BY BNS1, BNS2"))
    assert len(rows) == 1651
    for r in rows:
        (mtype, b1, b2, bsym, o1, o2, o3, osym, tr, bops, blat, bwy, oops, olat, owy) = r
        out.append(f"{b1} {b2} {q(f'{b1}.{b2}')} {q(bsym)} {o1} {o2} {o3} {q(f'{o1}.{o2}.{o3}')} {q(osym)}")
        out.append(str(mtype))
        if mtype == 4:
            out.append(" ".join(str(v) for v in blob(tr)))
        hexa = 1 if 143 <= o1 <= 194 else 0
        section(out, blob(bops), blob(blat), blob(bwy), hexa)
        if mtype == 4:
            section(out, blob(oops), blob(olat), blob(owy), hexa)
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, "magnetic_data.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
        f.write(CREDIT)

    # spglib: every group's operators as a hash, in BNS order.
    os.makedirs(TESTDATA, exist_ok=True)
    with open(os.path.join(TESTDATA, "spglib_operators.txt"), "w") as f:
        f.write("# g bns count fnv1a64 of the sorted operator texts (spglib "
                + spglib.__version__ + ")\n")
        for g in range(1, 1652):
            t = spglib.get_magnetic_spacegroup_type(g)
            d = spglib.get_magnetic_symmetry_from_database(g)
            texts = set()
            for rot, tr, th in zip(d["rotations"], d["translations"], d["time_reversals"]):
                tt = [int(round(x * 24)) % 24 for x in tr]
                texts.add(" ".join(str(int(v)) for v in rot.flatten()) + " "
                          + " ".join(str(v) for v in tt) + " " + ("-1" if th else "1"))
            texts = sorted(texts)
            f.write(f"{g} {t['bns_number']} {len(texts)} {fnv(chr(10).join(texts))}\n")

    # pymatgen: full texts of a selection (every type, hexagonal and cubic,
    # groups with many sites), by Litvin number.
    picks = [1, 2, 3, 7, 25, 100, 250, 444, 553, 800, 1000, 1100, 1200, 1300, 1350,
             1400, 1450, 1500, 1520, 1600, 1651]
    with open(os.path.join(TESTDATA, "pymatgen_groups.txt"), "w") as f:
        for og3 in picks:
            g = MagneticSpaceGroup(og3)
            dd = g._data
            f.write(f"GROUP {dd['bns_number'][0]}.{dd['bns_number'][1]} {dd['magtype']}\n")
            for op in dd["bns_operators"]:
                f.write(f"OP {op['str']}\n")
            for site in dd["bns_wyckoff"] or []:
                f.write(f"SITE {site['label']} {site['str']}\n")


if __name__ == "__main__":
    main()
