#!/usr/bin/python3
"""Reference values for the tests of the distance and bond-valence program.

Structures (QRL files with instruction lines, written to the test folder):
the neighbours of every atom within the distance limit come from cctbx
crystal.pair_asu_table (every image, with its Cartesian position); the angles
at every atom between two neighbours within the angle limit, the bond-valence
sums s = exp((d0 - d)/B0) over the bonds of the rule (other sign of charge,
d within (r_a + r_b)(1 + tol/100)) with d0 and B0 from the data table or the
file's own parameter lines, and the shape of every coordination polyhedron
(volume from scipy.spatial.ConvexHull, centre of the least-squares sphere by
numpy.linalg.lstsq, the distortion indices by their formulas) are computed
here in numpy, in double precision.

Polyhedra: regular and distorted tetrahedra, octahedra and cubes around a
centre, and the degenerate three-vertex case, with the same quantities.

Real structures: the distances within 3.2 A (the limit of a CIF input) of the
COD files of ../shared/ref/cif, read in place by gemmi, from cctbx.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/bravik_fixtures.py [DATA_DIR] [REF_DIR]
DATA_DIR holds bond_valence.tsv and elements.tsv (/work/shared/data);
REF_DIR the real CIFs (/work/shared/ref/cif).
"""
import itertools
import math
import os
import sys

import numpy as np
from scipy.spatial import ConvexHull

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bondvalence_fixtures as bvf  # noqa: E402  (species codes, radii, pair parameters)

OUT = os.path.join("tools", "bravik", "testdata")
REF = sys.argv[2] if len(sys.argv) > 2 else "/work/shared/ref/cif"

IDEAL = {4: 0.5132002, 5: 0.8660254, 6: 1.3333334, 7: 1.58509, 8: 1.81571, 9: 2.0437,
         10: 2.24, 11: 2.4, 12: 2.5362}

# (name, cell, group, atoms (label, species, x, Biso, chemical occupancy),
# instruction lines, parameter overrides {(cation, anion): (d0, B0)}).
STRUCTURES = [
    # A distorted octahedron (4 + 2) around Ti; three Ti in a plane around O.
    ("rutile", (4.5937, 4.5937, 2.9587, 90.0, 90.0, 90.0), "P 42/m n m",
     [("Ti1", "Ti4+", (0.0, 0.0, 0.0), 0.42, 1.0),
      ("O1", "O2-", (0.3048, 0.3048, 0.0), 0.61, 1.0)],
     ["DISTANCES", "  dmax 3.0 2.2", "   vdist", "BVPAR TI+4 O-2 1.80 0.40"],
     {("TI+4", "O-2"): (1.80, 0.40)}),
    # A cube of F around Ca, a tetrahedron of Ca around F.
    ("fluorite", (5.4631, 5.4631, 5.4631, 90.0, 90.0, 90.0), "F m -3 m",
     [("Ca1", "Ca2+", (0.0, 0.0, 0.0), 0.4, 1.0), ("F1", "F1-", (0.25, 0.25, 0.25), 0.6, 1.0)],
     ["VDIST", "DMAX 3.0 2.5"], {}),
    # A distorted octahedron (3 + 3) around Al, off its centre; R centring.
    ("corundum", (4.7589, 4.7589, 12.991, 90.0, 90.0, 120.0), "R -3 c",
     [("Al1", "Al3+", (0.0, 0.0, 0.35216), 0.2, 1.0),
      ("O1", "O2-", (0.30624, 0.0, 0.25), 0.3, 1.0)],
     ["VDIST", "Tol 20", "DMAX 3.2 2.0", "Restraints"], {}),
    # Fourteen neighbours of the other sign (six Cl at a/2, eight at a sqrt(3)/2):
    # more than the twelve of the ideal-volume table.
    ("nacl_wide", (5.6402, 5.6402, 5.6402, 90.0, 90.0, 90.0), "F m -3 m",
     [("Na1", "Na1+", (0.0, 0.0, 0.0), 1.6, 1.0), ("Cl1", "Cl1-", (0.5, 0.5, 0.5), 1.2, 1.0)],
     ["DMAX 5.0", "DMAX 5.0 0.0", "TOL 100", "VDIST"], {}),
]


def settings(lines):
    """dmax, dangl, tol and the listing flag of the instruction lines (the
    program's rules)."""
    dmax, dangl, tol, listing = 3.2, 0.0, 20.0, False
    for line in lines:
        t = line.strip().upper()
        listing = listing or t.startswith("DISTAN") or t.startswith("RESTR")
        if t.startswith("DMAX"):
            try:
                v = [float(x) for x in t[4:].split()[:2]]
                dmax, dangl = (v[0], v[1]) if len(v) == 2 else (3.2, 0.0)
            except ValueError:
                dmax, dangl = 3.2, 0.0
        elif t.startswith("TOL"):
            try:
                tol = float(t[3:].split()[0])
                tol = tol if tol >= 0.001 else 20.0
            except (ValueError, IndexError):
                tol = 20.0
    return dmax, dangl, tol, listing


def neighbours(cell, group, atoms, dmax):
    """Per atom, (j, d, cartesian image) of every image within dmax, and the
    site multiplicities and the general multiplicity."""
    from cctbx import crystal, xray
    from cctbx.array_family import flex
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    sps = cs.special_position_settings(min_distance_sym_equiv=0.01)
    sc = flex.xray_scatterer([xray.scatterer(label=a[0], site=a[2], scattering_type="C")
                              for a in atoms])
    xs = xray.structure(special_position_settings=sps, scatterers=sc)
    asu = xs.asu_mappings(buffer_thickness=dmax)
    table = crystal.pair_asu_table(asu)
    table.add_all_pairs(distance_cutoff=dmax)
    sites = xs.sites_frac()
    uc = xs.unit_cell()
    rows = [[] for _ in atoms]
    for i, row in enumerate(table.table()):
        for j, groups in row.items():
            for group_ in groups:
                for j_sym in group_:
                    rt = asu.get_rt_mx(i, 0).inverse().multiply(asu.get_rt_mx(j, j_sym))
                    xf = rt * sites[j]
                    d = uc.distance(sites[i], xf)
                    if 0.001 <= d <= dmax:
                        rows[i].append((j, d, np.array(uc.orthogonalize(xf))))
    mult = [xs.site_symmetry_table().get(k).multiplicity() for k in range(len(atoms))]
    centres = [np.array(uc.orthogonalize(s)) for s in sites]
    frac = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    return rows, mult, xs.space_group().order_z(), centres, frac


def shape(vertices, centre):
    """The quantities of one polyhedron, by their formulas."""
    v = np.array(vertices, dtype=float)
    n = len(v)
    volume = 0.0
    if n >= 4:
        try:
            volume = ConvexHull(v).volume
        except Exception:  # coplanar vertices: no volume
            volume = 0.0
    bary = v.mean(axis=0)
    if n == 3:
        # Centre of the circle through the three points, in their plane.
        a, b, c = v
        ab, ac = b - a, c - a
        nrm = np.cross(ab, ac)
        cen = a + (np.dot(ac, ac) * np.cross(nrm, ab) + np.dot(ab, ab) * np.cross(ac, nrm)) / (
            2 * np.dot(nrm, nrm))
    else:
        # Least-squares sphere: |x|^2 = 2 c.x + k.
        m = np.hstack([2 * v, np.ones((n, 1))])
        sol = np.linalg.lstsq(m, (v ** 2).sum(axis=1), rcond=None)[0]
        cen = sol[:3]
    r = np.linalg.norm(v - cen, axis=1)
    D = r.mean()
    sigma = math.sqrt(((r - D) ** 2).sum() / (n - 1))
    dc = np.linalg.norm(cen - np.asarray(centre))
    ideal = IDEAL[n] * D ** 3 if n in IDEAL else volume
    disc = 100 * (ideal - volume) / ideal if ideal != 0 else None
    e = (D - dc) / D
    return dict(n=n, volume=volume, centroid=cen, bary=bary, D=D, sigma=sigma, dc=dc,
                ideal=ideal, disc=disc, lecc=dc / D, lasph=sigma / D, lsph=1 - sigma / D,
                vecc=1 - e ** 3, vasph=3 * sigma / D, vsph=1 - 3 * sigma / D)


SHAPE_KEYS = ["volume", "D", "sigma", "dc", "ideal", "disc", "lecc", "lasph", "lsph", "vecc",
              "vasph", "vsph"]


def fmt(x):
    return "nan" if x is None else f"{x:.10g}"


def write_qrl(name, cell, group, atoms, mult, mulg, lines):
    with open(os.path.join(OUT, f"{name}.qrl"), "w") as f:
        f.write(f"Title {name}: distance and bond-valence test structure\n")
        f.write("Cell " + " ".join(repr(v) for v in cell) + "\n")
        f.write(f"Spgr {group}\n")
        for (label, species, x, biso, occ), m in zip(atoms, mult):
            f.write(f"Atom {label} {species} {x[0]!r} {x[1]!r} {x[2]!r} {biso!r} "
                    f"{occ * m / mulg:.8f}\n")
        for line in lines:
            f.write(line + "\n")


def structures():
    out = ["# Structures (the .qrl files beside this one; atoms from 0):",
           "# 'N name i j d' every image of atom j within the distance limit of atom i (cctbx);",
           "# 'T name i angle' the angle at atom i between two neighbours within the angle limit"
           " (when the distances are listed);",
           "# 'S name i sum' the bond-valence sum of atom i;",
           "# 'V name i n volume D sigma dc Vi disc ecc asph sph vecc vasph vsph cx cy cz' the"
           " polyhedron of atom i (centroid cx cy cz fractional; disc nan when Vi is 0);",
           "# 'E name i n volume' a polyhedron whose centroid is not defined."]
    for name, cell, group, atoms, lines, overrides in STRUCTURES:
        dmax, dangl, tol, listing = settings(lines)
        rows, mult, mulg, centres, frac = neighbours(cell, group, atoms, dmax)
        write_qrl(name, cell, group, atoms, mult, mulg, lines)
        q = [bvf.charge_of(a[1]) for a in atoms]
        codes = [bvf.code_of(bvf.symbol_of(a[1]), qq) for a, qq in zip(atoms, q)]
        rad = [bvf.radius_of(c, qq) for c, qq in zip(codes, q)]
        sign = [-1 if qq < 0 else 1 for qq in q]
        for i, r in enumerate(rows):
            for j, d, _ in sorted(r, key=lambda t: (t[0], t[1])):
                out.append(f"N {name} {i} {j} {d:.10f}")
            if listing and dangl > 0.001:
                near = [p for _, d, p in r if d <= dangl]
                for p1, p2 in itertools.combinations(near, 2):
                    u, w = p1 - centres[i], p2 - centres[i]
                    c = np.dot(u, w) / np.linalg.norm(u) / np.linalg.norm(w)
                    out.append(f"T {name} {i} {math.degrees(math.acos(max(-1, min(1, c)))):.6f}")
        for i, r in enumerate(rows):
            total = 0.0
            kept = []
            for j, d, p in r:
                if sign[j] == sign[i] or d > (rad[i] + rad[j]) * (1 + tol / 100):
                    continue
                kept.append(p)
                cat, an = (i, j) if q[i] > 0 else (j, i)
                d0, b0 = overrides.get((codes[cat], codes[an]),
                                       bvf.pair(codes[cat], q[cat], codes[an], q[an]))
                total += atoms[j][4] * math.exp((d0 - d) / b0)
            out.append(f"S {name} {i} {total:.10g}")
            if len(r) < 3:
                continue
            if len(kept) < 3:
                out.append(f"E {name} {i} {len(kept)} 0")
                continue
            s = shape(kept, centres[i])
            cf = frac @ s["centroid"]
            out.append(f"V {name} {i} {s['n']} " + " ".join(fmt(s[k]) for k in SHAPE_KEYS) +
                       " " + " ".join(f"{x:.10g}" for x in cf))
    with open(os.path.join(OUT, "structures.tsv"), "w") as f:
        f.write("\n".join(out) + "\n")


def rotation(ax, ay, az):
    cx, sx, cy, sy, cz, sz = (math.cos(ax), math.sin(ax), math.cos(ay), math.sin(ay),
                              math.cos(az), math.sin(az))
    rx = np.array([[1, 0, 0], [0, cx, -sx], [0, sx, cx]])
    ry = np.array([[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]])
    rz = np.array([[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]])
    return rz @ ry @ rx


def polyhedra():
    rng = np.random.default_rng(46)
    tet = np.array([[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]]) / math.sqrt(3)
    octa = np.array([[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]])
    cube = np.array(list(itertools.product((-1, 1), repeat=3))) / math.sqrt(3)
    centre = np.array([1.3, -0.4, 2.1])
    rot = rotation(0.3, -0.7, 1.1)
    cases = [("tetrahedron", tet * 1.95, np.zeros(3)),
             ("octahedron", octa * 2.05, np.zeros(3)),
             ("cube", cube * 2.37, np.zeros(3)),
             ("tetrahedron_distorted", tet * 1.95 + rng.uniform(-0.12, 0.12, (4, 3)),
              np.array([0.05, -0.03, 0.02])),
             ("octahedron_distorted", octa * np.array([1.92, 2.01, 2.19]) +
              rng.uniform(-0.08, 0.08, (6, 3)), np.array([0.11, 0.0, -0.06])),
             ("cube_distorted", cube * 2.37 * np.array([1.0, 1.06, 0.95]) +
              rng.uniform(-0.06, 0.06, (8, 3)), np.array([-0.04, 0.07, 0.03])),
             ("triangle", np.array([[2.0, 0.0, 0.0], [-1.0, 1.8, 0.0], [-0.9, -1.7, 0.1]]),
              np.array([0.02, 0.01, 0.03]))]
    out = ["# Polyhedra: 'P case n centre(3) vertices(3n)' then 'R case' + volume D sigma dc"
           " Vi disc ecc asph sph vecc vasph vsph centroid(3) barycentre(3)",
           "# (volume by scipy ConvexHull, centroid the least-squares sphere centre; disc nan"
           " when Vi is 0).  Each case is moved off the origin and turned."]
    for name, v, c in cases:
        v = (rot @ v.T).T + centre
        c = rot @ c + centre
        s = shape(v, c)
        out.append(f"P {name} {len(v)} " + " ".join(f"{x:.10g}" for x in c) + " " +
                   " ".join(f"{x:.10g}" for x in v.ravel()))
        out.append(f"R {name} " + " ".join(fmt(s[k]) for k in SHAPE_KEYS) + " " +
                   " ".join(f"{x:.10g}" for x in np.concatenate([s["centroid"], s["bary"]])))
    with open(os.path.join(OUT, "polyhedra.tsv"), "w") as f:
        f.write("\n".join(out) + "\n")


REAL = ["1011031", "2013551", "2242624", "4003024"]


def real():
    import gemmi
    out = ["# Real structures (COD files read in place): 'R cod i j d' every image of atom j"
           " within 3.2 A of atom i (cctbx, which moves a site within 0.01 A of a special"
           " position onto it)."]
    for cod in REAL:
        ss = gemmi.read_small_structure(os.path.join(REF, f"{cod}.cif"))
        cell = tuple(ss.cell.parameters)
        group = ss.find_spacegroup().xhm()
        atoms = [(s.label, "X", tuple(s.fract.tolist()), 0.0, s.occ) for s in ss.sites]
        rows, _, _, _, _ = neighbours(cell, group, atoms, 3.2)
        for i, r in enumerate(rows):
            for j, d, _ in sorted(r, key=lambda t: (t[0], t[1])):
                out.append(f"R {cod} {i} {j} {d:.10f}")
    with open(os.path.join(OUT, "real.tsv"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    structures()
    polyhedra()
    real()
