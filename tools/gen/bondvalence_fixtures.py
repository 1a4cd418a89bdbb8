#!/usr/bin/python3
"""Reference values for the bond-valence tests, from independent libraries.

Bond-valence sums: the neighbours of every atom come from cctbx
crystal.pair_asu_table (each with a made-up distance uncertainty), checked against
pymatgen Structure.get_neighbors and, where the limit is below half of every
plane spacing, gemmi NeighborSearch.  The bond rule (opposite signs, d within
(r_a + r_b)(1 + tol/100)) and s = exp((d0 - d)/B0), with d0 and B0 from the
data table, are applied here in numpy (double precision), with every derived
quantity by its direct formula.  pymatgen's calculate_bv_sum (its own element
parameters, B = 0.31) on the same bonds is written for a loose check, and
BVAnalyzer.get_valences must return the formal charges of the ordered
structures.

Valence maps: the sum of w exp((d0 - d)/B0) over all images within the limit
(cctbx expand_to_p1, every lattice translation that can reach the cell), in
double precision, with the favourable positions by the same sequential rule
as the library (candidates below 0.15, merged within 0.2 A by the plain
difference of their coordinates, the first ndimx kept).  The script checks that no distance lies
within 1e-5 A of the limit and no candidate deviation or merge distance
within 1e-5 of its threshold, so float and double runs decide alike.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/bondvalence_fixtures.py [DATA_DIR] [REF_DIR]
DATA_DIR holds bond_valence.tsv and elements.tsv (/work/shared/data);
REF_DIR the real CIFs (/work/shared/ref/cif), read in place.
"""
import csv
import itertools
import math
import os
import sys

import numpy as np

OUT = os.path.join("orbelin", "bondvalence", "testdata")
DATA = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data"
REF = sys.argv[2] if len(sys.argv) > 2 else "/work/shared/ref/cif"
ANIONS = {"O-2": 1.40, "F-1": 1.19, "CL-1": 1.67, "BR-1": 1.95, "I-1": 2.16, "S-2": 1.84,
          "SE-2": 1.98, "TE-2": 2.21, "N-3": 1.71, "P-3": 2.12, "AS-3": 2.22, "H-1": 2.08,
          "O-1": 1.35, "SE-1": 1.80}


def tsv(name):
    with open(os.path.join(DATA, name), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


BV = {r["code"]: r for r in tsv("bond_valence.tsv")}
ELEMENTS = {r["symbol"].upper(): r for r in tsv("elements.tsv")}


def code_of(symbol, q):
    return symbol.upper() + ("+" if q > 0 else "-") + str(abs(q))


def radius_of(code, q):
    """Effective radius: an anion of the list, else the element table for the charge."""
    if q < 0 and code in ANIONS:
        return ANIONS[code]
    sym = code[:code.index("+" if q > 0 else "-")]
    row = ELEMENTS.get(sym)
    r = 0.0
    if row:
        for k in range(1, 6):
            if int(row[f"ox{k}"]) == q:
                r = float(row[f"ionic_radius{k}"])
                break
    return 0.8 if r < 0.01 else r


def pair(c1, q1, c2, q2):
    """d0, B0 of Table_d0 for two species codes (cation-anion from the table)."""
    if q1 > 0 > q2 and c1 in BV:
        r = BV[c1]
        return float(r[f"d0_{c2}"]), float(r[f"B0_{c2}"])
    if q2 > 0 > q1 and c2 in BV:
        r = BV[c2]
        return float(r[f"d0_{c1}"]), float(r[f"B0_{c1}"])
    return 0.0, 0.37


def charge_of(species):
    """Signed charge of a species text such as Ti4+ or O2-."""
    digits = "".join(ch for ch in species if ch.isdigit()) or "1"
    return int(digits) * (-1 if species.endswith("-") else 1)


def symbol_of(species):
    return "".join(ch for ch in species if ch.isalpha())


def value_sigma(v, s):
    """v(s) with the uncertainty in the last digits, as a QRL file writes it."""
    if s <= 0:
        return repr(v)
    dec = max(0, -int(math.floor(math.log10(s))) + 1)
    return f"{v:.{dec}f}({int(round(s * 10 ** dec))})"


# ----------------------------------------------------------------- structures
# (name, cell, cell sigmas, group, atoms (label, species, x, Biso, chemical
# occupancy), neighbour limit).
STRUCTURES = [
    ("rutile", (4.5937, 4.5937, 2.9587, 90.0, 90.0, 90.0), (3e-4, 3e-4, 2e-4, 0, 0, 0),
     "P 42/m n m",
     [("Ti1", "Ti4+", (0.0, 0.0, 0.0), 0.42, 1.0),
      ("O1", "O2-", (0.3048, 0.3048, 0.0), 0.61, 1.0)], 3.2),
    ("nacl", (5.6402, 5.6402, 5.6402, 90.0, 90.0, 90.0), (4e-4, 4e-4, 4e-4, 0, 0, 0),
     "F m -3 m",
     [("Na1", "Na1+", (0.0, 0.0, 0.0), 1.6, 1.0), ("Cl1", "Cl1-", (0.5, 0.5, 0.5), 1.2, 1.0)],
     3.2),
    ("srtio3", (3.9051, 3.9051, 3.9051, 90.0, 90.0, 90.0), (2e-4, 2e-4, 2e-4, 0, 0, 0),
     "P m -3 m",
     [("Sr1", "Sr2+", (0.5, 0.5, 0.5), 0.55, 1.0), ("Ti1", "Ti4+", (0.0, 0.0, 0.0), 0.35, 1.0),
      ("O1", "O2-", (0.5, 0.0, 0.0), 0.6, 1.0)], 3.2),
    ("corundum", (4.7589, 4.7589, 12.991, 90.0, 90.0, 120.0), (3e-4, 3e-4, 9e-4, 0, 0, 0),
     "R -3 c",
     [("Al1", "Al3+", (0.0, 0.0, 0.35216), 0.2, 1.0),
      ("O1", "O2-", (0.30624, 0.0, 0.25), 0.3, 1.0)], 3.2),
    # A site shared by two cations, an anion site with vacancies.
    ("shared", (4.2060, 4.2060, 4.2060, 90.0, 90.0, 90.0), (3e-4, 3e-4, 3e-4, 0, 0, 0),
     "F m -3 m",
     [("Mg1", "Mg2+", (0.0, 0.0, 0.0), 0.4, 0.6), ("Ni1", "Ni2+", (0.0, 0.0, 0.0), 0.4, 0.4),
      ("O1", "O2-", (0.5, 0.5, 0.5), 0.5, 0.95)], 3.2),
]
TOLERANCE = 20.0
ORDERED = ("rutile", "nacl", "srtio3", "corundum")


def cctbx_structure(cell, group, atoms):
    from cctbx import crystal, xray
    from cctbx.array_family import flex
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    sps = cs.special_position_settings(min_distance_sym_equiv=0.01)
    sc = flex.xray_scatterer([xray.scatterer(label=a[0], site=a[2], scattering_type="C")
                              for a in atoms])
    return xray.structure(special_position_settings=sps, scatterers=sc)


def cctbx_neighbours(cell, group, atoms, dmax):
    """Per atom, (j, d, sigma) of every image within dmax (cctbx
    pair_asu_table), ordered by neighbour and distance; sigma is a made-up
    uncertainty (0.0001 to 0.0009 A, varying along the list) for the tests of
    the uncertainty formulas, which fill the neighbour table from these rows."""
    from cctbx import crystal
    xs = cctbx_structure(cell, group, atoms)
    asu = xs.asu_mappings(buffer_thickness=dmax)
    table = crystal.pair_asu_table(asu)
    table.add_all_pairs(distance_cutoff=dmax)
    sites = xs.sites_frac()
    rows = [[] for _ in atoms]
    for i, row in enumerate(table.table()):
        for j, groups in row.items():
            for group_ in groups:
                for j_sym in group_:
                    rt = asu.get_rt_mx(i, 0).inverse().multiply(asu.get_rt_mx(j, j_sym))
                    d = xs.unit_cell().distance(sites[i], rt * sites[j])
                    if 0.001 <= d <= dmax:
                        rows[i].append((j, d))
    out = []
    for i, r in enumerate(rows):
        r.sort()
        out.append([(j, d, 1e-4 * (1 + (3 * i + k) % 9)) for k, (j, d) in enumerate(r)])
    return out, [xs.site_symmetry_table().get(k).multiplicity() for k in range(len(atoms))], \
        xs.space_group().order_z()


def pymatgen_structure(cell, group, atoms):
    from pymatgen.core import Lattice, Structure
    lat = Lattice.from_parameters(*cell)
    # The whole cell from cctbx, each site with its asymmetric atom's index.
    xs = cctbx_structure(cell, group, atoms)
    p1 = xs.expand_to_p1(sites_mod_positive=True)
    labels = [a[0] for a in atoms]
    species, coords, owner = [], [], []
    for sc in p1.scatterers():
        k = labels.index(sc.label)
        species.append({symbol_of(atoms[k][1]): 1.0})
        coords.append(sc.site)
        owner.append(k)
    return Structure(lat, species, coords), owner


# gemmi 0.5.7 NeighborSearch finds two of the three short Al-O bonds of
# corundum (1.8547 A) and one of the two of O, in the R -3 c:H setting, where
# cctbx and pymatgen agree on three and two; it is not used there.
GEMMI_SKIP = ("corundum",)


def check_neighbours(name, cell, group, atoms, dmax, rows):
    """The distances of every atom equal those found by pymatgen (all images)
    and, below half of every plane spacing, by gemmi."""
    import gemmi
    st, owner = pymatgen_structure(cell, group, atoms)
    for i in range(len(atoms)):
        site = st[owner.index(i)]
        mine = sorted(d for _, d, _ in rows[i])
        peer = sorted(n.nn_distance for n in st.get_neighbors(site, dmax) if n.nn_distance >= 0.001)
        assert len(mine) == len(peer) and np.allclose(mine, peer, atol=1e-6), (name, i)
    if name in GEMMI_SKIP:
        return
    uc = gemmi.UnitCell(*cell)
    spacing = min(1.0 / uc.reciprocal().parameters[k] for k in range(3))
    dg = min(dmax, 0.5 * spacing - 0.05)
    ss = gemmi.SmallStructure()
    ss.cell = uc
    ss.spacegroup_hm = gemmi.find_spacegroup_by_name(group).xhm()
    for label, species, x, _, _ in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = symbol_of(species)
        site.fract = gemmi.Fractional(*x)
        site.occ = 1.0
        ss.add_site(site)
    ss.setup_cell_images()
    ns = gemmi.NeighborSearch(ss, dg + 0.5).populate()
    for i, site in enumerate(ss.sites):
        p = ss.cell.orthogonalize(site.fract)
        peer = sorted(ns.dist(p, m.pos()) for m in ns.find_site_neighbors(site, 0.001, dg))
        peer = [d for d in peer if d <= dg]
        mine = sorted(d for _, d, _ in rows[i] if d <= dg)
        assert len(mine) == len(peer) and np.allclose(mine, peer, atol=1e-5), (name, i, "gemmi")


def bvs(atoms, rows, mult, mulg, tol):
    """Per atom the quantities of the report, and the indices and cost forms."""
    q = [charge_of(a[1]) for a in atoms]
    codes = [code_of(symbol_of(a[1]), qq) for a, qq in zip(atoms, q)]
    rad = [radius_of(c, qq) for c, qq in zip(codes, q)]
    occ = [a[4] for a in atoms]
    t = tol / 100.0
    f = 1.0 + (0.2 if t <= 0.001 else t)
    sign = [-1 if qq < 0 else 1 for qq in q]
    per_atom = []
    s_r1sq = s_abs_w = s_pct_w = s_r1sq_w = 0.0
    rep = 0.0
    coul = 0.0
    coul_abs_w = 0.0
    for i in range(len(atoms)):
        bonds = []
        for j, d, s in rows[i]:
            if sign[j] == sign[i]:
                rr = rad[i] + rad[j]
                rep += (0.8 * rr / d) ** 18
                coul += q[i] * q[j] / d + (rr / d) ** 18
                continue
            if d > (rad[i] + rad[j]) * f:
                continue
            d0, b0 = pair(codes[i], q[i], codes[j], q[j])
            sv = math.exp((d0 - d) / b0)
            bonds.append((j, d, s, occ[j] * sv, occ[j] * sv * s / b0, d0, b0))
        w = mult[i] * occ[i]
        if not bonds:
            per_atom.append(None)
            coul_abs_w += abs(q[i]) * w
            continue
        n = len(bonds)
        d = np.array([b[1] for b in bonds])
        sg = np.array([b[2] for b in bonds])
        v = np.array([b[3] for b in bonds])
        sv = np.array([b[4] for b in bonds])
        ne = sum(occ[b[0]] for b in bonds)
        dm = d.mean()
        V = v.sum()
        r1 = V - abs(q[i])
        pct = 100 * abs(r1 / q[i])
        r2 = math.sqrt(abs((v ** 2).sum() / n - (V / n) ** 2))
        S = abs(q[i]) / ne
        # The last bond in the order of the library's search: atom outermost.
        last = max(bonds, key=lambda b: b[0])
        pred = last[5] - last[6] * math.log(S)
        per_atom.append(dict(N=n, Ne=ne, dmean=dm, dsig=math.sqrt((sg ** 2).sum()) / n,
                             dist=((d ** 2).mean() / dm ** 2 - 1) * 1e4, V=V,
                             sV=math.sqrt((sv ** 2).sum()), r1=r1, pct=pct, r2=r2, S=S,
                             pred=pred))
        s_r1sq += r1 ** 2
        s_abs_w += abs(r1) * w
        s_pct_w += pct * w
        s_r1sq_w += r1 ** 2 * w
        coul_abs_w += abs(r1) * w
    tot = sum(m * o for m, o in zip(mult, occ))
    g = dict(gii=100 * math.sqrt(s_r1sq / len(atoms)), gii_a=100 * s_abs_w / tot,
             gii_b=s_pct_w / tot, gii_c=100 * math.sqrt(s_r1sq_w / tot),
             cost=100 * s_abs_w / tot, cost_rms=100 * math.sqrt(s_r1sq_w / tot), repulsion=rep,
             coulomb_index=100 * coul_abs_w / tot, coulomb_energy=coul, totatoms=tot)
    return per_atom, g, codes, rad, q


ATOM_KEYS = ["N", "Ne", "dmean", "dsig", "dist", "V", "sV", "r1", "pct", "r2", "S", "pred"]
G_KEYS = ["gii", "gii_a", "gii_b", "gii_c", "cost", "cost_rms", "repulsion", "coulomb_index",
          "coulomb_energy", "totatoms"]


def pymatgen_sums(cell, group, atoms, rows, rad, q):
    """calculate_bv_sum over the bonds of the rule, and BVAnalyzer's valences."""
    from pymatgen.analysis.bond_valence import BVAnalyzer, calculate_bv_sum
    st, owner = pymatgen_structure(cell, group, atoms)
    f = 1.0 + TOLERANCE / 100.0
    out = []
    for i in range(len(atoms)):
        site = st[owner.index(i)]
        nn = []
        for n in st.get_neighbors(site, 3.5):
            j = owner[n.index]
            if (q[j] < 0) != (q[i] < 0) and n.nn_distance <= (rad[i] + rad[j]) * f:
                nn.append(n)
        out.append(abs(calculate_bv_sum(site, nn)))
    return out, st, owner


def write_structure_qrl(name, cell, cell_sigma, group, atoms, mult, mulg):
    with open(os.path.join(OUT, f"{name}.qrl"), "w") as f:
        f.write(f"Title {name}: bond-valence test structure\n")
        f.write("Cell " + " ".join(value_sigma(v, s) for v, s in zip(cell, cell_sigma)) + "\n")
        f.write(f"Spgr {group}\n")
        for (label, species, x, biso, occ), m in zip(atoms, mult):
            f.write(f"Atom {label} {species} {x[0]!r} {x[1]!r} {x[2]!r} {biso!r} "
                    f"{occ * m / mulg:.8f}\n")


def sums():
    lines = ["# Bond-valence sums: 'A struct atom' + N Ne <d> sigma<d> distortion V sigmaV r1"
             " %dev r2 S predicted",
             "# (atoms from 0; '-' for a non-coordinated atom); 'G struct' + GII GII(a) GII(b)"
             " GII(c) cost cost_rms repulsion coulomb_index coulomb_energy totatoms;",
             "# 'B struct atom j d sigma' the neighbours (cctbx, all images within the limit; sigma made up);",
             "# 'P struct atom' + |pymatgen calculate_bv_sum| on the same bonds;",
             "# 'L struct dmax tol'.  The structures are the .qrl files beside this one."]
    for name, cell, cell_sigma, group, atoms, dmax in STRUCTURES:
        rows, mult, mulg = cctbx_neighbours(cell, group, atoms, dmax)
        check_neighbours(name, cell, group, atoms, dmax, rows)
        write_structure_qrl(name, cell, cell_sigma, group, atoms, mult, mulg)
        per_atom, g, codes, rad, q = bvs(atoms, rows, mult, mulg, TOLERANCE)
        lines.append(f"L {name} {dmax!r} {TOLERANCE!r}")
        for i, r in enumerate(rows):
            for j, d, s in r:
                lines.append(f"B {name} {i} {j} {d:.10f} {s:.10f}")
        for i, a in enumerate(per_atom):
            vals = ["-"] if a is None else [f"{a[k]:.10g}" for k in ATOM_KEYS]
            lines.append(f"A {name} {i} " + " ".join(vals))
        lines.append(f"G {name} " + " ".join(f"{g[k]:.10g}" for k in G_KEYS))
        if name in ORDERED:
            from pymatgen.analysis.bond_valence import BVAnalyzer
            pm, st, owner = pymatgen_sums(cell, group, atoms, rows, rad, q)
            lines.append(f"P {name} " + " ".join(f"{v:.6g}" for v in pm))
            valences = BVAnalyzer().get_valences(st)
            assert [valences[owner.index(i)] for i in range(len(atoms))] == q, (name, valences)
    with open(os.path.join(OUT, "bvs_sums.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")


# ------------------------------------------------------------ real structures
# COD files of ../shared/ref/cif, read in place; the charges the tests give.
REAL = [("2013551", {"Mg": 2, "I": -1}, 3.6),
        ("4003024", {"Cs": 1, "Sn": 2, "Cl": -1, "In": 1}, 4.2),
        ("2242624", {"Fe": 2, "N": -3}, 3.2)]


def real():
    import gemmi
    lines = ["# Real structures (COD files read in place): 'R cod dmax' then per atom",
             "# 'A cod atom' + N Ne <d> distortion V r1 %dev r2 S predicted, and 'G cod' +"
             " GII GII(a) GII(b) GII(c) totatoms."]
    for cod, charges, dmax in REAL:
        ss = gemmi.read_small_structure(os.path.join(REF, f"{cod}.cif"))
        cell = tuple(ss.cell.parameters)
        group = ss.find_spacegroup().xhm()
        atoms = []
        for s in ss.sites:
            el = s.element.name
            qq = charges[el]
            species = f"{el}{abs(qq)}{'+' if qq > 0 else '-'}"
            atoms.append((s.label, species, tuple(s.fract.tolist()), 0.0, s.occ))
        rows, mult, mulg = cctbx_neighbours(cell, group, atoms, dmax)
        check_neighbours(cod, cell, group, atoms, dmax, rows)
        per_atom, g, _, _, _ = bvs(atoms, rows, mult, mulg, TOLERANCE)
        lines.append(f"R {cod} {dmax!r}")
        keys = ["N", "Ne", "dmean", "dist", "V", "r1", "pct", "r2", "S", "pred"]
        for i, a in enumerate(per_atom):
            vals = ["-"] if a is None else [f"{a[k]:.10g}" for k in keys]
            lines.append(f"A {cod} {i} " + " ".join(vals))
        lines.append(f"G {cod} " + " ".join(f"{g[k]:.10g}" for k in
                                           ["gii", "gii_a", "gii_b", "gii_c", "totatoms"]))
    with open(os.path.join(OUT, "bvs_real.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")


# ----------------------------------------------------------------------- maps
# (name, cell, group, atoms (label, species, x, Biso, chemical occupancy),
# grid, test name, distance limit, with favourable positions).
MAPS = [
    ("map_triclinic", (5.12, 5.73, 6.31, 78.0, 84.0, 72.0), "P 1",
     [("Li1", "Li1+", (0.1, 0.2, 0.3), 1.0, 1.0), ("Mg1", "Mg2+", (0.62, 0.41, 0.07), 0.6, 1.0),
      ("Li2", "Li1+", (0.93, 0.71, 0.52), 1.0, 0.8),
      ("O1", "O2-", (0.31, 0.55, 0.18), 0.8, 1.0), ("O2", "O2-", (0.84, 0.12, 0.42), 0.8, 1.0),
      ("O3", "O2-", (0.47, 0.9, 0.71), 0.8, 0.9), ("O4", "O2-", (0.17, 0.38, 0.83), 0.8, 1.0)],
     (11, 12, 13), "Li1", 4.0, True),
    # A grid finer than the 0.2 A merge distance.
    ("map_merge", (4.11, 4.32, 4.57, 88.0, 93.0, 97.0), "P 1",
     [("Li1", "Li1+", (0.12, 0.23, 0.34), 1.0, 1.0), ("O1", "O2-", (0.61, 0.27, 0.52), 0.8, 1.0),
      ("O2", "O2-", (0.18, 0.74, 0.11), 0.8, 1.0), ("Mg1", "Mg2+", (0.56, 0.69, 0.83), 0.6, 1.0)],
     (23, 22, 25), "Li1", 3.0, True),
    # Angles far from 90: translations up to limit / a on each axis, around
    # the point, do not reach every image within the limit here.
    ("map_oblique", (4.3, 4.7, 5.1, 62.0, 68.0, 57.0), "P 1",
     [("Na1", "Na1+", (0.21, 0.13, 0.37), 1.0, 1.0), ("F1", "F1-", (0.68, 0.52, 0.09), 0.8, 1.0),
      ("F2", "F1-", (0.35, 0.81, 0.64), 0.8, 1.0), ("Ca1", "Ca2+", (0.87, 0.44, 0.71), 0.6, 1.0)],
     (12, 13, 14), "Na1", 4.0, True),
    ("map_fcc", (4.0270, 4.0270, 4.0270, 90.0, 90.0, 90.0), "F m -3 m",
     [("Li1", "Li1+", (0.0, 0.0, 0.0), 1.0, 1.0), ("F1", "F1-", (0.5, 0.5, 0.5), 1.0, 1.0)],
     (16, 16, 16), "Li1", 4.5, False),
    ("map_short", (3.9051, 3.9051, 3.9051, 90.0, 90.0, 90.0), "P m -3 m",
     [("Sr1", "Sr2+", (0.5, 0.5, 0.5), 0.55, 1.0), ("Ti1", "Ti4+", (0.0, 0.0, 0.0), 0.35, 1.0),
      ("O1", "O2-", (0.5, 0.0, 0.0), 0.6, 1.0)], (13, 11, 12), "SR+2", 5.0, False),
]


def map_fixture(name, cell, group, atoms, grid, test, limit, with_positions):
    from cctbx import uctbx
    xs = cctbx_structure(cell, group, atoms)
    mult = [xs.site_symmetry_table().get(k).multiplicity() for k in range(len(atoms))]
    mulg = xs.space_group().order_z()
    write_structure_qrl(name, cell, (0,) * 6, group, atoms, mult, mulg)
    q = [charge_of(a[1]) for a in atoms]
    codes = [code_of(symbol_of(a[1]), qq) for a, qq in zip(atoms, q)]
    # The test species: a code equal to the name, else the first of its symbol.
    cations = sorted({c for c, qq in zip(codes, q) if qq > 0}, key=lambda c: c.ljust(4))
    anions = sorted({c for c, qq in zip(codes, q) if qq < 0}, key=lambda c: c.ljust(4))
    species = cations + anions
    if test.upper() in species:
        tcode = test.upper()
    else:
        sym = test[:2].upper() if test[1:2].isalpha() else test[:1].upper()
        tcode = next(c for c in species if c[:c.index("+" if "+" in c else "-")] == sym)
    tq = charge_of_code(tcode)
    valence = abs(tq)
    # Neighbours: every site of the cell but the test atom's own.
    keep = [k for k, a in enumerate(atoms) if a[0].upper() != test.upper()]
    sub = [atoms[k] for k in keep]
    sub_xs = cctbx_structure(cell, group, sub)
    p1 = sub_xs.expand_to_p1(sites_mod_positive=True)
    labels = [a[0] for a in sub]
    sites, w, d0, b0 = [], [], [], []
    for sc in p1.scatterers():
        k = labels.index(sc.label)
        sites.append(sc.site)
        w.append(sub[k][4])
        dd, bb = pair(tcode, tq, codes[keep[k]], q[keep[k]])
        d0.append(dd)
        b0.append(bb)
    sites = np.array(sites)
    w, d0, b0 = np.array(w), np.array(d0), np.array(b0)
    uc = uctbx.unit_cell(cell)
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    rec = np.array(uc.reciprocal_parameters()[:3])
    reach = np.ceil(limit * rec).astype(int) + 1
    shifts = np.array(list(itertools.product(*[range(-r, r + 2) for r in reach])), float)
    images = (sites[:, None, :] + shifts[None, :, :]).reshape(-1, 3)
    wi = np.repeat(w, len(shifts))
    d0i = np.repeat(d0, len(shifts))
    b0i = np.repeat(b0, len(shifts))
    nx, ny, nz = grid
    values = np.zeros((nz, ny, nx))
    nearest = np.inf
    for k in range(nz):
        for j in range(ny):
            p = np.stack([np.arange(nx) / nx, np.full(nx, j / ny), np.full(nx, k / nz)], 1)
            diff = images[None, :, :] - p[:, None, :]
            d = np.linalg.norm(diff @ orth.T, axis=2)
            nearest = min(nearest, np.abs(d - limit).min())
            inside = d <= limit
            values[k, j, :] = (np.where(inside, wi * np.exp((d0i - d) / b0i), 0.0)).sum(1)
    assert nearest > 1e-5, (name, nearest)
    # Pairs within the limit that translations from trunc(u - r) (one lower
    # when u - r <= 0) to trunc(u + r), r = limit / a, per axis leave out.
    r = limit / np.array(cell[:3])
    missed = 0
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                u = np.array([i / nx, j / ny, k / nz])
                hi = np.trunc(u + r)
                lo = np.trunc(u - r) - (u - r <= 0)
                d = np.linalg.norm((images - u) @ orth.T, axis=1)
                t = images - np.repeat(sites, len(shifts), axis=0)
                ok = np.all((t >= lo - 1e-9) & (t <= hi + 1e-9), axis=1)
                missed += int(((d <= limit) & ~ok).sum())
    if name == "map_oblique":
        assert missed > 0
    # Symmetric structures give equal sums at equivalent grid points, where
    # float rounding decides between candidates: positions only without symmetry.
    positions = favourable(values, grid, valence, orth) if with_positions else []
    with open(os.path.join(OUT, f"{name}.tsv"), "w") as f:
        f.write(f"# Valence map of {test} (species {tcode}, valence {valence}) in {name}.qrl,"
                f" grid {nx} {ny} {nz}, limit {limit}:\n"
                "# 'test name limit nx ny nz', 'species code valence', then the values with i"
                " fastest, eight a line;\n# 'position x y z sum deviation' in output order.\n")
        f.write(f"test {test} {limit!r} {nx} {ny} {nz}\nspecies {tcode} {valence}\n")
        flat = values.reshape(-1)
        for s in range(0, len(flat), 8):
            f.write("value " + " ".join(f"{v:.10g}" for v in flat[s:s + 8]) + "\n")
        for x, s, dev in positions:
            f.write(f"position {x[0]!r} {x[1]!r} {x[2]!r} {s:.10g} {dev:.10g}\n")
    print(name, "positions", len(positions), "nearest distance to the limit", nearest,
          "pairs beyond the ranges limit/a", missed)


def charge_of_code(code):
    k = code.index("+") if "+" in code else code.index("-")
    return int(code[k + 1]) * (1 if code[k] == "+" else -1)


def favourable(values, grid, valence, orth):
    """The library's rule: k outermost, then i, then j; candidates below 0.15
    while fewer than ndimx entries are listed (later ones change nothing);
    the first listed entry within 0.2 A (plain difference of the fractional
    coordinates, no lattice translation) is replaced by a better candidate;
    output by ascending deviation (stable)."""
    nx, ny, nz = grid
    listed = []
    stats = dict(candidates=0, merged=0, ignored_full=0)
    for k in range(nz):
        for i in range(nx):
            for j in range(ny):
                s = values[k, j, i]
                dev = abs(s - valence)
                assert abs(dev - 0.15) > 1e-5
                if dev >= 0.15:
                    continue
                stats["candidates"] += 1
                if len(listed) >= nx:
                    stats["ignored_full"] += 1
                    continue
                p = (i / nx, j / ny, k / nz)
                near = None
                for e in listed:
                    dist = np.linalg.norm(orth @ (np.array(p) - np.array(e[0])))
                    assert abs(dist - 0.2) > 1e-5
                    if dist < 0.2:
                        near = e
                        break
                if near is None:
                    listed.append([p, s, dev])
                    continue
                stats["merged"] += 1
                assert abs(near[2] - dev) > 1e-5
                if near[2] > dev:
                    near[:] = [p, s, dev]
    print(stats)
    return sorted(listed, key=lambda e: e[2])


if __name__ == "__main__":
    sums()
    real()
    for m in MAPS:
        map_fixture(*m)
