#!/usr/bin/python3
"""F^2 of the published FeN2 model (COD 2242624) by cctbx direct summation.

Reads the reference CIF and its reflection file from the shared reference
folder (never copied into the repository): the atoms from the SHELX
instructions the CIF carries (full precision; the SHELX occupancy 10.5 of
the site on the centre of symmetry, its share 0.5 of the general position,
is cctbx's occupancy 1 of the site), the cell and the reflection indices
of the refln loop.  The dispersion corrections f', f'' of Fe and N at
0.30996 A (40.0 keV) come from xraylib (Fi, Fii); the CIF's _atom_type
values differ from them by less than 0.002.  cctbx (International Tables
4-Gaussian form factors, it1992)

    miller_set.structure_factors_from_scatterers(xray_structure, algorithm="direct")

gives F for every listed reflection.  The output holds the lines
"dispersion element f' f''" and one line per reflection "h k l F^2" in
the file's order: computed numbers only.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/published_f2_cctbx.py ../shared/ref/cif \
        engine/job/testdata/published_2242624_cctbx_f2.txt
"""
import os
import sys

import xraylib

from cctbx import crystal, miller, xray
from cctbx.array_family import flex


def read_model(cif_path):
    atoms, res = [], False
    cell = {}
    disp = {}
    with open(cif_path) as fh:
        lines = fh.read().splitlines()
    for i, line in enumerate(lines):
        w = line.split()
        if not w:
            continue
        if w[0].startswith("_cell_length_") or w[0].startswith("_cell_angle_"):
            cell[w[0]] = float(w[1].split("(")[0])
        if line.startswith("_shelx_res_file"):
            res = True
        if res and w[0] == "HKLF":
            res = False
        if res and len(w) == 7 and w[1] in ("1", "2"):
            occ = float(w[5]) - 10.0
            atoms.append((w[0], "Fe" if w[1] == "1" else "N",
                          (float(w[2]), float(w[3]), float(w[4])), float(w[6]), occ))
        if len(w) >= 5 and w[0] in ("Fe", "N") and w[1] == w[0] and w[4].startswith("'"):
            disp[w[0]] = (float(w[2]), float(w[3]))
    uc = tuple(cell[k] for k in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                                 "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"))
    return uc, atoms, disp


def read_indices(hkl_path):
    out = []
    with open(hkl_path) as fh:
        for line in fh:
            w = line.split()
            if len(w) == 7:
                try:
                    out.append(tuple(int(v) for v in w[:3]))
                except ValueError:
                    pass
    return out


WAVELENGTH = 0.30996
KEV_ANGSTROM = 12.398419843320026  # h c in keV A


def xraylib_dispersion(z):
    energy = KEV_ANGSTROM / WAVELENGTH
    # xraylib's f'' is negative in its sign convention.
    return xraylib.Fi(z, energy), -xraylib.Fii(z, energy)


def main(folder, path):
    uc, atoms, cif_disp = read_model(os.path.join(folder, "2242624.cif"))
    disp = {"Fe": xraylib_dispersion(26), "N": xraylib_dispersion(7)}
    for kind in disp:
        assert all(abs(a - b) < 0.002 for a, b in zip(disp[kind], cif_disp[kind])), (kind, disp, cif_disp)
    indices = read_indices(os.path.join(folder, "2242624.hkl"))
    assert len(atoms) == 3 and len(indices) == 71, (len(atoms), len(indices))
    sym = crystal.symmetry(unit_cell=uc, space_group_symbol="P -1")
    scatterers = flex.xray_scatterer()
    for label, kind, site, u, occ in atoms:
        fp, fdp = disp[kind]
        # SHELX counts a site's share of the general position, cctbx the
        # occupancy of the site itself.
        occ *= sym.space_group().order_z() / sym.special_position_settings().site_symmetry(site).multiplicity()
        scatterers.append(xray.scatterer(label=label, site=site, u=u, occupancy=occ,
                                         scattering_type=kind, fp=fp, fdp=fdp))
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    xs.scattering_type_registry(table="it1992")
    ms = miller.set(sym, flex.miller_index(indices), anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    f2 = flex.norm(f.data())
    out = ["# h k l F^2: cctbx direct summation of the published FeN2 model, f', f'' at 0.30996 A (xraylib)"]
    for kind in ("Fe", "N"):
        out.append("dispersion %s %.6f %.6f" % ((kind,) + disp[kind]))
    for (h, k, l), v in zip(indices, f2):
        out.append("%4d %4d %4d %14.6f" % (h, k, l, v))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
