#!/usr/bin/python3
"""Checks once that the SHELX instruction file the engine writes for the PbSO4
example (engine/outputs/testdata/pbso4.ins, the golden file of the writer's
test) reads in cctbx (xray.structure.from_shelx) as the example's structure:
cell, space group, every site with its position, full occupancy (the sof
less its fixed 10, scaled back by the site's multiplicity), Uiso = Biso/8pi^2
and scattering type, and a UNIT line that is the cell content.

Run from the repository root:  /usr/bin/python3 tools/gen/check_shelx_file.py
Exits non-zero with a message on the first disagreement.
"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INS = os.path.join(ROOT, "engine", "outputs", "testdata", "pbso4.ins")
PCR = os.path.join(ROOT, "examples", "pbso4", "pbso4.pcr")


def fail(message):
    sys.exit("check_shelx_file: " + message)


def example_atoms():
    """Label -> (type, x, y, z, Biso) of the example's control file."""
    atoms = {}
    lines = open(PCR).read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith("!Atom"))
    for line in lines[start + 1:]:
        if line.startswith("!"):
            break
        words = line.split()
        if len(words) >= 7 and not words[0][0].isdigit():
            atoms[words[0].upper()] = (words[1].capitalize(),) + tuple(float(w) for w in words[2:6])
    return atoms


def main():
    from cctbx import xray
    xs = xray.structure.from_shelx(file=open(INS))
    if str(xs.space_group_info()) != "P n m a":
        fail("space group %s" % xs.space_group_info())
    cell = xs.unit_cell().parameters()
    if any(abs(a - b) > 1e-4 for a, b in zip(cell, (8.4868, 5.4013, 6.9646, 90, 90, 90))):
        fail("cell %r" % (cell,))
    want = example_atoms()
    content = {}
    for sc in xs.scatterers():
        if sc.label not in want:
            fail("atom %s not in the example" % sc.label)
        typ, x, y, z, b = want[sc.label]
        if max(abs(u - v) for u, v in zip(sc.site, (x, y, z))) > 1e-5:
            fail("%s position %r" % (sc.label, sc.site))
        if abs(sc.occupancy - 1.0) > 1e-5:
            fail("%s occupancy %g" % (sc.label, sc.occupancy))
        if abs(sc.u_iso - b / (8 * math.pi ** 2)) > 1e-5:
            fail("%s Uiso %g" % (sc.label, sc.u_iso))
        if sc.scattering_type != typ:
            fail("%s type %s" % (sc.label, sc.scattering_type))
        content[typ] = content.get(typ, 0) + sc.multiplicity() * sc.occupancy
    unit = next(l for l in open(INS) if l.startswith("UNIT")).split()[1:]
    sfac = next(l for l in open(INS) if l.startswith("SFAC")).split()[1:]
    for s, u in zip(sfac, unit):
        if round(content[s.capitalize()]) != int(u):
            fail("UNIT %s %s, cell content %g" % (s, u, content[s.capitalize()]))
    print("pbso4.ins: cell, group, %d sites, occupancies, Uiso and UNIT as cctbx reads them"
          % len(xs.scatterers()))


if __name__ == "__main__":
    main()
