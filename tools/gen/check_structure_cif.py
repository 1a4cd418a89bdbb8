#!/usr/bin/python3
"""Checks once that the structure-report CIF the engine writes for the PbSO4
example (engine/outputs/testdata/pbso4.cif, the golden file of the writer's
test) is a CIF that independent readers accept: gemmi and PyCifRW parse it,
and cctbx's iotbx.cif builds its structure back with the example's cell,
space group, positions, displacement parameters and occupancies.

Run from the repository root:  /usr/bin/python3 tools/gen/check_structure_cif.py
Exits non-zero with a message on the first disagreement.
"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CIF = os.path.join(ROOT, "engine", "outputs", "testdata", "pbso4.cif")
PCR = os.path.join(ROOT, "examples", "pbso4", "pbso4.pcr")


def fail(message):
    sys.exit("check_structure_cif: " + message)


def example_atoms():
    """Label -> (x, y, z, Biso) of the example's control file."""
    atoms = {}
    lines = open(PCR).read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith("!Atom"))
    for line in lines[start + 1:]:
        if line.startswith("!"):
            break
        words = line.split()
        if len(words) >= 7 and not words[0][0].isdigit():
            atoms[words[0]] = tuple(float(w) for w in words[2:6])
    return atoms


def main():
    import gemmi
    doc = gemmi.cif.read_file(CIF)
    names = [b.name for b in doc]
    if names != ["global", "PbSO4_(anglesite)"]:
        fail("gemmi blocks %r" % names)
    block = doc.find_block("PbSO4_(anglesite)")
    small = gemmi.make_small_structure_from_block(block)
    if small.spacegroup_hm.replace(" ", "") != "Pnma":
        fail("gemmi space group %r" % small.spacegroup_hm)

    import CifFile
    pycif = CifFile.ReadCif(CIF)
    if sorted(k.lower() for k in pycif.keys()) != ["global", "pbso4_(anglesite)"]:
        fail("PyCifRW blocks %r" % list(pycif.keys()))
    if pycif["PbSO4_(anglesite)"]["_symmetry_space_group_name_H-M"] != "P n m a":
        fail("PyCifRW space group")

    import iotbx.cif
    structures = iotbx.cif.reader(file_path=CIF).build_crystal_structures()
    xs = structures["PbSO4_(anglesite)"]
    if xs.space_group_info().type().number() != 62:
        fail("cctbx space group %s" % xs.space_group_info())
    cell = xs.unit_cell().parameters()
    want_cell = (8.486784, 5.401318, 6.964567, 90, 90, 90)
    if any(abs(a - b) > 2e-5 for a, b in zip(cell, want_cell)):
        fail("cctbx cell %r" % (cell,))
    atoms = example_atoms()
    seen = set()
    for sc in xs.scatterers():
        x, y, z, b = atoms[sc.label]
        # A value is written to the last digit its uncertainty needs (the
        # golden file's are 0.0001 n for parameter n): three decimals here.
        if any(abs(a - w) > 5.1e-4 for a, w in zip(sc.site, (x, y, z))):
            fail("cctbx site of %s: %r" % (sc.label, sc.site))
        if abs(sc.u_iso - b / (8 * math.pi ** 2)) > 1e-4:
            fail("cctbx U of %s: %r" % (sc.label, sc.u_iso))
        if abs(sc.occupancy - 1.0) > 1e-4:
            fail("cctbx occupancy of %s: %r" % (sc.label, sc.occupancy))
        seen.add(sc.label)
    if seen != set(atoms):
        fail("cctbx atoms %r" % sorted(seen))
    # Whole-cell content agrees with PbSO4, Z = 4.
    counts = {}
    table = xs.site_symmetry_table()
    for i, sc in enumerate(xs.scatterers()):
        counts[sc.scattering_type] = (counts.get(sc.scattering_type, 0) +
                                      table.get(i).multiplicity() * sc.occupancy)
    if {k: round(v) for k, v in counts.items()} != {"Pb": 4, "S": 4, "O": 16}:
        fail("cctbx cell content %r" % counts)
    print("check_structure_cif: %s parses in gemmi and PyCifRW; cctbx reads %d atoms back" %
          (os.path.relpath(CIF, ROOT), len(seen)))


if __name__ == "__main__":
    main()
