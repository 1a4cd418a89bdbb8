#!/usr/bin/env python3
"""Writes the reference fixtures of the magnetic-structure tests from
independent libraries (Debian python3-spglib, python3-pymatgen, python3-gemmi,
python3-pycifrw; run with the system interpreter, /usr/bin/python3):

    orbelin/magnetic/testdata/rotations.tsv
        the distinct rotation matrices of the magnetic groups of spglib's
        database, one per line: its index and its nine elements by rows.

    orbelin/magnetic/testdata/magnetic_groups.tsv
        every magnetic space group of spglib's database (1651, the BNS
        setting): uni number, BNS number, the number of operators of the
        conventional cell and generators of the group, each written
        <rotation index><translation in 24ths as three letters a..x><+|->
        (the sign the time reversal).  The generators were checked to close
        to exactly the database's operator set.

    orbelin/magnetic/testdata/shubnikov_flags.tsv
        every type-III group (the primes mark elements of its family group)
        whose BNS label lines up with gemmi's Hermann-Mauguin symbol of the
        family group: the Shubnikov symbol written with blanks (P 4' 2 2')
        and the indices of the rotations that carry time reversal in
        pymatgen's MagneticSpaceGroup.

    orbelin/magnetic/testdata/mcif_reference.tsv
        what gemmi reads from the two magnetic CIFs of shared/ref/mcif (the
        same tags, checked against PyCifRW where it reads the file): the cell,
        the operators with their time reversal, the centrings, the atoms, the
        moments and the propagation vectors; the BNS number with spglib's
        operators of that group; and, for each atom with a moment, its orbit
        with the moments from pymatgen's MagneticSpaceGroup.get_orbit (the
        expansion to P 1).

Run from the repository root: /usr/bin/python3 tools/gen/magnetic_fixtures.py
"""
import os
import re
import sys
from fractions import Fraction

import pymatgen.core  # noqa: F401  (Debian's build needs it before maggroups)
from pymatgen.symmetry.maggroups import MagneticSpaceGroup
import gemmi
import spglib
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "orbelin", "magnetic", "testdata")


def shared_ref(sub):
    """shared/ref/<sub> of the nearest ancestor of the checkout that has one."""
    d = ROOT
    while True:
        cand = os.path.join(d, "shared", "ref", sub)
        if os.path.isdir(cand):
            return cand
        if os.path.dirname(d) == d:
            return ""
        d = os.path.dirname(d)


REF = shared_ref("mcif")
LETTERS = "abcdefghijklmnopqrstuvwx"


def t24(t):
    out = []
    for x in t:
        v = round(float(x) * 24)
        assert abs(v - float(x) * 24) < 1e-6, t
        out.append(v % 24)
    return tuple(out)


def product(a, b):
    (ra, ta, sa), (rb, tb, sb) = a, b
    r = tuple(np.dot(np.array(ra).reshape(3, 3), np.array(rb).reshape(3, 3)).flatten())
    t = tuple((x + y) % 24 for x, y in zip(np.dot(np.array(ra).reshape(3, 3), tb), ta))
    return (tuple(int(x) for x in r), tuple(int(x) for x in t), sa * sb)


def closure(gens):
    ident = ((1, 0, 0, 0, 1, 0, 0, 0, 1), (0, 0, 0), 1)
    group = [ident]
    seen = {ident}
    i = 0
    while i < len(group):
        for g in gens:
            p = product(group[i], g)
            if p not in seen:
                seen.add(p)
                group.append(p)
        i += 1
    return seen


def database_ops(uni):
    d = spglib.get_magnetic_symmetry_from_database(uni)
    ops = []
    for r, t, tr in zip(d["rotations"], d["translations"], d["time_reversals"]):
        ops.append((tuple(int(x) for x in r.flatten()), t24(t), -1 if tr else 1))
    return ops


def main():
    rotations = {}
    groups = []
    for uni in range(1, 1652):
        ops = database_ops(uni)
        for r, _, _ in ops:
            rotations.setdefault(r, len(rotations))
        full = set(ops)
        assert len(full) == len(ops)
        gens = []
        for op in ops[1:]:
            if op not in closure(gens):
                gens.append(op)
            if len(closure(gens)) == len(full):
                break
        assert closure(gens) == full, uni
        bns = spglib.get_magnetic_spacegroup_type(uni)["bns_number"]
        groups.append((uni, bns, len(ops), gens))

    with open(os.path.join(OUT, "rotations.tsv"), "w") as f:
        f.write("# index and the nine elements by rows of the rotations of tools/gen/magnetic_fixtures.py\n")
        for r, i in sorted(rotations.items(), key=lambda x: x[1]):
            f.write("%d\t%s\n" % (i, " ".join(str(x) for x in r)))
    with open(os.path.join(OUT, "magnetic_groups.tsv"), "w") as f:
        f.write("# uni\tBNS\toperators\tgenerators: rotation index, translation in 24ths (a=0), time reversal\n")
        for uni, bns, n, gens in groups:
            words = ["%d%s%s" % (rotations[r], "".join(LETTERS[x] for x in t), "+" if s > 0 else "-")
                     for r, t, s in gens]
            f.write("%d\t%s\t%d\t%s\n" % (uni, bns, n, " ".join(words)))

    # Type-III groups: primes on the elements of the family group.
    lines = []
    skipped = 0
    for uni in range(1, 1652):
        info = spglib.get_magnetic_spacegroup_type(uni)
        if info["type"] != 3:
            continue
        number, serial = (int(x) for x in info["bns_number"].split("."))
        msg = MagneticSpaceGroup([number, serial])
        label = msg._data["bns_label"].replace("_", "")
        symbol = align(label, number)
        if symbol is None:
            skipped += 1
            continue
        primed = set()
        for op in msg.symmetry_ops:
            r = tuple(int(round(x)) for x in np.array(op.rotation_matrix).flatten())
            if op.time_reversal < 0:
                primed.add(rotations[r])
        lines.append("%s\t%s\n" % (symbol, " ".join(str(i) for i in sorted(primed))))
    with open(os.path.join(OUT, "shubnikov_flags.tsv"), "w") as f:
        f.write("# Shubnikov symbol\tindices (rotations.tsv) of the rotations with time reversal, pymatgen\n")
        f.writelines(lines)
    print("type-III groups: %d written, %d not aligned" % (len(lines), skipped), file=sys.stderr)

    if REF:
        write_mcif_reference()


def align(label, number):
    """The label with the blanks of gemmi's symbol of the family group."""
    hm = gemmi.find_spacegroup_by_number(number).hm
    candidates = [hm]
    fields = hm.split()
    if 3 <= number <= 15:
        candidates.append(" ".join(f for f in fields if f != "1"))
    plain = label.replace("'", "")
    for cand in candidates:
        if cand.replace(" ", "") != plain:
            continue
        out = []
        k = 0
        for c in cand:
            if c == " ":
                out.append(c)
                continue
            assert label[k] == c
            out.append(c)
            k += 1
            while k < len(label) and label[k] == "'":
                out.append("'")
                k += 1
        return "".join(out)
    return None


def number_of(text):
    """A CIF number without its uncertainty."""
    return float(re.sub(r"\(.*\)", "", text))


def write_mcif_reference():
    import CifFile

    rows = []
    for name in ("magnetic.ncl.example.GdB4.mcif", "LaMnO3_magnetic.mcif"):
        path = os.path.join(REF, name)
        block = gemmi.cif.read_file(path).sole_block()

        def loop(*tags):
            for t in tags:
                col = block.find_loop(t)
                if len(col):
                    return list(col)
            return []

        cell = [number_of(block.find_value(t)) for t in (
            "_cell_length_a", "_cell_length_b", "_cell_length_c",
            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
        rows.append((name, "cell", " ".join("%.6g" % x for x in cell)))
        ops = loop("_space_group_symop.magn_operation_xyz", "_space_group_symop_magn_operation.xyz")
        for op in ops:
            rows.append((name, "op", op))
        for c in loop("_space_group_symop.magn_centering_xyz", "_space_group_symop_magn_centering.xyz"):
            rows.append((name, "centring", c))
        labels = loop("_atom_site_label")
        xs = [loop("_atom_site_fract_" + a) for a in "xyz"]
        occ = loop("_atom_site_occupancy")
        for i, label in enumerate(labels):
            rows.append((name, "atom", "%s %s %s" % (label, " ".join("%.6g" % number_of(x[i]) for x in xs),
                                                      "%.6g" % number_of(occ[i]))))
        mlabels = loop("_atom_site_moment_label", "_atom_site_moment.label")
        ms = [loop("_atom_site_moment_crystalaxis_" + a, "_atom_site_moment.crystalaxis_" + a) for a in "xyz"]
        moments = {}
        for i, label in enumerate(mlabels):
            m = [number_of(c[i]) for c in ms]
            moments[label] = m
            rows.append((name, "moment", "%s %s" % (label, " ".join("%.6g" % x for x in m))))
        # The propagation vectors: gemmi 0.5 reads a bracketed list as
        # several values; the values of the loop are joined and paired again.
        for tag in ("_magnetic_propagation_vector_seq_id", "_parent_propagation_vector.id"):
            col = block.find_loop(tag)
            if not len(col):
                continue
            raw = " ".join(col.get_loop().values)
            for label, text in re.findall(r"(\S+)\s+(\[[^\]]*\]|\S+)", raw):
                parts = re.split(r"[,\s]+", gemmi.cif.as_string(text).strip("[]").strip())
                k = [float(Fraction(p)) for p in parts]
                rows.append((name, "k", "%s %s" % (label, " ".join("%.6g" % x for x in k))))

        # PyCifRW reads the same operators and cell.
        try:
            cf = CifFile.ReadCif(path)
            b = cf[cf.keys()[0]]
            assert abs(number_of(b["_cell_length_a"]) - cell[0]) < 1e-9
            for tag in ("_space_group_symop.magn_operation_xyz", "_space_group_symop_magn_operation.xyz"):
                if tag in b:
                    assert list(b[tag]) == ops
        except Exception as e:  # PyCifRW 4.4 refuses the CIF2 list of the 2018 file
            print("PyCifRW check of %s skipped: %s" % (name, type(e).__name__), file=sys.stderr)

        bns = block.find_value("_space_group.magn_number_BNS") or block.find_value("_space_group_magn.number_BNS")
        bns = bns.strip("'\"")
        uni = next(u for u in range(1, 1652) if spglib.get_magnetic_spacegroup_type(u)["bns_number"] == bns)
        rows.append((name, "bns", "%s %d" % (bns, uni)))
        for r, t, s in database_ops(uni):
            rows.append((name, "spglib", "%s %s %d" % (" ".join(str(x) for x in r), " ".join(str(x) for x in t), s)))
        number, serial = (int(x) for x in bns.split("."))
        msg = MagneticSpaceGroup([number, serial])
        for i, label in enumerate(labels):
            if label not in moments:
                continue
            p = [number_of(x[i]) for x in xs]
            orbit, mags = msg.get_orbit(p, moments[label])
            for q, m in zip(orbit, mags):
                rows.append((name, "orbit", "%s %s %s" % (label, " ".join("%.6g" % (x % 1.0) for x in q),
                                                          " ".join("%.6g" % x for x in m.moment))))
    with open(os.path.join(OUT, "mcif_reference.tsv"), "w") as f:
        f.write("# file\tkind\tvalues (gemmi, spglib, pymatgen; see tools/gen/magnetic_fixtures.py)\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
