#!/usr/bin/python3
"""Checks once that the SHELX instruction file the engine writes for the PbSO4
example (engine/outputs/testdata/pbso4.ins, the golden file of the writer's
test) reads in cctbx (xray.structure.from_shelx) as the example's structure:
cell, space group, every site with its position, full occupancy (the sof
less its fixed 10, scaled back by the site's multiplicity), Uiso = Biso/8pi^2
and scattering type, and a UNIT line that is the cell content.

With the file that the writer's test makes of the published structure COD
2242624 (FeN4, P -1; run the test with QUORVANE_GOLDEN_OUT=DIR, which stores
DIR/2242624.ins), the script also reads that file in cctbx and compares it
with cctbx's reading of the CIF in ../shared/ref/cif: cell, group, sites,
occupancies and Uiso.  The findings go to
engine/outputs/testdata/shelx_file_check.txt.

Run from the repository root:
    /usr/bin/python3 tools/gen/check_shelx_file.py [DIR/2242624.ins]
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
    report = ["pbso4.ins: cell, group, %d sites, occupancies, Uiso and UNIT as cctbx reads them"
              % len(xs.scatterers())]
    if len(sys.argv) > 1:
        report.append(check_published(sys.argv[1]))
    for line in report:
        print(line)
    with open(os.path.join(ROOT, "engine", "outputs", "testdata", "shelx_file_check.txt"), "w") as out:
        out.write("\n".join(report) + "\n")


def check_published(ins):
    """The engine's file of COD 2242624 against cctbx's reading of its CIF."""
    from cctbx import xray
    # shared/ref beside the checkout, in the nearest ancestor that has one.
    folder, cif = ROOT, None
    while cif is None and os.path.dirname(folder) != folder:
        folder = os.path.dirname(folder)
        candidate = os.path.join(folder, "shared", "ref", "cif", "2242624.cif")
        cif = candidate if os.path.exists(candidate) else None
    if cif is None:
        fail("2242624: shared/ref/cif/2242624.cif is not at hand")
    ref = list(xray.structure.from_cif(file_path=cif).values())[0]
    xs = xray.structure.from_shelx(file=open(ins))
    if xs.space_group().type().number() != ref.space_group().type().number():
        fail("2242624: group %s" % xs.space_group_info())
    if any(abs(a - b) > 1e-3 for a, b in zip(xs.unit_cell().parameters(), ref.unit_cell().parameters())):
        fail("2242624: cell %r" % (xs.unit_cell().parameters(),))
    refs = {sc.label.upper(): sc for sc in ref.scatterers()}
    for sc in xs.scatterers():
        r = refs.get(sc.label.upper())
        if r is None:
            fail("2242624: atom %s not in the CIF" % sc.label)
        if max(abs(u - v) for u, v in zip(sc.site, r.site)) > 1e-5:
            fail("2242624: %s position %r, CIF %r" % (sc.label, sc.site, r.site))
        if abs(sc.occupancy - r.occupancy) > 1e-5:
            fail("2242624: %s occupancy %g, CIF %g" % (sc.label, sc.occupancy, r.occupancy))
        if abs(sc.u_iso - r.u_iso) > 1e-5:
            fail("2242624: %s Uiso %g, CIF %g" % (sc.label, sc.u_iso, r.u_iso))
        if sc.scattering_type != r.scattering_type:
            fail("2242624: %s type %s, CIF %s" % (sc.label, sc.scattering_type, r.scattering_type))
    return ("2242624.ins: group %d, cell, %d sites with positions, occupancies, Uiso and types"
            " as cctbx reads the CIF" % (xs.space_group().type().number(), len(xs.scatterers())))


if __name__ == "__main__":
    main()
