#!/usr/bin/python3
"""Reference values for the geometry module's tests, from independent libraries.

SciPy's Rotation gives the Euler (z-y-z) and x-y-z rotation matrices and the
Euler angles of a matrix; gemmi gives dihedral angles.  Run by hand from the
repository root; the output is committed and the tests read it, so the build
needs no Python:
    /usr/bin/python3 tools/gen/geometry_fixtures.py
"""
import math
import os
import random

import gemmi
from scipy.spatial.transform import Rotation

OUT = os.path.join("orbelin", "geometry", "testdata")


def rotations():
    """alpha beta gamma (degrees), then the nine elements of Rz Ry Rz and of Rx Ry Rz."""
    triples = [(0, 0, 0), (30, 40, 50), (90, 0, 0), (-20, 60, -70), (10, 180, 25),
               (-35, 0, 80), (170, 90, -160), (200, 135, 300), (0, 180, -30),
               (45, 1e-3, 45), (-120, 179.5, 60), (12.5, 77.25, -99.75)]
    with open(os.path.join(OUT, "rotations.tsv"), "w") as f:
        f.write("# a1 a2 a3 (deg) | R(ZYZ) by rows | R(XYZ) by rows  (scipy Rotation.from_euler,"
                " intrinsic)\n")
        for t in triples:
            zyz = Rotation.from_euler("ZYZ", t, degrees=True).as_matrix()
            xyz = Rotation.from_euler("XYZ", t, degrees=True).as_matrix()
            row = list(t) + list(zyz.ravel()) + list(xyz.ravel())
            f.write("\t".join(f"{v:.12g}" for v in row) + "\n")


def torsions():
    """Four points, then gemmi's dihedral angle in degrees."""
    rng = random.Random(13)
    cases = [((1, 0, 0), (0, 0, 0), (0, 0, 1), (0, 1, 1)),
             ((0, 1, 1), (0, 0, 0), (0, 0, 1), (1, 0, 0)),
             ((1, 0, 0), (0, 0, 0), (0, 0, 1), (-1, 0, 1)),
             ((1, 0, 0), (0, 0, 0), (0, 0, 1), (1, 0.001, 1))]
    for _ in range(12):
        cases.append(tuple(tuple(rng.uniform(-3, 3) for _ in range(3)) for _ in range(4)))
    with open(os.path.join(OUT, "torsions.tsv"), "w") as f:
        f.write("# p1 p2 p3 p4 (Cartesian) | dihedral in degrees (gemmi.calculate_dihedral)\n")
        for c in cases:
            pos = [gemmi.Position(*p) for p in c]
            d = math.degrees(gemmi.calculate_dihedral(*pos))
            row = [v for p in c for v in p] + [d]
            f.write("\t".join(f"{v:.12g}" for v in row) + "\n")



# Structures for the distance searches: atoms on special positions, near cell
# faces and outside [0, 1).  (name, cell, group symbol for this library, the
# same for cctbx and gemmi, atoms, distance limits.)
STRUCTURES = [
    ("triclinic", (5.1, 6.3, 7.2, 78.0, 95.0, 104.0), "P -1", "P -1",
     [("Si1", (0.995, 0.27, 0.61)), ("O1", (1.35, -0.2, 0.4)), ("O2", (-0.6, 2.1, -1.3)),
      ("O3", (0.21, 0.02, 0.97))], (2.4, 3.0, 6.5)),
    ("monoclinic-C", (9.8, 8.9, 5.3, 90.0, 105.6, 90.0), "C 1 2/c 1", "C 1 2/c 1",
     [("Fe1", (0.0, 0.31, 0.25)), ("Fe2", (0.25, 0.25, 0.0)), ("O1", (0.002, 0.7, 0.1)),
      ("O2", (0.37, 0.08, 0.81))], (2.2, 3.1, 5.6)),
    ("hexagonal", (6.1, 6.1, 9.9, 90.0, 90.0, 120.0), "P 63/m m c", "P 63/m m c",
     [("Zn1", (1/3, 2/3, 0.25)), ("Zn2", (0.0, 0.0, 0.0)), ("S1", (0.17, 0.34, 0.25)),
      ("S2", (0.2, 0.0, 0.0))], (2.3, 3.0, 6.5)),
    ("cubic-F", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0), "F m -3 m", "F m -3 m",
     [("Na1", (0.0, 0.0, 0.0)), ("Cl1", (0.5, 0.5, 0.5)), ("F1", (0.25, 0.25, 0.25)),
      ("H1", (0.1, 0.1, 0.1))], (2.0, 2.8, 4.1)),
    ("tetragonal-origin1", (6.2, 6.2, 4.1, 90.0, 90.0, 90.0), "P 4/n:1", "P 4/n :1",
     [("Ca1", (0.0, 0.0, 0.0)), ("O1", (0.13, 0.41, 0.29)), ("O2", (0.75, 0.25, 0.5))],
     (2.0, 3.05)),
    ("orthogonal-5A", (5.0, 5.0, 5.0, 90.0, 90.0, 90.0), "P -1", "P -1",
     [("A1", (0.99, 0.0, 0.0))], (2.0, 5.5)),
]


def cctbx_rows(cell, symbol, atoms, dmax):
    """Per central atom, the sorted (distance, neighbour) pairs within dmax."""
    from cctbx import crystal
    from cctbx.array_family import flex
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sps = cs.special_position_settings(min_distance_sym_equiv=0.01)
    sites = flex.vec3_double([x for _, x in atoms])
    asu = sps.asu_mappings(buffer_thickness=dmax)
    asu.process_sites_frac(original_sites=sites, min_distance_sym_equiv=0.01)
    table = crystal.pair_asu_table(asu_mappings=asu)
    table.add_all_pairs(distance_cutoff=dmax)
    rows = []
    for i, row in enumerate(table.table()):
        pairs = []
        for j, groups in row.items():
            for group in groups:
                for j_sym in group:
                    rt = asu.get_rt_mx(i, 0).inverse().multiply(asu.get_rt_mx(j, j_sym))
                    d = cs.unit_cell().distance(sites[i], rt * sites[j])
                    if 0.001 <= d <= dmax:
                        pairs.append((d, j))
        rows.append(sorted(pairs))
    return rows


def gemmi_rows(cell, symbol, atoms, dmax):
    """The same from gemmi's minimum-image search (dmax below half every plane spacing)."""
    ss = gemmi.SmallStructure()
    ss.cell = gemmi.UnitCell(*cell)
    ss.spacegroup_hm = symbol
    ss.setup_cell_images()
    for label, x in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = "C"
        site.fract = gemmi.Fractional(*x)
        site.occ = 1.0
        ss.add_site(site)
    labels = [label for label, _ in atoms]
    ns = gemmi.NeighborSearch(ss, dmax + 0.5).populate()
    rows = []
    for site in ss.sites:
        p = ss.cell.orthogonalize(site.fract)
        pairs = []
        for m in ns.find_site_neighbors(site, 0.001, dmax):
            d = ns.dist(p, m.pos())
            if d <= dmax:
                pairs.append((d, labels.index(m.to_site(ss).label)))
        rows.append(sorted(pairs))
    return rows


def neighbours():
    with open(os.path.join(OUT, "neighbours.txt"), "w") as f:
        f.write("# Neighbours within dmax of every atom, sorted: 'row i n' then n pairs 'd j'\n"
                "# (atoms numbered from 0).  cctbx crystal.pair_asu_table (min_distance_sym_equiv\n"
                "# 0.01); gemmi NeighborSearch.find_site_neighbors where dmax is below half of\n"
                "# every plane spacing (a minimum-image search).\n")
        for name, cell, symbol, peer_symbol, atoms, limits in STRUCTURES:
            f.write(f"structure {name}\ncell {' '.join(repr(v) for v in cell)}\n"
                    f"group {symbol}\n")
            for label, x in atoms:
                f.write(f"atom {label} {' '.join(repr(v) for v in x)}\n")
            uc = gemmi.UnitCell(*cell)
            spacing = min(1.0 / uc.reciprocal().parameters[k] for k in range(3))
            for dmax in limits:
                peers = [("cctbx", cctbx_rows(cell, peer_symbol, atoms, dmax))]
                if dmax < 0.5 * spacing - 0.05 and name != "orthogonal-5A":
                    peers.append(("gemmi", gemmi_rows(cell, peer_symbol, atoms, dmax)))
                for peer, rows in peers:
                    f.write(f"dmax {dmax} {peer}\n")
                    for i, pairs in enumerate(rows):
                        f.write(f"row {i} {len(pairs)}\n")
                        for d, j in pairs:
                            f.write(f"{d:.6f} {j}\n")
            f.write("end\n")



# Structures for the standard uncertainties of distances: cell parameters
# with their uncertainties (angles in degrees), atoms with those of x, y, z.
SIGMA_STRUCTURES = [
    ("triclinic", (5.1, 6.3, 7.2, 78.0, 95.0, 104.0), (0.002, 0.003, 0.004, 0.05, 0.03, 0.08),
     "P -1", [("Si1", (0.21, 0.27, 0.31), (0.0003, 0.0005, 0.0004)),
              ("O1", (0.05, 0.08, 0.1), (0.001, 0.0008, 0.0012)),
              ("O2", (0.45, 0.4, 0.12), (0.0007, 0.0011, 0.0006))], 3.3),
    ("tetragonal", (6.2, 6.2, 4.1, 90.0, 90.0, 90.0), (0.003, 0.003, 0.002, 0.0, 0.0, 0.0),
     "P 4/m", [("Ca1", (0.1, 0.25, 0.3), (0.0002, 0.001, 0.0005)),
               ("O1", (0.3, 0.1, 0.07), (0.002, 0.0004, 0.001))], 3.4),
    ("cubic", (6.0, 6.0, 6.0, 90.0, 90.0, 90.0), (0.002, 0.002, 0.002, 0.0, 0.0, 0.0),
     "P 21 3", [("Fe1", (0.1, 0.2, 0.3), (0.0005, 0.001, 0.002)),
                ("S1", (0.4, 0.45, 0.05), (0.0012, 0.0003, 0.0007))], 3.6),
]


def sigma_rows(cell, cell_sigma, symbol, atoms, dmax):
    """(i, j, image position, distance, sigma) from cctbx calculate_distances."""
    from cctbx import crystal, xray
    from cctbx.array_family import flex
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sps = cs.special_position_settings(min_distance_sym_equiv=0.01)
    scatterers = flex.xray_scatterer([xray.scatterer(label=label, site=x, scattering_type="C")
                                      for label, x, _ in atoms])
    xs = xray.structure(special_position_settings=sps, scatterers=scatterers)
    for sc in xs.scatterers():
        sc.flags.set_grad_site(True)
    pm = xs.parameter_map()
    n = pm.n_parameters

    def packed(size, i, j):
        return i * size - i * (i - 1) // 2 + (j - i)
    cov = flex.double(n * (n + 1) // 2, 0)
    for k, (_, _, s) in enumerate(atoms):
        for m in range(3):
            p = pm[k].site + m
            cov[packed(n, p, p)] = s[m] ** 2
    cell_cov = flex.double(21, 0)
    for q in range(6):
        cell_cov[packed(6, q, q)] = cell_sigma[q] ** 2
    asu = xs.asu_mappings(buffer_thickness=dmax)
    table = crystal.pair_asu_table(asu)
    table.add_all_pairs(distance_cutoff=dmax)
    rows = []
    for d in crystal.calculate_distances(table, xs.sites_frac(), covariance_matrix=cov,
                                         cell_covariance_matrix=cell_cov, parameter_map=pm,
                                         skip_j_seq_less_than_i_seq=False):
        image = d.rt_mx_ji * xs.sites_frac()[d.j_seq]
        rows.append((d.i_seq, d.j_seq, image, d.distance, d.variance ** 0.5))
    return rows


def distance_sigmas():
    with open(os.path.join(OUT, "distance_sigmas.txt"), "w") as f:
        f.write("# Distances with standard uncertainties (diagonal covariances of the\n"
                "# coordinates and of the cell): cctbx crystal.calculate_distances.\n"
                "# 'pair i j x y z d sigma' (atoms from 0, the image of j in fractions).\n")
        for name, cell, cell_sigma, symbol, atoms, dmax in SIGMA_STRUCTURES:
            f.write(f"structure {name}\ncell {' '.join(repr(v) for v in cell)}\n"
                    f"cell_sigma {' '.join(repr(v) for v in cell_sigma)}\n"
                    f"group {symbol}\ndmax {dmax}\n")
            for label, x, s in atoms:
                f.write(f"atom {label} {' '.join(repr(v) for v in x)} "
                        f"{' '.join(repr(v) for v in s)}\n")
            for i, j, p, d, s in sigma_rows(cell, cell_sigma, symbol, atoms, dmax):
                f.write(f"pair {i} {j} {p[0]:.8f} {p[1]:.8f} {p[2]:.8f} {d:.6f} {s:.7f}\n")
            f.write("end\n")



def supercells():
    """Named points in P 1 and every image in supercells (pymatgen make_supercell)."""
    from pymatgen.core import Lattice, Structure
    points = [("O1", (0.1, 0.2, 0.3)), ("Fe", (1.25, 0.5, 0.75)), ("N2", (0.62, -0.35, 0.05))]
    matrices = [((2, 0, 0), (0, 1, 0), (0, 0, 1)), ((1, 1, 0), (-1, 1, 0), (0, 0, 2)),
                ((2, 1, 0), (0, 2, 0), (0, 0, 1)), ((1, 0, 0), (0, 1, 0), (1, 0, 3))]
    lattice = Lattice.from_parameters(5.0, 6.0, 7.0, 80.0, 95.0, 105.0)
    with open(os.path.join(OUT, "supercells.txt"), "w") as f:
        f.write("# Points of P 1 and all their images in supercells whose edges are the\n"
                "# rows of the matrix: pymatgen Structure.make_supercell, positions in [0, 1).\n")
        for label, x in points:
            f.write(f"point {label} {' '.join(repr(v) for v in x)}\n")
        for m in matrices:
            st = Structure(lattice, ["O"] * len(points), [x for _, x in points])
            st.make_supercell(m)
            f.write("matrix " + " ".join(str(v) for row in m for v in row) + "\n")
            for site in st:
                fr = [v % 1.0 for v in site.frac_coords]
                f.write("image " + " ".join(f"{v:.7f}" for v in fr) + "\n")
        f.write("end\n")


def setting_changes():
    """A structure re-expressed in a supercell (pymatgen) and in another setting
    with an origin shift (cctbx change_basis): all positions of the new cell."""
    import numpy as np
    from cctbx import crystal, sgtbx, xray
    from cctbx.array_family import flex
    from pymatgen.core import Lattice, Structure
    cell = (5.2, 7.3, 8.1, 90.0, 101.5, 90.0)
    atoms = [("Fe1_x", (0.25, 0.1, 0.2)), ("O1", (0.45, 0.25, 0.3)), ("Si1", (0.0, 0.0, 0.5))]
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1 21/c 1")
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(
        [xray.scatterer(label=l, site=x, scattering_type="O") for l, x in atoms]))
    with open(os.path.join(OUT, "setting_changes.txt"), "w") as f:
        f.write("# Atoms of P 1 21/c 1 with all their positions in the new cell after a change\n"
                "# of cell: rows of the matrix are the new edges, x_new = S^-1 (x - origin).\n"
                "# 'ops' lists the operators of the group in the new cell.  supercell:\n"
                "# pymatgen make_supercell; setting: cctbx change_basis + expand_to_p1.\n")
        f.write(f"cell {' '.join(repr(v) for v in cell)}\ngroup P 1 21/c 1\n")
        for label, x in atoms:
            f.write(f"atom {label} {' '.join(repr(v) for v in x)}\n")
        # Supercell doubled along a: the group keeps its operators in the new axes.
        lattice = Lattice.from_parameters(*cell)
        sites = [s for s in xs.expand_to_p1().sites_frac()]
        st = Structure(lattice, ["O"] * len(sites), sites)
        st.make_supercell([[2, 0, 0], [0, 1, 0], [0, 0, 1]])
        f.write("case supercell\nmatrix 2 0 0 0 1 0 0 0 1\norigin 0 0 0\n"
                "ops x,y,z;-x,y+1/2,-z+1/2;-x,-y,-z;x,-y+1/2,z+1/2\n")
        for site in st:
            f.write("image " + " ".join(f"{v % 1.0:.7f}" for v in site.frac_coords) + "\n")
        # New edges a + c, b, -a and the origin at (1/4, 0, 0) of the old cell.
        m = np.array([[1, 0, 1], [0, 1, 0], [-1, 0, 0]], dtype=float)
        origin = np.array([0.25, 0.0, 0.0])
        s_inv = np.linalg.inv(m.T)
        cb = sgtbx.change_of_basis_op("z,y,-x+z+1/4")
        for _, x in atoms:
            assert np.allclose(np.array(cb.c() * x), s_inv @ (np.array(x) - origin))
        new = xs.change_basis(cb)
        ops = ";".join(str(op) for op in new.space_group().all_ops())
        f.write("case setting\nmatrix 1 0 1 0 1 0 -1 0 0\norigin 0.25 0 0\n"
                f"ops {ops}\n")
        for x in new.expand_to_p1().sites_frac():
            f.write("image " + " ".join(f"{v % 1.0:.7f}" for v in x) + "\n")
        f.write("end\n")


def orbits():
    """Points of whole cells sorted into orbits by spglib (equivalent_atoms, symprec
    1e-3), special positions written with four decimals."""
    import numpy as np
    import spglib
    from cctbx import sgtbx
    structures = [
        ("P -3 m 1", (4.1, 4.1, 6.9, 90.0, 90.0, 120.0),
         [(0.0, 0.0, 0.0), (0.3333, 0.6667, 0.2467), (0.1723, 0.3446, 0.61)]),
        ("F d -3 m:2", (8.4, 8.4, 8.4, 90.0, 90.0, 90.0),
         [(0.125, 0.125, 0.125), (0.5, 0.5, 0.5), (0.2611, 0.2611, 0.2611)]),
    ]
    with open(os.path.join(OUT, "orbits.txt"), "w") as f:
        f.write("# Positions of whole cells (the images of each atom, reduced into [0, 1),\n"
                "# one per site within 1e-3) and their orbit classes from spglib\n"
                "# get_symmetry_dataset(symprec=1e-3)['equivalent_atoms'].\n")
        for symbol, cell, atoms in structures:
            group = sgtbx.space_group_info(symbol.replace(":", " :")).group()
            points, types = [], []
            for t, x in enumerate(atoms):
                for op in group.all_ops():
                    y = np.array(op * x) % 1.0
                    if not any(np.abs((y - p + 0.5) % 1.0 - 0.5).sum() < 1e-3 for p in points):
                        points.append(y)
                        types.append(t)
            a, b, c, al, be, ga = cell
            from pymatgen.core import Lattice
            lattice = Lattice.from_parameters(a, b, c, al, be, ga).matrix
            data = spglib.get_symmetry_dataset((lattice, points, types), symprec=1e-3)
            assert data["number"] == group.type().number(), (symbol, data["number"])
            f.write(f"structure {symbol}\n")
            for p, e in zip(points, data["equivalent_atoms"]):
                f.write(f"point {p[0]:.4f} {p[1]:.4f} {p[2]:.4f} {e}\n")
            f.write("end\n")


if __name__ == "__main__":
    rotations()
    torsions()
    neighbours()
    distance_sigmas()
    supercells()
    setting_changes()
    orbits()
