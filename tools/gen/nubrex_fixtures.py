#!/usr/bin/python3
"""Fixtures of the single-crystal data reduction, with cctbx as the peer.

- merge/<case>.hkl: observations of a crystal of each Laue class (SHELX
  HKLF 4, written by cctbx export_as_shelx_hklf): every unique reflection to
  d_min observed one to four times as random symmetry equivalents (random
  Friedel mates too when Friedel's law holds), with noise; a few reflections
  of systematically absent classes among them.
- merge/<case>.expected: what cctbx makes of the same values as the file
  holds them: merge_equivalents(algorithm="gaussian") means and counts of
  the present observations (map_to_asu indices), r_int(), the
  multiplicities, and the observations that sys_absent_flags marks absent.
- merge/real_2242624.expected: cctbx's counts for the observed F^2 of the
  COD file shared/ref/cif/2242624.hkl (read in place when present; only
  the counts and r_int are written, not the file's values).
- kinds/: one small file per reflection layout of the reduction program.
- geometry.tsv: bisecting angles and normal-beam scattering vectors from the
  Busing-Levy rotation matrices in numpy.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/nubrex_fixtures.py
"""
import io
import math
import os
import pathlib

import numpy as np
from cctbx import crystal, miller, sgtbx
from cctbx.array_family import flex

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tools" / "nubrex" / "testdata"
rng = np.random.default_rng(20240611)

# case name, our symbol, cctbx symbol, cell, d_min, Friedel's law
CASES = [
    ("triclinic", "P -1", "P -1", (5.1, 6.3, 7.2, 80.0, 95.0, 100.0), 1.6, True),
    ("monoclinic", "P 1 21/c 1", "P 1 21/c 1", (5.2, 7.1, 8.3, 90.0, 104.5, 90.0), 1.5, True),
    ("orthorhombic", "P b c a", "P b c a", (6.1, 7.4, 8.8, 90.0, 90.0, 90.0), 1.5, True),
    ("tetragonal_4m", "P 4/m", "P 4/m", (6.5, 6.5, 4.3, 90.0, 90.0, 90.0), 1.2, True),
    ("tetragonal_4mmm", "I 4/m m m", "I 4/m m m", (5.5, 5.5, 9.1, 90.0, 90.0, 90.0), 1.1, True),
    ("trigonal_3", "R -3", "R -3 :H", (7.0, 7.0, 9.0, 90.0, 90.0, 120.0), 1.2, True),
    ("trigonal_3m1", "P -3 m 1", "P -3 m 1", (5.9, 5.9, 5.1, 90.0, 90.0, 120.0), 1.1, True),
    ("trigonal_31m", "P -3 1 m", "P -3 1 m", (5.9, 5.9, 5.1, 90.0, 90.0, 120.0), 1.1, True),
    ("hexagonal_6m", "P 63/m", "P 63/m", (6.2, 6.2, 4.9, 90.0, 90.0, 120.0), 1.1, True),
    ("hexagonal_6mmm", "P 6/m m m", "P 6/m m m", (6.2, 6.2, 4.9, 90.0, 90.0, 120.0), 1.0, True),
    ("cubic_m3", "P a -3", "P a -3", (7.3, 7.3, 7.3, 90.0, 90.0, 90.0), 1.1, True),
    ("cubic_m3m", "F m -3 m", "F m -3 m", (8.1, 8.1, 8.1, 90.0, 90.0, 90.0), 0.9, True),
    ("acentric_friedel", "P 41 21 2", "P 41 21 2", (6.0, 6.0, 9.5, 90.0, 90.0, 90.0), 1.3, True),
    ("acentric_anomalous", "P 41 21 2", "P 41 21 2", (6.0, 6.0, 9.5, 90.0, 90.0, 90.0), 1.3,
     False),
]

WAVELENGTH = 0.71073


def point_ops(sg, friedel):
    """The rotations a reflection may be seen through (row vectors: h R)."""
    rots = []
    for op in sg.all_ops():
        r = np.array(op.r().as_double(), dtype=float).reshape(3, 3)
        rots.append(r)
        if friedel:
            rots.append(-r)
    return rots


def parse_hklf4(text):
    rows = []
    for line in text.splitlines():
        h, k, l = int(line[0:4]), int(line[4:8]), int(line[8:12])
        if h == 0 and k == 0 and l == 0:
            break
        rows.append(((h, k, l), float(line[12:20]), float(line[20:28])))
    return rows


def expected_of(rows, cs, friedel):
    """cctbx's view of the observations as the file holds them."""
    idx = flex.miller_index([r[0] for r in rows])
    data = flex.double([r[1] for r in rows])
    sig = flex.double([r[2] for r in rows])
    ms = miller.set(cs, idx, anomalous_flag=not friedel)
    arr = ms.array(data=data, sigmas=sig)
    absent = arr.sys_absent_flags().data()
    present = arr.select(~absent)
    merged = present.merge_equivalents(algorithm="gaussian")
    m = merged.array()
    mult = m.multiplicities().data()
    out = [f"r_int\t{merged.r_int():.9g}",
           f"observations\t{len(rows)}",
           f"absent\t{absent.count(True)}"]
    for i, flag in enumerate(absent):
        if flag:
            out.append("absent_hkl\t%d %d %d" % rows[i][0])
    for j, h in enumerate(m.indices()):
        out.append(f"group\t{h[0]} {h[1]} {h[2]}\t{m.data()[j]:.9g}\t"
                   f"{merged.redundancies().data()[j]}\t{mult[j]}")
    return out


def merge_case(name, ours, symbol, cell, d_min, friedel):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sg = cs.space_group()
    unique = miller.build_set(cs, anomalous_flag=not friedel, d_min=d_min)
    ops = point_ops(sg, friedel)
    obs_idx, obs_i, obs_s = [], [], []
    for h in unique.indices():
        true_i = float(rng.uniform(20.0, 4000.0))
        for _ in range(int(rng.integers(1, 5))):
            r = ops[int(rng.integers(0, len(ops)))]
            hh = np.rint(np.array(h, dtype=float) @ r).astype(int)
            s = float(rng.uniform(0.5, 0.05 * true_i + 1.0))
            obs_idx.append(tuple(int(v) for v in hh))
            obs_i.append(max(true_i + float(rng.normal(0.0, s)), 1.0))
            obs_s.append(s)
    # A few reflections of absent classes, when the group has any.
    everything = miller.index_generator(cs.unit_cell(), sgtbx.space_group_type("P 1"), False,
                                        d_min).to_array()
    absent_set = miller.set(cs, everything, anomalous_flag=not friedel)
    flags = absent_set.sys_absent_flags().data()
    absent = [tuple(everything[i]) for i in range(len(everything)) if flags[i]]
    for j in rng.permutation(len(absent))[:min(12, len(absent))]:
        obs_idx.append(absent[int(j)])
        obs_i.append(float(rng.uniform(1.0, 20.0)))
        obs_s.append(2.0)
    order = rng.permutation(len(obs_idx))
    arr = miller.set(cs, flex.miller_index([obs_idx[i] for i in order]),
                     anomalous_flag=not friedel).array(
        data=flex.double([obs_i[i] for i in order]), sigmas=flex.double([obs_s[i] for i in order]))
    s = io.StringIO()
    arr.export_as_shelx_hklf(s)
    (OUT / "merge" / f"{name}.hkl").write_text(s.getvalue())
    rows = parse_hklf4(s.getvalue())
    a, b, c, al, be, ga = cell
    head = [f"symbol\t{ours}", f"cell\t{a} {b} {c} {al} {be} {ga}",
            f"friedel\t{1 if friedel else 0}", f"wavelength\t{WAVELENGTH}"]
    (OUT / "merge" / f"{name}.expected").write_text(
        "\n".join(head + expected_of(rows, cs, friedel)) + "\n")


def real_case():
    path = next((d / "shared" / "ref" / "cif" / "2242624.hkl" for d in ROOT.parents
                 if (d / "shared" / "ref").is_dir()), ROOT / "none")
    if not path.exists():
        print("no", path, "- the real case is left as it is")
        return
    lines = path.read_text().splitlines()
    cell = {}
    for l in lines:
        for key in ("a", "b", "c"):
            if l.startswith(f"_cell_length_{key} "):
                cell[key] = float(l.split()[1])
        for key in ("alpha", "beta", "gamma"):
            if l.startswith(f"_cell_angle_{key} "):
                cell[key] = float(l.split()[1])
    rows = []
    for l in lines:
        w = l.split()
        if len(w) == 7 and w[6] == "o":
            rows.append(((int(w[0]), int(w[1]), int(w[2])), float(w[4]), float(w[5])))
    uc = (cell["a"], cell["b"], cell["c"], cell["alpha"], cell["beta"], cell["gamma"])
    cs = crystal.symmetry(unit_cell=uc, space_group_symbol="P -1")
    head = ["symbol\tP -1", "cell\t%g %g %g %g %g %g" % uc, "friedel\t1",
            f"wavelength\t{WAVELENGTH}"]
    # The counts only: the file's own values stay in the file.
    summary = [l for l in expected_of(rows, cs, True) if not l.startswith("group\t")]
    groups = sum(1 for l in expected_of(rows, cs, True) if l.startswith("group\t"))
    (OUT / "merge" / "real_2242624.expected").write_text(
        "\n".join(head + summary + [f"groups\t{groups}"]) + "\n")


# ------------------------------------------------------------------ layouts
def kinds():
    d = OUT / "kinds"
    # 0: SHELX HKLF 4 from cctbx, a reflection with a negative intensity and
    # a zero sigma, then the end line and a line that is never read.
    cs = crystal.symmetry(unit_cell=(5.0, 6.0, 7.0, 90, 90, 90), space_group_symbol="P 2 2 2")
    arr = miller.set(cs, flex.miller_index([(1, 0, 0), (0, 2, 1), (1, 1, 1), (2, 0, 1)]),
                     anomalous_flag=False).array(data=flex.double([100.5, 220.25, -5.0, 48.0]),
                                                 sigmas=flex.double([3.5, 4.0, 0.0, 2.0]))
    s = io.StringIO()
    arr.export_as_shelx_hklf(s)
    (d / "kind0.hkl").write_text(s.getvalue() + "   3   0   0  999.00    1.00\n")
    # 1: free form over several lines, commas, a near-integer and a
    # non-integer reflection.
    (d / "kind1.txt").write_text("1 0 0 100.0 3.0\n0 2\n1, 220.0, 4.0\n1.003 1 1 50 2 extra\n"
                                 "1.05 2 0 40 2\n2 0 1 48.0 0.0\n")
    # 2: two lines a reflection (i6,3f7.3,2f10.2,3f8.2); the last second line
    # is missing.
    rows2 = []
    for numor, h, i, s_, g, n, p in [(1001, (1, 0, 0), 100.0, 3.0, 10.0, 1.0, 30.0),
                                     (1002, (0, 2, 1), 220.0, 4.0, 20.0, 2.0, 40.0),
                                     (1003, (1, 1, 1), 50.0, 2.0, 30.0, 3.0, 50.0)]:
        rows2.append(f"{numor:6d}" + "".join(f"{v:7.3f}" for v in h) + f"{i:10.2f}{s_:10.2f}"
                     + f"{g:8.2f}{n:8.2f}{p:8.2f}")
    (d / "kind2.fsq").write_text(rows2[0] + "\n second line\n" + rows2[1] + "\n second line\n"
                                 + rows2[2] + "\n")
    # 3: the engine's intensity layout.
    (d / "kind3.int").write_text(
        "Title of an intensity file\n(3i4,2F14.4,i5,4f8.2)\n  1.54000   0   0\n"
        "   1   0   0      100.0000        3.0000    1   12.50    6.25    0.00    0.00\n"
        "   0   2   1      220.0000        4.0000    1   25.00   12.50   10.00    5.00\n"
        "   1   1   1       50.0000        2.0000    1   30.00   15.00   20.00   10.00\n")
    # 4: integer indices, ends at numor 0; implied decimals: "   10000" in
    # an F10.2 field is 100.00.
    (d / "kind4.dat").write_text(
        "  1001   1   0   0     10000      3.00   12.50    6.25    0.00    0.00\n"
        "  1002   0   2   1    220.00      4.00   25.00   12.50   10.00    5.00\n"
        "  1003   1   1   1     -5.00      0.00   30.00   15.00   20.00   10.00\n"
        "     0   0   0   0      0.00      0.00\n"
        "  1004   2   0   0     10.00      1.00   40.00   20.00    0.00    0.00\n")
    # 5: both layouts chosen by column 25 of the first line.
    (d / "kind5_wide.dat").write_text(
        "  1001  1.000  0.000  0.000    100.00      3.00   12.50    6.25    0.00    0.00\n"
        "  1002  0.000  2.000  1.000    220.00      4.00   25.00   12.50   10.00    5.00\n"
        "  1003  1.000  1.000  1.000     50.00      2.00   30.00   15.00   20.00   10.00\n")
    (d / "kind5_narrow.dat").write_text(
        "  1001  1.00  0.00  0.00     100  3.   12.50    6.25    0.00    0.00\n"
        "  1002  0.00  2.00  1.00     220  4.   25.00   12.50   10.00    5.00\n"
        "  1003  1.00  1.00  1.00      50  2.   30.00   15.00   20.00   10.00\n")
    # 6: short numor field.
    (d / "kind6.dat").write_text(
        "1001  1.00  0.00  0.00    100.00      3.00   12.50    6.25    0.00    0.00\n"
        "1002  0.00  2.00  1.00    220.00      4.00   25.00   12.50   10.00    5.00\n"
        "1003  1.00  1.00  1.00     50.00      2.00   30.00   15.00   20.00   10.00\n")
    # 7: Laue layout with its header, a comment among the reflections and
    # propagation vectors (the kvec form); the plain form without vectors.
    (d / "kind7_kvec.hkl").write_text(
        "# Laue data of a test crystal\n# second header line\n(3i4,i4,2f10.2,i4,4f8.4)\n"
        "  1.0000  5.0000\n2\n1  0.0 0.0 0.5\n2  0.5 0.0 0.0\n"
        "   1   0   0   0    100.00      3.00   1  1.2000 30.0000  0.1000  0.2000\n"
        "   0   0   0   1     20.00      2.00   1  1.5000 10.0000  0.1000  0.2000\n"
        "! a comment among the reflections\n"
        "   0   2   1   2     30.00      2.00   2  2.0000 40.0000  0.3000  0.4000\n"
        "   0   0   0   0\n")
    (d / "kind7.hkl").write_text(
        "# Laue data\n(3i4,2f10.2,i4,4f8.4)\n  1.0000  5.0000\n"
        "   1   0   0    100.00      3.00   1  1.2000 30.0000  0.1000  0.2000\n"
        "   0   2   1    220.00      4.00   1  1.5000 40.0000  0.1000  0.2000\n"
        "   1   1   1     50.00      2.00   2  2.0000 50.0000  0.3000  0.4000\n"
        "   0   0   0\n")
    # 8: flipping ratios (i8,6f8.3,2f10.2).
    (d / "kind8.bpb").write_text(
        "    1001   1.000   0.000   0.000  10.000  20.000   5.000      1.20      0.05\n"
        "    1002   0.000   2.000   1.000  15.000  25.000   6.000      0.85      0.04\n"
        "    1003   1.000   1.000   1.000  20.000  30.000   7.000      1.05      0.03\n")
    # 9: wide index fields.
    (d / "kind9.dat").write_text(
        "  1001    1.0000    0.0000    0.0000    100.00      3.00   12.50    6.25    0.00    0.00\n"
        "  1002    0.0000    2.0000    1.0000    220.00      4.00   25.00   12.50   10.00    5.00\n"
        "  1003    1.0000    1.0000    1.0000     50.00      2.00   30.00   15.00   20.00   10.00\n")


# ------------------------------------------------------------------ geometry
def rot_phi(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, s, 0.0], [-s, c, 0.0], [0.0, 0.0, 1.0]])


def rot_chi(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])


def bisecting(ub, h, wave):
    """Busing & Levy (1967), bisecting mode: phi and chi bring z = UB h onto
    the x axis of the theta frame through X(chi) Phi(phi) z = (|z|, 0, 0);
    omega = theta."""
    z = ub @ h
    d = np.linalg.norm(z)
    s = wave * d / 2.0
    theta = math.degrees(math.asin(s))
    phi = math.degrees(math.atan2(z[1], z[0]))
    zp = rot_phi(phi) @ z
    chi = math.degrees(math.atan2(zp[2], zp[0]))
    check = rot_chi(chi) @ zp
    assert abs(check[1]) < 1e-9 and abs(check[2]) < 1e-9 and check[0] > 0
    return 2 * theta, theta, chi, phi


def normal_beam(wave, gamma, omega, nu):
    """Normal-beam geometry: the beam along +y, the outgoing wave vector at
    gamma (horizontal) and nu (elevation); the scattering vector turned
    about the vertical axis by omega."""
    g, n = math.radians(gamma), math.radians(nu)
    kf = np.array([math.sin(g) * math.cos(n), math.cos(g) * math.cos(n), math.sin(n)]) / wave
    ki = np.array([0.0, 1.0, 0.0]) / wave
    w = math.radians(omega)
    rz = np.array([[math.cos(w), -math.sin(w), 0.0], [math.sin(w), math.cos(w), 0.0],
                   [0.0, 0.0, 1.0]])
    return rz @ (kf - ki)


def geometry():
    out = ["# kind\tinputs\texpected"]
    for _ in range(12):
        ub = rng.normal(0.0, 0.15, (3, 3)) + np.diag([0.2, 0.18, 0.15])
        h = rng.integers(-4, 5, 3).astype(float)
        if not h.any():
            h[0] = 1.0
        wave = float(rng.uniform(0.7, 1.5))
        if wave * np.linalg.norm(ub @ h) / 2 >= 1:
            continue
        tt, om, chi, phi = bisecting(ub, h, wave)
        out.append("bisecting\t" + " ".join(f"{v:.9g}" for v in list(ub.ravel()) + list(h) + [wave])
                   + "\t" + " ".join(f"{v:.9g}" for v in (tt, om, chi, phi)))
    for _ in range(8):
        wave = float(rng.uniform(0.8, 2.4))
        gamma, omega, nu = (float(x) for x in rng.uniform(-60.0, 60.0, 3))
        v = normal_beam(wave, gamma, omega, nu)
        out.append("normal_beam\t" + f"{wave:.9g} {gamma:.9g} {omega:.9g} {nu:.9g}\t"
                   + " ".join(f"{x:.9g}" for x in v))
    (OUT / "geometry.tsv").write_text("\n".join(out) + "\n")


def main():
    for sub in ("merge", "kinds"):
        (OUT / sub).mkdir(parents=True, exist_ok=True)
    for case in CASES:
        merge_case(*case)
    real_case()
    kinds()
    geometry()


if __name__ == "__main__":
    main()
