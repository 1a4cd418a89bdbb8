#!/usr/bin/python3
"""Squared structure factors from cctbx for the search's structure-factor sums.

Three cases, each a cell, a space group, species with their X-ray form-factor
coefficients (International Tables 1992, four Gaussians and c, from cctbx's
tables), atoms and reflections with |F(h)|^2:

  centric    PbSO4 in P n m a, X-rays, no dispersion;
  acentric   three atoms in P 21 21 21 with f' and f'' and one anisotropic
             atom (beta = 2 pi^2 U*), |F(h)|^2 without the Friedel average;
  electron   the same atoms, electrons: the Mott-Bethe factor
             0.023934 (Z - f_x(s)) / s^2 of the same X-ray f, no dispersion,
             summed per species from cctbx's unit-form-factor sums.

F from cctbx xray.structure.structure_factors(algorithm="direct").  Run by hand
with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/anneal_sums_fixture.py engine/search/testdata/sums_cctbx.txt
"""
import math
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

Z = {"Pb": 82, "S": 16, "O": 8, "Fe": 26, "N": 7}

CASES = [
    ("centric", (8.4868, 5.4013, 6.9646, 90, 90, 90), "P n m a", False, 1.6,
     {"Pb": (0.0, 0.0), "S": (0.0, 0.0), "O": (0.0, 0.0)},
     [("Pb", "Pb", (0.1919, 0.25, 0.1632), 1.83, None),
      ("S", "S", (0.0694, 0.25, 0.6797), 1.09, None),
      ("O1", "O", (0.9120, 0.25, 0.5915), 2.42, None),
      ("O2", "O", (0.1975, 0.25, 0.5393), 1.96, None),
      ("O3", "O", (0.0852, 0.0243, 0.8048), 1.71, None)]),
    ("acentric", (5.123, 6.789, 7.456, 90, 90, 90), "P 21 21 21", False, 1.4,
     {"Fe": (-1.2, 3.2), "O": (0.05, 0.03), "N": (0.03, 0.02)},
     [("Fe", "Fe", (0.1234, 0.2345, 0.3456), 0.0, (0.008, 0.011, 0.006, 0.001, -0.0015, 0.002)),
      ("O1", "O", (0.4567, 0.0789, 0.8123), 0.9, None),
      ("N1", "N", (0.7311, 0.6402, 0.1977), 1.2, None)]),
    ("electron", (5.123, 6.789, 7.456, 90, 90, 90), "P 21 21 21", True, 1.4,
     {"Fe": (0.0, 0.0), "O": (0.0, 0.0), "N": (0.0, 0.0)},
     [("Fe", "Fe", (0.1234, 0.2345, 0.3456), 0.45, None),
      ("O1", "O", (0.4567, 0.0789, 0.8123), 0.9, None),
      ("N1", "N", (0.7311, 0.6402, 0.1977), 1.2, None)]),
]


def structure(symm, atoms, disp, unit=False):
    sc = flex.xray_scatterer()
    for label, sp, site, b, u in atoms:
        s = xray.scatterer(label=label, site=site, b=b)
        if u is not None:
            s = xray.scatterer(label=label, site=site, u=(0, 0, 0, 0, 0, 0))
            s.flags.set_use_u_aniso(True)
            s.flags.set_use_u_iso(False)
        s.scattering_type = sp
        if not unit:
            s.fp, s.fdp = disp[sp]
        sc.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=sc)
    for (label, sp, site, b, u), s in zip(atoms, xs.scatterers()):
        if u is not None:
            # beta = 2 pi^2 U*, so U* = beta / (2 pi^2).
            s.u_star = tuple(v / (2 * math.pi ** 2) for v in u)
    if unit:
        xs.scattering_type_registry(custom_dict={sp: xray_scattering.gaussian(1.0) for _, sp, *_ in atoms})
    else:
        xs.scattering_type_registry(table="it1992")
    return xs


def main(path):
    out = []
    for name, cell, group, electrons, dmin, disp, atoms in CASES:
        symm = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
        xs = structure(symm, atoms, disp)
        mset = miller.build_set(crystal_symmetry=symm, anomalous_flag=True, d_min=dmin)
        out.append("case %s" % name)
        out.append("cell %.4f %.4f %.4f %.2f %.2f %.2f" % cell)
        out.append("group %s" % group)
        out.append("electrons %d" % int(electrons))
        for sp in sorted(set(a[1] for a in atoms)):
            g = xray_scattering.it1992(sp).fetch()
            co = []
            for a, b in zip(g.array_of_a(), g.array_of_b()):
                co += [a, b]
            out.append("species %s %s %.6f %d %.4f %.4f" % (sp, " ".join("%.6f" % v for v in co), g.c(), Z[sp],
                                                          disp[sp][0], disp[sp][1]))
        sites = xs.site_symmetry_table()
        order = symm.space_group().order_z()
        for i, (label, sp, site, b, u) in enumerate(atoms):
            occ = sites.get(i).multiplicity() / order
            beta = u if u is not None else (0, 0, 0, 0, 0, 0)
            out.append("atom %s %s %.4f %.4f %.4f %.3f %.6f %s" % (label, sp, site[0], site[1], site[2], b, occ,
                                                                  " ".join("%.6f" % v for v in beta)))
        if electrons:
            species = sorted(set(a[1] for a in atoms))
            parts = {}
            for sp in species:
                sel = flex.bool([a[1] == sp for a in atoms])
                sub = structure(symm, atoms, disp, unit=True).select(sel)
                parts[sp] = mset.structure_factors_from_scatterers(xray_structure=sub, algorithm="direct").f_calc().data()
            for k, hkl in enumerate(mset.indices()):
                s2 = (0.5 / mset.unit_cell().d(hkl)) ** 2
                F = 0j
                for sp in species:
                    g = xray_scattering.it1992(sp).fetch()
                    fx = g.at_stol_sq(s2)
                    F += 0.023934 * (Z[sp] - fx) / s2 * parts[sp][k]
                out.append("ref %d %d %d %.6e" % (hkl[0], hkl[1], hkl[2], abs(F) ** 2))
        else:
            f = mset.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
            for hkl, F in zip(f.indices(), f.data()):
                out.append("ref %d %d %d %.6e" % (hkl[0], hkl[1], hkl[2], abs(F) ** 2))
        out.append("end")
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
