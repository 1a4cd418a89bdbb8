#!/usr/bin/python3
"""Reference site counts for the cell-filling tests, from cctbx (Debian's
python3-cctbx): every Wyckoff position of the 530 settings cctbx lists, with
its multiplicity in the conventional cell and the number of centring
vectors.  Each position is given at a point of its own (the position's
special operator applied to a fixed general point) and at that point moved by
at most 1.5e-6 per coordinate, where every image of the point under its site
group stays within 1e-5 of the others.

Run by hand; the output is committed:
    /usr/bin/python3 tools/gen/cell_filling_fixtures.py

Lines of orbelin/crystal/testdata/wyckoff_sites.txt:
    group <Hermann-Mauguin symbol>|<Hall symbol>
    site <letter> <multiplicity> <centring vectors> x y z
"""
import pathlib
import random

from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "orbelin" / "crystal" / "testdata" / "wyckoff_sites.txt"
POINT = (0.1234, 0.2718, 0.3141)


def main():
    rng = random.Random(2026)
    lines = ["# Wyckoff positions of the cctbx settings (see tools/gen/cell_filling_fixtures.py)"]
    for symbol in sgtbx.space_group_symbol_iterator():
        info = sgtbx.space_group_info(group=sgtbx.space_group(symbol.hall()))
        group = info.group()
        # "P n n n :1" is written "P n n n:1" for the library's reader.
        lines.append("group %s|%s" % (info.type().lookup_symbol().replace(" :", ":"),
                                      info.type().hall_symbol()))
        table = info.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            x = pos.special_op() * POINT
            for moved in (False, True):
                y = [c + (rng.uniform(-1.5e-6, 1.5e-6) if moved else 0.0) for c in x]
                lines.append("site %s %d %d %.9f %.9f %.9f" %
                             (pos.letter(), pos.multiplicity(), group.n_ltr(), *y))
    OUT.write_text("\n".join(lines) + "\n")
    print("wrote", OUT.relative_to(ROOT), len(lines), "lines")


if __name__ == "__main__":
    main()
