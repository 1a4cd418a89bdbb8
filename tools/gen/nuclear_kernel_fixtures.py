#!/usr/bin/python3
"""Reference |F|^2 of the engine's nuclear structure-factor kernel, from cctbx.

Seven structures: PbSO4 (P n m a, X-rays with f', f''), corundum (R -3 c,
neutrons), a C 2/c cell with atoms on two-fold axes and on centres
(neutrons, one negative scattering length), a P -1 cell with anisotropic
displacement parameters (X-rays), an acentric P 21 21 21 cell with
strong f'' (X-rays, where the Friedel average and |F(h)|^2 differ), and two
groups in origin choice 1, whose centre lies off the origin: spinel MgAl2O4
in F d -3 m:1 (X-rays) and litharge PbO in P 4/n m m:1 (neutrons).  For a
sample of the reflections of each up to a d-spacing:

  cctbx xray.structure.structure_factors(algorithm="direct"), the X-ray form
  factors as the it1992 Gaussians (whose coefficients the file gives, so the
  engine uses the same ones), the neutron lengths as constant Gaussians;
  "friedel" = (|F(h)|^2 + |F(-h)|^2) / 2 and "exact" = |F(h)|^2.

Occupancies are written in the engine's convention (chemical occupancy x
site multiplicity / general multiplicity) and the displacement tensors as
beta coefficients (u_star x 2 pi^2).

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/nuclear_kernel_fixtures.py \
        engine/structure_factors/testdata/kernel_structures.txt
"""
import math
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

# (label, type, x, y, z, B, occupancy, u_star or None)
STRUCTURES = [
    {
        "name": "pbso4", "group": "P n m a", "cell": (8.4800, 5.3970, 6.9590, 90, 90, 90),
        "radiation": "xray", "dmin": 1.3,
        "species": {"Pb": (-4.07, 8.51), "S": (0.32, 0.56), "O": (0.05, 0.03)},
        "atoms": [
            ("Pb", "Pb", 0.18790, 0.25000, 0.16720, 1.48, 1.0, None),
            ("S", "S", 0.06540, 0.25000, 0.68370, 0.74, 1.0, None),
            ("O1", "O", 0.90800, 0.25000, 0.59550, 2.07, 1.0, None),
            ("O2", "O", 0.19350, 0.25000, 0.54330, 1.61, 1.0, None),
            ("O3", "O", 0.08120, 0.02730, 0.80880, 1.36, 1.0, None),
        ],
    },
    {
        "name": "corundum", "group": "R -3 c", "cell": (4.7589, 4.7589, 12.9910, 90, 90, 120),
        "radiation": "neutron", "dmin": 0.9,
        "species": {"Al": 0.3449, "O": 0.5803},
        "atoms": [
            ("Al", "Al", 0.0, 0.0, 0.35216, 0.28, 1.0, None),
            ("O", "O", 0.30624, 0.0, 0.25, 0.33, 1.0, None),
        ],
    },
    {
        "name": "c2c", "group": "C 1 2/c 1", "cell": (9.10, 8.20, 5.30, 90, 106.5, 90),
        "radiation": "neutron", "dmin": 1.1,
        "species": {"Ti": -0.3438, "O": 0.5803, "Na": 0.363},
        "atoms": [
            ("Ti1", "Ti", 0.0, 0.31, 0.25, 0.50, 1.0, None),   # on the two-fold axis
            ("Na1", "Na", 0.0, 0.0, 0.0, 1.10, 0.8, None),     # on a centre
            ("O1", "O", 0.12, 0.41, 0.07, 0.70, 1.0, None),
            ("O2", "O", 0.33, 0.15, 0.38, 0.90, 1.0, None),
        ],
    },
    {
        "name": "p1bar", "group": "P -1", "cell": (5.50, 6.20, 7.10, 82.0, 97.0, 103.0),
        "radiation": "xray", "dmin": 1.4,
        "species": {"Fe": (-1.13, 3.20), "O": (0.05, 0.03), "C": (0.02, 0.01)},
        "atoms": [
            ("Fe1", "Fe", 0.21, 0.33, 0.12, 0.0, 1.0, (0.0060, 0.0045, 0.0038, 0.0008, -0.0005, 0.0011)),
            ("O1", "O", 0.41, 0.12, 0.37, 0.0, 1.0, (0.0110, 0.0080, 0.0075, 0.0020, 0.0015, -0.0012)),
            ("C1", "C", 0.71, 0.62, 0.83, 1.20, 0.7, None),
            ("O2", "O", 0.0, 0.5, 0.5, 0.0, 1.0, (0.0090, 0.0070, 0.0060, 0.0010, 0.0010, 0.0010)),
        ],
    },
    {
        "name": "p212121", "group": "P 21 21 21", "cell": (6.10, 7.30, 8.40, 90, 90, 90),
        "radiation": "xray", "dmin": 1.5,
        "species": {"Br": (-0.77, 1.28), "Ni": (-2.96, 0.51), "N": (0.03, 0.02)},
        "atoms": [
            ("Br1", "Br", 0.131, 0.222, 0.313, 1.10, 1.0, None),
            ("Ni1", "Ni", 0.422, 0.071, 0.643, 0.80, 1.0, None),
            ("N1", "N", 0.715, 0.566, 0.912, 1.50, 1.0, None),
        ],
    },
    {
        "name": "spinel1", "group": "F d -3 m :1", "cell": (8.0831, 8.0831, 8.0831, 90, 90, 90),
        "radiation": "xray", "dmin": 1.0,
        "species": {"Mg": (0.17, 0.18), "Al": (0.20, 0.25), "O": (0.05, 0.03)},
        "atoms": [
            ("Mg", "Mg", 0.0, 0.0, 0.0, 0.50, 1.0, None),
            ("Al", "Al", 0.625, 0.625, 0.625, 0.40, 1.0, None),
            ("O", "O", 0.3874, 0.3874, 0.3874, 0.60, 1.0, None),
        ],
    },
    {
        "name": "pbo1", "group": "P 4/n m m :1", "cell": (3.9759, 3.9759, 5.0231, 90, 90, 90),
        "radiation": "neutron", "dmin": 0.9,
        "species": {"Pb": 0.9405, "O": 0.5803},
        "atoms": [
            ("Pb", "Pb", 0.0, 0.5, 0.2385, 0.80, 1.0, None),
            ("O", "O", 0.0, 0.0, 0.0, 0.60, 1.0, None),
        ],
    },
]


def build(s):
    sym = crystal.symmetry(unit_cell=s["cell"], space_group_symbol=s["group"])
    scatterers = flex.xray_scatterer()
    for label, typ, x, y, z, b, occ, ustar in s["atoms"]:
        sc = xray.scatterer(label=label, site=(x, y, z), u=b / (8 * math.pi ** 2), occupancy=occ,
                            scattering_type=typ)
        if ustar is not None:
            sc = xray.scatterer(label=label, site=(x, y, z), u=ustar_of(ustar), occupancy=occ,
                                scattering_type=typ)
        if s["radiation"] == "xray":
            sc.fp, sc.fdp = s["species"][typ]
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    if s["radiation"] == "xray":
        custom = {t: xray_scattering.it1992(t).fetch() for t in s["species"]}
    else:
        custom = {t: xray_scattering.gaussian(v) for t, v in s["species"].items()}
    xs.scattering_type_registry(custom_dict=custom)
    return xs


def ustar_of(beta):
    # exp(-h' beta h) = exp(-2 pi^2 h' U* h)
    return tuple(b / (2 * math.pi ** 2) for b in beta)


def main(out_path):
    lines = ["# engine nuclear kernel: structures and |F|^2 from cctbx direct summation"]
    for s in STRUCTURES:
        xs = build(s)
        sg = xs.space_group()
        m = sg.order_z()
        lines.append("structure %s" % s["name"])
        lines.append("group %s" % s["group"])
        lines.append("cell %s" % " ".join("%.6f" % v for v in s["cell"]))
        lines.append("radiation %s" % s["radiation"])
        for typ in sorted(s["species"]):
            if s["radiation"] == "xray":
                g = xray_scattering.it1992(typ).fetch()
                a, b = list(g.array_of_a()), list(g.array_of_b())
                coef = []
                for i in range(4):
                    coef += [a[i], b[i]]
                coef.append(g.c())
                fp, fpp = s["species"][typ]
                lines.append("species %s %s %.6f %.6f" % (typ, " ".join("%.6f" % v for v in coef), fp, fpp))
            else:
                lines.append("species %s %.6f" % (typ, s["species"][typ]))
        sst = xs.site_symmetry_table()
        for i, (label, typ, x, y, z, b, occ, beta) in enumerate(s["atoms"]):
            mult = sst.get(i).multiplicity()
            engine_occ = occ * mult / m
            bet = beta if beta is not None else (0, 0, 0, 0, 0, 0)
            lines.append("atom %s %s %.6f %.6f %.6f %.6f %.8f %s" % (
                label, typ, x, y, z, b, engine_occ, " ".join("%.6f" % v for v in bet)))
        base = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=s["dmin"])
        base = base.select(~base.sys_absent_flags().data()).sort(by_value="resolution")
        chosen = list(base.indices())
        step = max(1, len(chosen) // 40)
        chosen = chosen[::step]
        both = flex.miller_index(chosen + [tuple(-x for x in h) for h in chosen])
        ms = miller.set(crystal_symmetry=xs, indices=both, anomalous_flag=True)
        f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        values = [abs(v) ** 2 for v in f.data()]
        uc = xs.unit_cell()
        n = len(chosen)
        for i, h in enumerate(chosen):
            d = uc.d(h)
            s2 = 1.0 / (4.0 * d * d)
            friedel = 0.5 * (values[i] + values[n + i])
            lines.append("refl %d %d %d %.8f %.6f %.6f" % (h[0], h[1], h[2], s2, friedel, values[i]))
    with open(out_path, "w") as fo:
        fo.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
