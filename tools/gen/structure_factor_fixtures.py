#!/usr/bin/python3
"""Reference structure factors for the structure-factor tests, from cctbx.

Four generated structures (a C 2/c cell with atoms on two-fold axes and on
centres, an I-centred centrosymmetric cell, P 21 21 21 with strong f'', and
P n n n with the origin at 222, whose centres lie off the origin) into
reference_structures.tsv and, when the reference CIFs are at hand beside the
data folder, the structures of ../shared/ref/cif/ as cctbx builds them into
reference_cifs.tsv.  For every reflection of a box, systematic absences
included, the files give

  X-rays     cctbx xray.structure.structure_factors(algorithm="direct") with
             the it1992 table (custom Gaussians from the data file for the
             rows cctbx does not have) and f', f'' of the data file's
             anomalous table at the column whose K-alpha1 line is nearest the
             wavelength; also (|F(h)|^2 + |F(-h)|^2) / 2 and |F(h)|^2;
  neutrons   the same with table="neutron", converted from fm to 1e-12 cm;
  electrons  a numpy sum over cctbx's all_ops with the Mott-Bethe amplitude
             0.023934 (Z - f0(s)) / s^2 of the data file's coefficients
             ("exact"), and cctbx with table="electron" ("loose").

Occupancies are written in the module's convention, chemical occupancy x
site multiplicity / general multiplicity (cctbx site_symmetry_table), and
displacement tensors as the beta coefficients of exp(-h' beta h) (adptbx).

Run by hand with the system Python (python3-cctbx, python3-numpy); the
output is committed:

    /usr/bin/python3 tools/gen/structure_factor_fixtures.py \
        ../shared/data orbelin/structurefactors/testdata
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, miller, sgtbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

KALPHA1 = [2.28988, 1.93631, 1.54059, 0.70932, 0.55942]  # Cr Fe Cu Mo Ag


def read_tsv(path):
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        return [dict(zip(header, line.rstrip("\n").split("\t"))) for line in f if line.strip()]


class Tables:
    def __init__(self, data):
        self.ff = {r["key"]: r for r in read_tsv(os.path.join(data, "xray_ff.tsv"))}
        self.anom = {r["key"]: r for r in read_tsv(os.path.join(data, "anomalous.tsv"))}

    def gaussian(self, key):
        r = self.ff[key]
        a = [float(r["a%d" % i]) for i in range(1, 5)]
        b = [float(r["b%d" % i]) for i in range(1, 5)]
        return a, b, float(r["c"]), int(r["Z"])

    def f0(self, key, s):
        a, b, c, _ = self.gaussian(key)
        return c + sum(ai * math.exp(-bi * s * s) for ai, bi in zip(a, b))

    def anomalous(self, chem, wavelength):
        column = min(range(5), key=lambda k: (abs(wavelength - KALPHA1[k]), k))
        r = self.anom.get(chem.lower())
        if r is None:
            return 0.0, 0.0
        names = ["Cr", "Fe", "Cu", "Mo", "Ag"]
        return float(r["fp_" + names[column]]), float(r["fpp_" + names[column]])


# Module key (lower case) -> cctbx it1992 label; None: custom Gaussian.
def cctbx_label(key):
    k = key.strip()
    if k in ("o-2", "ze", "d"):
        return None
    if "+" in k or "-" in k:
        sign = "+" if "+" in k else "-"
        el, q = k.split(sign)
        return el.capitalize() + q + sign
    return k.capitalize()


class Atom:
    def __init__(self, label, sfac, chem, x, occ, biso, u_cif=None):
        self.label, self.sfac, self.chem = label, sfac, chem
        self.x, self.occ, self.biso, self.u_cif = x, occ, biso, u_cif


def build(cell, hall, atoms):
    cs = crystal.symmetry(unit_cell=cell, space_group_info=sgtbx.space_group_info("Hall: " + hall))
    scatterers = flex.xray_scatterer()
    for a in atoms:
        scatterers.append(xray.scatterer(a.label, a.x, u=adptbx.b_as_u(a.biso), occupancy=a.occ,
                                         scattering_type=a.sfac))
    s = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    for sc, a in zip(s.scatterers(), atoms):
        if a.u_cif is not None:
            sc.flags.set_use_u_aniso(True)
            sc.u_star = adptbx.u_cif_as_u_star(cs.unit_cell(), a.u_cif)
            sc.flags.set_use_u_iso(a.biso != 0.0)
    return cs, s


def registry(s, atoms, tables, table):
    reg = s.scattering_type_registry(table=table, types_without_a_scattering_contribution=[],
                                     custom_dict=custom_gaussians(atoms, tables)
                                     if table == "it1992" else None)
    return reg


def custom_gaussians(atoms, tables):
    d = {}
    for a in atoms:
        if cctbx_label(a.sfac.lower()) is None:
            ga, gb, c, _ = tables.gaussian(a.sfac.lower())
            d[a.sfac] = xray_scattering.gaussian(ga, gb, c)
    return d


def f_calc(cs, s, indices, table, atoms, tables, wavelength):
    t = s.deep_copy_scatterers()
    for sc, a in zip(t.scatterers(), atoms):
        if table == "it1992":
            sc.fp, sc.fdp = tables.anomalous(a.chem, wavelength)
            if cctbx_label(a.sfac.lower()) is not None:
                sc.scattering_type = cctbx_label(a.sfac.lower())
        elif table == "neutron":
            sc.scattering_type = a.chem
        else:
            sc.scattering_type = a.chem
    if table == "it1992":
        t.scattering_type_registry(table=table, custom_dict=custom_gaussians(atoms, tables))
    else:
        t.scattering_type_registry(table=table)
    ms = miller.set(cs, flex.miller_index(indices), anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(t, algorithm="direct").f_calc().data()
    return [v * lattice_factor(cs, h) for v, h in zip(f, indices)]


def lattice_factor(cs, h):
    """1 for a reflection the centring allows, 0 for one it forbids.

    cctbx's direct summation runs over the operators without the centring
    translations and multiplies by their number, which is right only for the
    allowed reflections; the forbidden ones are 0 (as the sum over all_ops
    of the electron reference confirms)."""
    sg = cs.space_group()
    total = sum(math.cos(2 * math.pi * sum(hi * ti for hi, ti in zip(h, t.as_double())))
                for t in sg.ltr())
    return round(total) / sg.n_ltr()


def electron_exact(cs, atoms, occ_mod, indices, tables):
    ops = cs.space_group().all_ops()
    uc = cs.unit_cell()
    out = []
    for h in indices:
        s = math.sqrt(uc.d_star_sq(h)) / 2.0
        f = 0j
        for a, o in zip(atoms, occ_mod):
            _, _, _, z = tables.gaussian(a.sfac.lower())
            fe = 0.023934 * (z - tables.f0(a.sfac.lower(), s)) / (s * s)
            w = o * math.exp(-a.biso * s * s)
            beta = None
            if a.u_cif is not None:
                beta = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, a.u_cif))
            for op in ops:
                r = np.array(op.r().as_double()).reshape(3, 3)
                t = np.array(op.t().as_double())
                hr = np.array(h, dtype=float) @ r
                phase = 2 * math.pi * (hr @ np.array(a.x) + np.array(h) @ t)
                tf = 1.0
                if beta is not None:
                    b11, b22, b33, b12, b13, b23 = beta
                    tf = math.exp(-(b11 * hr[0] ** 2 + b22 * hr[1] ** 2 + b33 * hr[2] ** 2 +
                                    2 * b12 * hr[0] * hr[1] + 2 * b13 * hr[0] * hr[2] +
                                    2 * b23 * hr[1] * hr[2]))
                f += fe * w * tf * complex(math.cos(phase), math.sin(phase))
        out.append(f)
    return out


def box(cs, hmax, smax):
    uc = cs.unit_cell()
    out = []
    for h in range(-hmax, hmax + 1):
        for k in range(-hmax, hmax + 1):
            for l in range(-hmax, hmax + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = math.sqrt(uc.d_star_sq((h, k, l))) / 2.0
                if s <= smax:
                    out.append((h, k, l))
    return out


def write_structure(out, name, cell, hall, atoms, wavelength, indices, tables, cs=None, s=None):
    if cs is None:
        cs, s = build(cell, hall, atoms)
    sst = s.site_symmetry_table()
    order = cs.space_group().order_z()
    occ_mod = [a.occ * sst.get(i).multiplicity() / order for i, a in enumerate(atoms)]
    uc = cs.unit_cell()
    minus = [(-h, -k, -l) for h, k, l in indices]
    fx = f_calc(cs, s, indices, "it1992", atoms, tables, wavelength)
    fx_minus = f_calc(cs, s, minus, "it1992", atoms, tables, wavelength)
    fn = f_calc(cs, s, indices, "neutron", atoms, tables, wavelength)
    fe = electron_exact(cs, atoms, occ_mod, indices, tables)
    # cctbx's electron table has neutral atoms only: no loose comparison for
    # a structure with ions.
    ions = any("+" in a.sfac or "-" in a.sfac for a in atoms)
    fel = [complex(math.nan, math.nan)] * len(indices) if ions else \
        f_calc(cs, s, indices, "electron", atoms, tables, wavelength)
    out.write("structure\t%s\n" % name)
    out.write("cell\t%s\n" % "\t".join("%.6g" % v for v in uc.parameters()))
    out.write("group\t%s\n" % hall)
    out.write("wavelength\t%.5f\n" % wavelength)
    for i, a in enumerate(atoms):
        beta = [0.0] * 6
        kind = "isotr"
        if a.u_cif is not None:
            kind = "aniso"
            beta = adptbx.u_star_as_beta(s.scatterers()[i].u_star)
        fields = [a.label, a.sfac, a.chem] + ["%.6f" % v for v in a.x] + \
                 ["%.8f" % occ_mod[i], "%.5f" % a.biso, kind] + ["%.8e" % v for v in beta]
        out.write("atom\t%s\n" % "\t".join(fields))
    out.write("reflections\th\tk\tl\ts\tx_a\tx_b\tpowder\tsingle\tn_a\tn_b\te_a\te_b"
              "\tel_a\tel_b\n")
    for j, h in enumerate(indices):
        sv = math.sqrt(uc.d_star_sq(h)) / 2.0
        powder = (abs(fx[j]) ** 2 + abs(fx_minus[j]) ** 2) / 2.0
        fields = ["%d" % v for v in h] + ["%.7f" % sv]
        for v in (fx[j].real, fx[j].imag, powder, abs(fx[j]) ** 2, fn[j].real / 10,
                  fn[j].imag / 10, fe[j].real, fe[j].imag, fel[j].real, fel[j].imag):
            fields.append("nan" if math.isnan(v) else "%.9g" % (0.0 if abs(v) < 1e-9 else v))
        out.write("refl\t%s\n" % "\t".join(fields))
    out.write("end\n")


def generated(out, tables):
    # C 2/c: Fe on the two-fold axis (4e), Ni on a centre (4a), O2- on a
    # centre off the origin (4c), two general atoms; anisotropic Fe and Cl.
    atoms = [
        Atom("Fe1", "Fe+3", "Fe", (0.0, 0.31, 0.25), 1.0, 0.3, (0.011, 0.014, 0.009, 0, 0.002, 0)),
        Atom("Ni1", "Ni", "Ni", (0.0, 0.0, 0.0), 1.0, 0.4),
        Atom("O1", "O", "O", (0.123, 0.087, 0.371), 1.0, 0.7),
        Atom("O2", "O-2", "O", (0.25, 0.25, 0.0), 0.9, 0.6),
        Atom("Cl1", "Cl-1", "Cl", (0.41, 0.17, 0.13), 1.0, 0.0,
             (0.021, 0.017, 0.025, 0.003, -0.004, 0.002)),
    ]
    cell = (9.2, 6.1, 10.4, 90, 104.5, 90)
    cs, _ = build(cell, "-C 2yc", atoms)
    write_structure(out, "C2/c", cell, "-C 2yc", atoms, 1.5406, box(cs, 3, 0.42), tables)

    # I 4/m: Sr on 4/m (2a), Ti on -4 (4d), O on the mirror (8h), one
    # general O; m = 4.
    atoms = [
        Atom("Sr1", "Sr", "Sr", (0.0, 0.0, 0.0), 1.0, 0.5),
        Atom("Ti1", "Ti", "Ti", (0.0, 0.5, 0.25), 1.0, 0.35),
        Atom("O1", "O", "O", (0.21, 0.33, 0.0), 1.0, 0.8),
        Atom("O2", "O", "O", (0.11, 0.27, 0.19), 0.5, 0.9, (0.012, 0.010, 0.015, 0.001, 0.002, -0.001)),
    ]
    cell = (7.3, 7.3, 5.1, 90, 90, 90)
    cs, _ = build(cell, "-I 4", atoms)
    write_structure(out, "I4/m", cell, "-I 4", atoms, 0.7093, box(cs, 3, 0.45), tables)

    # P 21 21 21 at Cu K-alpha: Fe and Br with large f''.
    atoms = [
        Atom("Br1", "Br", "Br", (0.113, 0.217, 0.061), 1.0, 1.1),
        Atom("Fe1", "Fe", "Fe", (0.371, 0.052, 0.304), 1.0, 0.6, (0.012, 0.009, 0.014, 0.002, -0.001, 0.003)),
        Atom("N1", "N", "N", (0.62, 0.41, 0.18), 1.0, 1.3),
        Atom("C1", "C", "C", (0.83, 0.29, 0.47), 1.0, 1.5),
        Atom("O1", "O", "O", (0.05, 0.77, 0.39), 0.8, 1.2),
    ]
    cell = (6.2, 7.9, 11.3, 90, 90, 90)
    cs, _ = build(cell, "P 2ac 2ab", atoms)
    write_structure(out, "P212121", cell, "P 2ac 2ab", atoms, 1.5406, box(cs, 2, 0.35), tables)

    # P n n n, origin choice 1 (222 at the origin, centres at 1/4 1/4 1/4).
    atoms = [
        Atom("Zn1", "Zn", "Zn", (0.25, 0.25, 0.25), 1.0, 0.5),
        Atom("S1", "S", "S", (0.0, 0.0, 0.0), 1.0, 0.6),
        Atom("O1", "O", "O", (0.137, 0.042, 0.389), 1.0, 0.9),
        Atom("O2", "O", "O", (0.31, 0.46, 0.08), 1.0, 0.8, (0.010, 0.013, 0.011, 0.002, 0.0, -0.002)),
    ]
    cell = (8.1, 8.9, 7.7, 90, 90, 90)
    cs, _ = build(cell, "P 2 2 -1n", atoms)
    write_structure(out, "Pnnn:1", cell, "P 2 2 -1n", atoms, 0.7093, box(cs, 2, 0.32), tables)


# The real structures of ../shared/ref/cif/ (read in place by the tests
# through the library's CIF reader), with the symmetry and occupancies that
# iotbx.cif builds from each.  Scattering types are the neutral elements (the
# ionic type symbols of the files name rows that neither table has).
REF_CIFS = ["2013551", "4003024", "1011031", "2242624"]


def cif_number(text):
    return float(text.split("(")[0])


def ref_cif_structures(out, tables, cifdir):
    import iotbx.cif
    for code in REF_CIFS:
        path = os.path.join(cifdir, code + ".cif")
        xs = list(iotbx.cif.reader(file_path=path).build_crystal_structures().values())[0]
        block = list(iotbx.cif.reader(file_path=path).model().values())[0]
        # The sites and displacements as the file writes them: cctbx moves
        # sites onto their special positions (0.3333 to 1/3) and averages
        # U_ij over the site symmetry, the library's reader takes them as
        # written, and the comparison is of structure factors of one input.
        raw_x = {l: tuple(cif_number(block["_atom_site_fract_" + c][i]) for c in "xyz")
                 for i, l in enumerate(block["_atom_site_label"])}
        raw_u = {}
        if "_atom_site_aniso_label" in block:
            for i, l in enumerate(block["_atom_site_aniso_label"]):
                raw_u[l] = tuple(cif_number(block["_atom_site_aniso_U_" + ij][i])
                                 for ij in ("11", "22", "33", "12", "13", "23"))
        atoms = []
        for sc in xs.scatterers():
            chem = sc.scattering_type.rstrip("+-0123456789")
            u_cif = raw_u.get(sc.label) if sc.flags.use_u_aniso() else None
            biso = 0.0 if u_cif is not None else adptbx.u_as_b(sc.u_iso)
            atoms.append(Atom(sc.label, chem, chem, raw_x[sc.label], sc.occupancy, biso, u_cif))
        hall = xs.space_group().type().hall_symbol().strip()
        cs, s = build(xs.unit_cell().parameters(), hall, atoms)
        for sc, a in zip(s.scatterers(), atoms):
            sc.site = a.x
        write_structure(out, code, None, hall, atoms, 1.5406, box(cs, 3, 0.5), tables, cs, s)


def main():
    data, outdir = sys.argv[1], sys.argv[2]
    tables = Tables(data)
    cifdir = os.path.join(data, "..", "ref", "cif")
    if os.path.isdir(cifdir):
        with open(os.path.join(outdir, "reference_cifs.tsv"), "w") as out:
            out.write("# Written by tools/gen/structure_factor_fixtures.py from cctbx; do not edit.\n")
            out.write("# The structures of ../shared/ref/cif/ as cctbx builds them; layout as in "
                      "reference_structures.tsv.\n")
            ref_cif_structures(out, tables, cifdir)
    with open(os.path.join(outdir, "reference_structures.tsv"), "w") as out:
        out.write("# Written by tools/gen/structure_factor_fixtures.py from cctbx; do not edit.\n")
        out.write("# atom: label sfac chem x y z occupancy(module) biso kind b11 b22 b33 b12 b13 b23\n")
        out.write("# refl: h k l s, X-ray A B (|F(h)|^2+|F(-h)|^2)/2 |F(h)|^2, neutron A B (1e-12 cm),"
                  " electron A B (Mott-Bethe), electron A B (cctbx electron table)\n")
        generated(out, tables)


if __name__ == "__main__":
    main()
