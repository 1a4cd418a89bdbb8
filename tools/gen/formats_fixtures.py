#!/usr/bin/python3
"""Reference values for the CIF and SHELX structure-reader tests, from
independent libraries.

For every data block (other than data_global) of the developer-written CIFs
in orbelin/formats/testdata/cif/ and of the real CIFs in ../shared/ref/cif/
(read in place, never copied), this writes:

  block <source> <phase> <code>
  cell <a> <sa> <b> <sb> <c> <sc> <alpha> <salpha> <beta> <sbeta> <gamma> <sgamma>
  group <number of operators>
  op <r11 .. r33> <t1 t2 t3 in 24ths, 0..23>        (one line per operator)
  atom <label> <x> <y> <z> <sx> <sy> <sz> <occ> <socc> <mult> <uiso> <su>
       <beta11 beta22 beta33 beta12 beta13 beta23 | iso>

<source> is "testdata/<file>" or "ref/<file>".  The cell and the uncertainties
come from PyCifRW (get_number_with_esd), the operator set and the sites from
gemmi (the block's operator list when it has one, else its symbol; U from
_atom_site_B_iso_or_equiv / 8 pi^2 where the block gives B), the site multiplicity from cctbx (site_symmetry(...).multiplicity())
and the beta tensors from cctbx adptbx (u_cif -> u_star -> beta).

With the argument "shelx" it writes, from cctbx iotbx.shelx, the same kind of
blocks for the SHELX texts: the files of orbelin/formats/testdata/shelx/, the
".res" texts embedded in the real CIFs (_shelx_res_file) and the LATT texts of
Latt_Text below (which the tests build alike):

  shelx <source>
  cell <a> <b> <c> <alpha> <beta> <gamma>
  group / op lines as above
  atom <label> <x> <y> <z> <occ> <mult> <uiso> <beta11 .. beta23 | iso>

where occ is the chemical occupancy of cctbx (the SHELX value divided by
mult / general multiplicity).  Run by hand with the system Python
(python3-gemmi, python3-pycifrw, python3-cctbx); the output is committed:

    /usr/bin/python3 tools/gen/formats_fixtures.py > orbelin/formats/testdata/cif_reference.txt
    /usr/bin/python3 tools/gen/formats_fixtures.py shelx > orbelin/formats/testdata/shelx_reference.txt
"""
import io
import math
import os
import sys

import CifFile
import gemmi
from cctbx import adptbx, crystal, sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TESTDATA = os.path.join(ROOT, "orbelin", "formats", "testdata", "cif")


def find_shared_ref():
    d = ROOT
    while True:
        cand = os.path.join(d, "shared", "ref", "cif")
        if os.path.isdir(cand):
            return cand
        parent = os.path.dirname(d)
        if parent == d:
            return None
        d = parent


def number(value):
    v, s = CifFile.get_number_with_esd(value)
    return (0.0 if v is None else v, 0.0 if s is None else s)


def cif_item(pyblock, *names):
    for n in names:
        if n in pyblock:
            return pyblock[n]
    return None


def group_ops(block):
    """The full operator set of the block: from its operator list when it has
    one (gemmi), else from the Hermann-Mauguin symbol (gemmi, or cctbx for
    the older cubic forms such as Fm3m that gemmi does not take), else from
    the Hall symbol."""
    for tag in ("_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"):
        col = block.find_values(tag)
        if len(col):
            ops = [gemmi.Op(gemmi.cif.as_string(t)) for t in col]
            return gemmi.GroupOps(ops)
    hm = block.find_value("_symmetry_space_group_name_H-M") or block.find_value(
        "_space_group_name_H-M_alt")
    hall = block.find_value("_symmetry_space_group_name_Hall") or block.find_value(
        "_space_group_name_Hall")
    if hm and hm not in ("?", "."):
        name = gemmi.cif.as_string(hm)
        sg = gemmi.find_spacegroup_by_name(name)
        if sg is not None:
            return sg.operations()
        try:
            return gemmi.symops_from_hall(sgtbx.space_group_info(name).type().hall_symbol())
        except RuntimeError:
            pass
    if hall and hall not in ("?", "."):
        return gemmi.symops_from_hall(gemmi.cif.as_string(hall))
    raise ValueError("no symmetry in block " + block.name)


def op_line(op):
    rot = [x // gemmi.Op.DEN for row in op.rot for x in row]
    tr = [(t * 24 // gemmi.Op.DEN) % 24 for t in op.tran]
    return "op " + " ".join(str(x) for x in rot + tr)


def write_block(source, phase, block, pyblock, out):
    cell = []
    for tag in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"):
        raw = cif_item(pyblock, tag)
        default = 1.0 if "length" in tag else 90.0
        v, s = number(raw) if raw not in (None, "?", ".") else (default, 0.0)
        cell += [v, s]
    out.write("block %s %d %s\n" % (source, phase, block.name))
    out.write("cell " + " ".join("%.9g" % x for x in cell) + "\n")

    ops = group_ops(block)
    all_ops = list(ops)
    out.write("group %d\n" % len(all_ops))
    for op in all_ops:
        out.write(op_line(op) + "\n")

    uc = uctbx.unit_cell(tuple(cell[0::2]))
    sg = sgtbx.space_group()
    for op in all_ops:
        sg.expand_smx(op.triplet())
    sps = crystal.special_position_settings(
        crystal.symmetry(unit_cell=uc, space_group=sg), min_distance_sym_equiv=0.5)

    small = gemmi.make_small_structure_from_block(block)
    labels = list(pyblock.get("_atom_site_label", []))
    def column(tag):
        c = pyblock.get(tag)
        return list(c) if c is not None else None
    xs = [column("_atom_site_fract_" + a) for a in "xyz"]
    occ_col = column("_atom_site_occupancy")
    u_col = column("_atom_site_U_iso_or_equiv")
    b_col = column("_atom_site_B_iso_or_equiv")
    for k, site in enumerate(small.sites):
        sx = [number(c[k])[1] for c in xs]
        occ, socc = (1.0, 0.0)
        if occ_col is not None and occ_col[k] not in ("?", "."):
            occ, socc = number(occ_col[k])
        u, su = (0.0, 0.0)
        if u_col is not None and u_col[k] not in ("?", "."):
            u, su = number(u_col[k])
        elif b_col is not None and b_col[k] not in ("?", "."):
            b, sb = number(b_col[k])
            u, su = b / (8 * math.pi ** 2), sb / (8 * math.pi ** 2)
        f = (site.fract.x, site.fract.y, site.fract.z)
        mult = sps.site_symmetry(f).multiplicity()
        a = site.aniso
        if a.nonzero():
            u_cif = (a.u11, a.u22, a.u33, a.u12, a.u13, a.u23)
            beta = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, u_cif))
            tensor = " ".join("%.9g" % b for b in beta)
        else:
            tensor = "iso"
        out.write("atom %s %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %.9g %.9g %s\n" % (
            labels[k] if labels else site.label, f[0], f[1], f[2], sx[0], sx[1], sx[2],
            occ, socc, mult, u, su, tensor))


def write_file(path, source, out):
    doc = gemmi.cif.read(path)
    pycif = CifFile.ReadCif(path)
    phase = 0
    for block in doc:
        if block.name.lower().startswith("global"):
            continue
        phase += 1
        write_block(source, phase, block, pycif[block.name], out)


def Latt_Text(latt):
    """The SHELX text of a LATT code (the tests build the same text)."""
    if abs(latt) == 3:
        cell, symm = "CELL 0.71073 5.0 5.0 7.0 90 90 120", ""
    else:
        cell, symm = "CELL 0.71073 5.0 6.0 7.0 90 100 90", "SYMM -X,Y,-Z\n"
    return ("TITL latt %d\n%s\nLATT %d\n%sSFAC C\nUNIT 4\nFVAR 1.0\n"
            "C1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n" % (latt, cell, latt, symm))


def write_shelx(source, text, out):
    import iotbx.shelx
    xs = iotbx.shelx._cctbx_xray_structure_from(file=io.StringIO(text))
    uc = xs.unit_cell()
    out.write("shelx %s\n" % source)
    out.write("cell " + " ".join("%.9g" % x for x in uc.parameters()) + "\n")
    ops = [gemmi.Op(op.as_xyz()) for op in xs.space_group().all_ops()]
    out.write("group %d\n" % len(ops))
    for op in ops:
        out.write(op_line(op) + "\n")
    for sc in xs.scatterers():
        if sc.flags.use_u_aniso():
            beta = adptbx.u_star_as_beta(sc.u_star)
            tensor = " ".join("%.9g" % b for b in beta)
            uiso = adptbx.u_star_as_u_iso(uc, sc.u_star)
        else:
            tensor, uiso = "iso", sc.u_iso
        out.write("atom %s %.9g %.9g %.9g %.9g %d %.9g %s\n" % (
            sc.label, sc.site[0], sc.site[1], sc.site[2], sc.occupancy, sc.multiplicity(),
            uiso, tensor))


def main_shelx():
    out = sys.stdout
    out.write("# Generated by tools/gen/formats_fixtures.py shelx (cctbx iotbx.shelx)\n")
    folder = os.path.join(ROOT, "orbelin", "formats", "testdata", "shelx")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name)) as f:
            write_shelx("testdata/" + name, f.read(), out)
    for latt in (1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7):
        write_shelx("latt %d" % latt, Latt_Text(latt), out)
    ref = find_shared_ref()
    if ref is None:
        sys.exit("../shared/ref/cif not found")
    for name in sorted(os.listdir(ref)):
        if not name.endswith(".cif"):
            continue
        for block in gemmi.cif.read(os.path.join(ref, name)):
            res = block.find_value("_shelx_res_file")
            if res:
                write_shelx("ref/" + name, gemmi.cif.as_string(res), out)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "shelx":
        return main_shelx()
    out = sys.stdout
    out.write("# Generated by tools/gen/formats_fixtures.py (gemmi %s, PyCifRW, cctbx)\n"
              % gemmi.__version__)
    for name in sorted(os.listdir(TESTDATA)):
        if name.endswith(".cif"):
            write_file(os.path.join(TESTDATA, name), "testdata/" + name, out)
    ref = find_shared_ref()
    if ref is None:
        sys.exit("../shared/ref/cif not found")
    for name in sorted(os.listdir(ref)):
        if name.endswith(".cif"):
            write_file(os.path.join(ref, name), "ref/" + name, out)


main()
