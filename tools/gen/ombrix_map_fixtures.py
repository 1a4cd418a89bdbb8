#!/usr/bin/python3
"""Reference density maps for fourier/ombrix, from cctbx and gemmi.

For five small structures (P 1, P -1, P 21/c, F m -3 m, P 63/m m c) cctbx
computes Fcalc on the asymmetric unit of reflections; an "observed" modulus
Fo differs from |Fc| by a smooth factor, so that observed, calculated and
difference syntheses differ.  Writes into fourier/ombrix/testdata/maps/:

  <name>.fou         the reflection file: h k l fo fc phase (degrees)
  p21c_peaks.ref      the peaks of the P 21/c difference map by a numpy brute
                     force (18-neighbour maxima of |rho|, strongest first,
                     symmetry duplicates within 0.25 angstrom dropped)
  peaks_<name>.fou, peaks_<name>.ref   the Fc reflections and the structure
                     of three structures at a finer resolution, for the peak
                     search
  <name>.ref         cell, space group, grid, atoms, and per synthesis type
                     (1 Fo, 2 Fc, 3 Fo - Fc, 4 Patterson Fo^2, 5 Patterson
                     Fc^2; type 2 also with F000) the map statistics and
                     sample grid points "p i j k cctbx gemmi"

Fourier maps are cctbx miller.array.fft_map on a crystal_gridding fixed to
the grid (volume-scaled: (1/V) sum over all h of F(h) exp(-2 pi i h.x), with
F000 / V added where given) and gemmi ComplexAsuData.transform_f_phi_to_map
with exact_size; Patterson maps are cctbx patterson_map of the squared
moduli and, as the second reference, the direct sum of |F|^2 cos(2 pi h.u)
over every h of the P 1 expansion (gemmi has no Patterson transform).  Each
reference is checked against a direct numpy sum before it is written.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/ombrix_map_fixtures.py
"""
import os

import gemmi
import numpy as np
from cctbx import crystal, maptbx, miller, xray
from cctbx.array_family import flex

OUT = os.path.join("fourier", "ombrix", "testdata", "maps")

STRUCTURES = [
    # name, cell, cctbx symbol, gemmi symbol, our symbol, grid, atoms (label, element, x, y, z, B), d_min
    ("p1", (5.0, 6.0, 7.0, 80.0, 95.0, 105.0), "P 1", "P 1", "P 1", (32, 32, 32),
     [("Fe1", "Fe", 0.10, 0.20, 0.30, 0.8), ("O1", "O", 0.45, 0.62, 0.08, 1.2),
      ("O2", "O", 0.78, 0.33, 0.71, 1.2)], 1.3),
    ("pm1", (5.0, 6.0, 7.0, 80.0, 95.0, 105.0), "P -1", "P -1", "P -1", (32, 32, 32),
     [("Fe1", "Fe", 0.10, 0.20, 0.30, 0.8), ("O1", "O", 0.45, 0.62, 0.08, 1.2)], 1.3),
    ("p21c", (6.5, 7.2, 8.1, 90.0, 105.0, 90.0), "P 21/c", "P 1 21/c 1", "P 21/c", (32, 32, 32),
     [("Fe1", "Fe", 0.10, 0.20, 0.30, 0.8), ("O1", "O", 0.35, 0.05, 0.15, 1.2)], 1.3),
    ("fm3m", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0), "F m -3 m", "F m -3 m", "F m -3 m", (32, 32, 32),
     [("Na1", "Na", 0.0, 0.0, 0.0, 1.0), ("Cl1", "Cl", 0.5, 0.5, 0.5, 0.9)], 0.9),
    ("p63mmc", (3.21, 3.21, 5.21, 90.0, 90.0, 120.0), "P 63/m m c", "P 63/m m c", "P 63/m m c", (16, 16, 32),
     [("Mg1", "Mg", 1.0 / 3.0, 2.0 / 3.0, 0.25, 1.0), ("Ni1", "Ni", 0.0, 0.0, 0.0, 0.7)], 0.9),
]

F000_VALUE = 120.0

# Structures whose Fc maps at a finer resolution are searched for peaks: only
# the reflection file and the structure are written.
PEAK_STRUCTURES = [
    ("peaks_p21c", (6.5, 7.2, 8.1, 90.0, 105.0, 90.0), "P 21/c", "P 21/c", (64, 64, 64),
     [("Fe1", "Fe", 0.10, 0.20, 0.30, 1.0), ("O1", "O", 0.35, 0.05, 0.15, 1.5),
      ("O2", "O", 0.62, 0.41, 0.07, 1.5)], 0.7),
    ("peaks_p63mmc", (3.21, 3.21, 5.21, 90.0, 90.0, 120.0), "P 63/m m c", "P 63/m m c", (32, 32, 64),
     [("Mg1", "Mg", 1.0 / 3.0, 2.0 / 3.0, 0.25, 1.0), ("Ni1", "Ni", 0.0, 0.0, 0.0, 0.7)], 0.6),
    ("peaks_fm3m", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0), "F m -3 m", "F m -3 m", (64, 64, 64),
     [("Na1", "Na", 0.0, 0.0, 0.0, 1.0), ("Cl1", "Cl", 0.5, 0.5, 0.5, 0.9)], 0.6),
]


def direct_map(indices, values, volume, grid, points):
    """(1/V) sum F(h) exp(-2 pi i h.x) at the grid points, over the given h."""
    h = np.array(indices, dtype=float)
    out = []
    for (i, j, k) in points:
        x = np.array([i / grid[0], j / grid[1], k / grid[2]])
        out.append(((values * np.exp(-2j * np.pi * h.dot(x))).sum() / volume).real)
    return np.array(out)


def sample_points(grid, count, seed):
    rng = np.random.default_rng(seed)
    pts = {(0, 0, 0)}
    while len(pts) < count:
        pts.add(tuple(int(rng.integers(0, n)) for n in grid))
    return sorted(pts)


def write_reflections(path, title, indices, fo, modulus, phase):
    with open(path, "w") as f:
        f.write(f"! {title}: h k l Fo Fc phase\n")
        for (h, k, l), a, c, p in zip(indices, fo, modulus, phase):
            f.write(f"{h:4d}{k:4d}{l:4d}{a:12.4f}{c:12.4f}{p:12.3f}\n")


def peak_structures():
    for name, cell, symbol, ours, grid, atoms, d_min in PEAK_STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        scatterers = flex.xray_scatterer()
        for label, element, x, y, z, b in atoms:
            scatterers.append(xray.scatterer(label, site=(x, y, z), b=b, scattering_type=element))
        xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
        fc = xs.structure_factors(d_min=d_min, algorithm="direct").f_calc()
        f = np.array(fc.data())
        write_reflections(os.path.join(OUT, name + ".fou"), f"{name} (cctbx {symbol}, d_min {d_min})",
                          list(fc.indices()), np.round(np.abs(f), 4), np.round(np.abs(f), 4),
                          np.round(np.degrees(np.angle(f)) % 360.0, 3))
        with open(os.path.join(OUT, name + ".ref"), "w") as ref:
            ref.write("# Generated by tools/gen/ombrix_map_fixtures.py (cctbx); do not edit.\n")
            ref.write("cell " + " ".join(f"{v:.4f}" for v in cell) + "\n")
            ref.write(f"spgr {ours}\n")
            ref.write("grid " + " ".join(map(str, grid)) + "\n")
            for label, element, x, y, z, b in atoms:
                ref.write(f"atom {label} {x:.6f} {y:.6f} {z:.6f}\n")
        print(name, fc.size(), "reflections")


def brute_force_peaks(name, cmap, cs, grid):
    """The maxima of |rho| over their 18 neighbours (those that differ along
    one or two axes, the grid periodic), strongest first, a maximum dropped
    when it lies within 0.25 angstrom of a symmetry image of one kept; the
    count is cut where the next maximum is more than a hundredth of the
    largest magnitude weaker (the search lowers its threshold in such steps)."""
    a = np.abs(cmap)
    best = np.ones_like(a, dtype=bool)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            for dz in (-1, 0, 1):
                moved = (dx != 0) + (dy != 0) + (dz != 0)
                if moved in (0, 3):
                    continue
                best &= a >= np.roll(a, (-dx, -dy, -dz), axis=(0, 1, 2))
    candidates = sorted(zip(*np.nonzero(best)), key=lambda p: -a[p])
    uc = cs.unit_cell()
    ops = cs.space_group().all_ops()
    kept = []
    for p in candidates:
        x = np.array([p[0] / grid[0], p[1] / grid[1], p[2] / grid[2]])
        duplicate = False
        for q in kept:
            y = np.array([q[0] / grid[0], q[1] / grid[1], q[2] / grid[2]])
            for op in ops:
                im = np.array(op * tuple(y))
                d = x - im
                d -= np.round(d)
                if uc.length(tuple(d)) <= 0.25:
                    duplicate = True
                    break
            if duplicate:
                break
        if not duplicate:
            kept.append(p)
        if len(kept) == 16:
            break
    top = a[kept[0]]
    count = next(n for n in range(6, len(kept)) if a[kept[n - 1]] - a[kept[n]] > 0.011 * top)
    with open(os.path.join(OUT, name + "_peaks.ref"), "w") as f:
        f.write("# Generated by tools/gen/ombrix_map_fixtures.py (numpy brute force on the cctbx map); do not edit.\n")
        f.write(f"count {count}\n")
        for p in kept[:count]:
            f.write(f"peak {p[0]} {p[1]} {p[2]} {cmap[p]:.8g}\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    peak_structures()
    for seed, (name, cell, symbol, gsymbol, ours, grid, atoms, d_min) in enumerate(STRUCTURES):
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        scatterers = flex.xray_scatterer()
        for label, element, x, y, z, b in atoms:
            scatterers.append(xray.scatterer(label, site=(x, y, z), b=b, scattering_type=element))
        xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
        fc = xs.structure_factors(d_min=d_min, algorithm="direct").f_calc()
        indices = list(fc.indices())
        fcalc = np.array(fc.data())
        # The observed modulus: |Fc| times a smooth factor of the indices.
        factor = np.array([1.0 + 0.15 * np.sin(0.7 * h + 1.3 * k - 0.4 * l + 0.5) for h, k, l in indices])
        fo = np.abs(fcalc) * factor
        modulus = np.abs(fcalc)
        phase = np.degrees(np.angle(fcalc)) % 360.0
        # What the reflection file carries is what the maps are made of.
        fo = np.round(fo, 4)
        modulus = np.round(modulus, 4)
        phase = np.round(phase, 3)
        rad = np.radians(phase)
        write_reflections(os.path.join(OUT, name + ".fou"), f"{name} (cctbx {symbol}, d_min {d_min})",
                          indices, fo, modulus, phase)

        volume = cs.unit_cell().volume()
        cg = maptbx.crystal_gridding(cs.unit_cell(), space_group_info=cs.space_group_info(),
                                     pre_determined_n_real=grid)
        uc = gemmi.UnitCell(*cell)
        sg = gemmi.SpaceGroup(gsymbol)
        mset = fc.customized_copy(data=flex.complex_double(len(indices)))
        p1 = fc.expand_to_p1().generate_bijvoet_mates()
        points = sample_points(grid, 96, seed)
        ref = open(os.path.join(OUT, name + ".ref"), "w")
        ref.write(f"# Generated by tools/gen/ombrix_map_fixtures.py (cctbx, gemmi {gemmi.__version__}, "
                  f"numpy {np.__version__}); do not edit.\n")
        ref.write("cell " + " ".join(f"{v:.4f}" for v in cell) + "\n")
        ref.write(f"spgr {ours}\n")
        ref.write("grid " + " ".join(map(str, grid)) + "\n")
        for label, element, x, y, z, b in atoms:
            ref.write(f"atom {label} {x:.6f} {y:.6f} {z:.6f}\n")
        for kind, f000 in [(1, 0.0), (2, 0.0), (2, F000_VALUE), (3, 0.0), (4, 0.0), (5, 0.0)]:
            if kind in (1, 2, 3):
                amp = {1: fo, 2: modulus, 3: fo - modulus}[kind]
                coef = amp * np.exp(1j * rad)
                ma = mset.customized_copy(data=flex.complex_double(list(coef)))
                fmap = ma.fft_map(crystal_gridding=cg, f_000=f000 if f000 else None)
                cmap = fmap.apply_volume_scaling().real_map_unpadded().as_numpy_array()
                asu = gemmi.ComplexAsuData(uc, sg, np.array(indices, dtype=np.int32),
                                           coef.astype(np.complex64))
                gmap = np.array(asu.transform_f_phi_to_map(exact_size=list(grid)), copy=False) + f000 / volume
                # The direct sum over the P 1 expansion with its Friedel mates.
                p1c = ma.expand_to_p1().generate_bijvoet_mates()
                check = direct_map(list(p1c.indices()), np.array(p1c.data()), volume, grid, points) + f000 / volume
            else:
                amp = fo if kind == 4 else modulus
                fa = mset.customized_copy(data=flex.double(list(amp))).set_observation_type_xray_amplitude()
                f_patt = fa.patterson_symmetry()
                cg_p = maptbx.crystal_gridding(cs.unit_cell(), space_group_info=f_patt.space_group_info(),
                                               pre_determined_n_real=grid)
                cmap = miller.patterson_map(cg_p, f_patt).apply_volume_scaling().real_map_unpadded().as_numpy_array()
                ia = mset.customized_copy(data=flex.double(list(amp ** 2)))
                e = ia.expand_to_p1().generate_bijvoet_mates()
                hh = np.array(list(e.indices()), dtype=float)
                ii = np.array(e.data())
                # The second reference is the direct sum itself.
                gmap = None
                check = direct_map(list(e.indices()), ii, volume, grid, points)
            cvals = np.array([cmap[p] for p in points])
            gvals = check if gmap is None else np.array([gmap[p] for p in points])
            scale = max(1e-12, np.abs(cvals).max())
            assert np.abs(cvals - check).max() < 1e-6 * scale, (name, kind)
            assert np.abs(gvals - check).max() < 1e-4 * scale, (name, kind)
            if name == "p21c" and kind == 3:
                brute_force_peaks(name, cmap, cs, grid)
            ref.write(f"type {kind} f000 {f000}\n")
            ref.write(f"stats {cmap.max():.8g} {cmap.min():.8g} {cmap.mean():.8g} {cmap.std():.8g}\n")
            for p, cv, gv in zip(points, cvals, gvals):
                ref.write(f"p {p[0]} {p[1]} {p[2]} {cv:.8g} {gv:.8g}\n")
        ref.close()
        print(name, len(indices), "reflections")


if __name__ == "__main__":
    main()
