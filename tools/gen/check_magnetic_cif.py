#!/usr/bin/python3
"""Checks the magnetic CIF in P1 the engine writes (code + phase + ".mcif")
with independent libraries.

The console engine calculates the MnF2 example (examples/mnf2/, Job 3: one
calculation, nothing refined) in a scratch folder, as given (k = 0) and with
the magnetic phase given the vector k = (0 0 1/2).  For each file:
  - gemmi and PyCifRW read it;
  - its atoms and moments equal the structure built here independently: the
    Mn sites of cctbx expand_to_p1 of the nuclear phase (P 42/m n m), the
    moment +m along c at (0 0 0) and -m at (1/2 1/2 1/2) (the MSYM of the
    body-centre operators turn it), copied to every cell T of the magnetic
    cell with the factor cos(2 pi k.T); so the atom count is the P1 count
    times the cell multipliers;
  - spglib get_magnetic_symmetry_dataset finds the same magnetic space group
    (UNI number) for the file's atoms and for the independent structure (both
    with the nonmagnetic F sites of the nuclear phase added); for
    k = 0 it is P4_2'/mnm' (the screw 4_2 and the diagonal mirror carry time
    reversal, the inversion and the mirror normal to c do not), for
    k = (0 0 1/2) a black-and-white group of type IV (an anti-translation
    c / 2 of the doubled cell).

Run from the repository root, with the engine built:
    /usr/bin/python3 tools/gen/check_magnetic_cif.py [path/to/qvrn]
Exits non-zero on the first disagreement; the findings go to
engine/outputs/testdata/magnetic_cif_check.txt.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import gemmi
import spglib
import CifFile
from cctbx import crystal, xray

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(ROOT, "examples", "mnf2")
OUT = os.path.join(ROOT, "engine", "outputs", "testdata", "magnetic_cif_check.txt")


def fail(text):
    print("FAILED: " + text)
    sys.exit(1)


def control_file(k):
    text = open(os.path.join(EXAMPLE, "mnf2.pcr")).read()
    text = re.sub(r"(!Job Npr[^\n]*\n)   1", r"\g<1>   3", text, count=1)
    if k is not None:
        head = "   1   0   0   1  -1   0   0           0.0000   0   0"
        if text.count(head) != 1:
            fail("the magnetic phase header of the example changed")
        text = text.replace(head, head[:-5] + "   1   0")
        text = text.rstrip("\n") + "\n! Propagation vectors:\n" + \
            "%12.7f%12.7f%12.7f          Propagation Vector  1\n" % tuple(k) + \
            "    0.000000    0.000000    0.000000\n"
    return text


def run_engine(qvrn, k):
    work = tempfile.mkdtemp(prefix="mcif_check_")
    try:
        shutil.copy(os.path.join(EXAMPLE, "mnf2.dat"), work)
        open(os.path.join(work, "mnf2.pcr"), "w").write(control_file(k))
        subprocess.run([qvrn, "mnf2"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=600)
        path = os.path.join(work, "mnf22.mcif")
        if not os.path.exists(path):
            fail("no mnf22.mcif for k = %s" % (k,))
        return open(path).read()
    finally:
        shutil.rmtree(work)


def number(text):
    return float(text.split("(")[0])


def read_mcif(text):
    doc = gemmi.cif.read_string(text)
    block = doc.sole_block()
    cell = [number(block.find_value("_cell_length_" + a)) for a in "abc"] + \
        [number(block.find_value("_cell_angle_" + a)) for a in ("alpha", "beta", "gamma")]
    sites = block.find("_atom_site_", ["label", "fract_x", "fract_y", "fract_z"])
    pos = {row[0]: np.array([number(row[i]) for i in (1, 2, 3)]) for row in sites}
    mom = block.find("_atom_site_moment_", ["label", "crystalaxis_x", "crystalaxis_y", "crystalaxis_z"])
    moments = {row[0]: np.array([number(row[i]) for i in (1, 2, 3)]) for row in mom}
    if set(pos) != set(moments):
        fail("atoms and moments name different labels")
    # PyCifRW reads the same file.
    with tempfile.NamedTemporaryFile("w", suffix=".mcif", delete=False) as f:
        f.write(text)
        name = f.name
    try:
        cf = CifFile.ReadCif(name)
        blk = cf[cf.keys()[0]]
        if len(blk["_atom_site_label"]) != len(pos):
            fail("PyCifRW reads a different atom count")
    finally:
        os.unlink(name)
    labels = sorted(pos)
    return cell, np.array([pos[l] for l in labels]), np.array([moments[l] for l in labels])


def independent(k, m):
    """Mn sites and moments (crystal-axis components) in the magnetic cell."""
    xs = xray.structure(crystal_symmetry=crystal.symmetry(unit_cell=(4.8775, 4.8775, 3.3024, 90, 90, 90),
                                                          space_group_symbol="P 42/m n m"))
    xs.add_scatterer(xray.scatterer(label="Mn", site=(0, 0, 0), scattering_type="Mn"))
    p1 = xs.expand_to_p1()
    k = np.zeros(3) if k is None else np.asarray(k, dtype=float)
    mult = np.array([1 if kk == 0 else int(round(1 / kk)) for kk in k])
    pos, mom = [], []
    for sc in p1.scatterers():
        x = np.asarray(sc.site) % 1.0
        sign = 1.0 if np.allclose(x, 0.0) else -1.0
        for t0 in range(mult[0]):
            for t1 in range(mult[1]):
                for t2 in range(mult[2]):
                    T = np.array([t0, t1, t2], dtype=float)
                    pos.append((x + T) / mult)
                    mom.append(np.array([0.0, 0.0, sign * m * math.cos(2 * math.pi * (k @ T))]))
    return len(p1.scatterers()), mult, np.array(pos), np.array(mom)


def same_structure(pa, ma, pb, mb):
    used = set()
    for x, mo in zip(pa, ma):
        hit = None
        for j, (y, mo2) in enumerate(zip(pb, mb)):
            d = (x - y + 0.5) % 1.0 - 0.5
            if j not in used and np.all(np.abs(d) < 1e-4) and np.allclose(mo, mo2, atol=1e-4):
                hit = j
                break
        if hit is None:
            return False
        used.add(hit)
    return len(used) == len(pb)


def fluorines(mult):
    """The F sites of the nuclear phase (4f, x = 0.309) in the magnetic cell:
    the file holds the magnetic atoms only, the group is the crystal's."""
    xs = xray.structure(crystal_symmetry=crystal.symmetry(unit_cell=(4.8775, 4.8775, 3.3024, 90, 90, 90),
                                                          space_group_symbol="P 42/m n m"))
    xs.add_scatterer(xray.scatterer(label="F", site=(0.309, 0.309, 0), scattering_type="F"))
    out = []
    for sc in xs.expand_to_p1().scatterers():
        for t0 in range(mult[0]):
            for t1 in range(mult[1]):
                for t2 in range(mult[2]):
                    out.append(((np.asarray(sc.site) % 1.0) + np.array([t0, t1, t2])) / mult)
    return np.array(out)


def dataset(cell, pos, mom, mult):
    a, b, c, al, be, ga = cell
    if max(abs(al - 90), abs(be - 90), abs(ga - 90)) > 1e-6:
        fail("the check assumes an orthogonal cell")
    lattice = np.diag([a, b, c])
    # Crystal-axis components of an orthogonal cell are the Cartesian ones.
    f = fluorines(mult)
    pos = np.concatenate([pos, f])
    mom = np.concatenate([mom, np.zeros((len(f), 3))])
    types = [25] * (len(pos) - len(f)) + [9] * len(f)
    ds = spglib.get_magnetic_symmetry_dataset((lattice, pos, types, mom), symprec=1e-4, mag_symprec=1e-3)
    if ds is None:
        fail("spglib finds no magnetic group")
    return ds


def main():
    qvrn = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test", "engine", "console", "qvrn")
    lines = ["# tools/gen/check_magnetic_cif.py: the engine's MnF2 magnetic CIF in P1 read with gemmi, PyCifRW and spglib"]
    for k in (None, (0.0, 0.0, 0.5)):
        text = run_engine(qvrn, k)
        cell, pos, mom = read_mcif(text)
        m = float(np.max(np.abs(mom)))
        n_p1, mult, ipos, imom = independent(k, m)
        kname = "0 0 0" if k is None else "%g %g %g" % k
        if len(pos) != n_p1 * int(np.prod(mult)):
            fail("k = %s: %d atoms, expected %d x %d" % (kname, len(pos), n_p1, int(np.prod(mult))))
        if not same_structure(pos, mom, ipos, imom):
            fail("k = %s: the file's atoms and moments differ from the independent structure" % kname)
        ds = dataset(cell, pos, mom, mult)
        a, b, c = cell[:3]
        ref = dataset([a, b, c, 90, 90, 90], ipos, imom, mult)
        if ds["uni_number"] != ref["uni_number"]:
            fail("k = %s: UNI %d for the file, %d for the independent structure" % (kname, ds["uni_number"], ref["uni_number"]))
        info = spglib.get_magnetic_spacegroup_type(ds["uni_number"])
        ops = list(zip(ds["rotations"], ds["translations"], ds["time_reversals"]))
        if k is None:
            # Operators of the parent P 42/m n m: primed are the 4_2 screw and
            # the diagonal mirror, unprimed the inversion and the mirror m_z.
            def primed(rot, tr):
                for r, t, tv in ops:
                    d = (np.asarray(t) - np.asarray(tr) + 0.5) % 1.0 - 0.5
                    if np.array_equal(r, rot) and np.all(np.abs(d) < 1e-4):
                        return bool(tv)
                fail("k = 0: the operator %s + %s is missing" % (rot.tolist(), tr))
            four = np.array([[0, -1, 0], [1, 0, 0], [0, 0, 1]])
            checks = {"4_2 (-y+1/2, x+1/2, z+1/2)": (primed(four, (0.5, 0.5, 0.5)), True),
                      "-1": (primed(-np.eye(3, dtype=int), (0, 0, 0)), False),
                      "m_z": (primed(np.diag([1, 1, -1]), (0, 0, 0)), False),
                      "m (y, x, z)": (primed(np.array([[0, 1, 0], [1, 0, 0], [0, 0, 1]]), (0, 0, 0)), True)}
            for name, (got, want) in checks.items():
                if got != want:
                    fail("k = 0: %s %s time reversal" % (name, "without" if want else "with"))
            group = "P4_2'/mnm' (4_2 and the diagonal mirror primed)"
        else:
            if ds["msg_type"] != 4:
                fail("k = %s: type %d, not a black-and-white group of type IV" % (kname, ds["msg_type"]))
            anti = [t for r, t, tv in ops if np.array_equal(r, np.eye(3, dtype=int)) and tv]
            if not any(np.allclose(np.asarray(t) % 1.0, (0, 0, 0.5), atol=1e-4) for t in anti):
                fail("k = %s: no anti-translation c / 2" % kname)
            group = "type IV with the anti-translation c/2"
        lines.append("k = %s: %d atoms (%d in P1 x %s), moments +-%.5f along c; gemmi and PyCifRW read it; "
                     "spglib UNI %d (BNS %s) for the file and the independent structure: %s" %
                     (kname, len(pos), n_p1, "x".join(str(v) for v in mult), m, ds["uni_number"],
                      info["bns_number"], group))
    lines.append("all checks passed")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
