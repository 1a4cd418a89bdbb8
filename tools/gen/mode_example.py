#!/usr/bin/python3
"""The symmetry-mode example: a distorted perovskite described two ways.

SrTiO3-type I4/mcm (a = b = 5.5100, c = 7.8000 Angstrom), the
antiferrodistortive phase of the cubic Pm-3m perovskite: the TiO6
octahedra rotate about c, which moves the equatorial oxygen O2 of the 8h
site (x, x + 1/2, 0) away from x = 1/4.  One rotation mode (R4+ of the
parent) carries the whole distortion: O2 at (1/4, 3/4, 0) + A c (1, 1, 0)
with c = 0.01, so x = 1/4 + 0.01 A; the pattern is made with x = 0.2400
(A = -1).

The pattern (constant-wavelength neutrons of 1.594 Angstrom) comes from the
simulator of tools/gen/example_patterns.py (cctbx direct summation, the
engine's scattering lengths, the same profile and background model), with
Poisson counts.  Two control files refine it from the same start:

  modes.pcr     Jbt 6: O2 at its parent position, the amplitude A refined
                (V_MODES / A_MODES lines);
  modes_x.pcr   Jbt 0: the x of O2 refined, its y tied to x.

true_values.txt and true_values_x.txt give the values of the refined
parameters by parameter number.

Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/mode_example.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_patterns as ep  # noqa: E402

X_TRUE = 0.2400
C_MODE = 0.01
A_TRUE = (X_TRUE - 0.25) / C_MODE

MODES = {
    "name": "modes",
    "title": "SrTiO3-type I4/mcm perovskite, one oxygen rotation mode, simulated neutron pattern",
    "group": "I 4/m c m",
    "cctbx_group": "I 4/m c m",
    "cell": (5.5100, 5.5100, 7.8000, 90.0, 90.0, 90.0),
    "xray": False,
    "lambda": (1.594000, 1.594000, 0.0),
    "cthm": 0.0,
    "range": (15.0, 0.05, 150.0),
    "bkpos": 80.0,
    "wdt": 10.0,
    "background": (300.0, -20.0, 15.0, 0.0, 0.0, 0.0),
    "zero": 0.0200,
    "widths": (0.1800, -0.2500, 0.1500, 0.0000, 0.0600),
    "height": 12000.0,
    "atoms": [
        ("Sr", "SR", 0.0, 0.5, 0.25, 0.55),
        ("Ti", "TI", 0.0, 0.0, 0.0, 0.35),
        ("O1", "O", 0.0, 0.0, 0.25, 0.65),
        ("O2", "O", X_TRUE, X_TRUE + 0.5, 0.0, 0.65),
    ],
    "free": {"Sr": "", "Ti": "", "O1": "", "O2": "x"},
    "cell_free": "ac",
}


def lines_of(text):
    return text.rstrip("\n").split("\n")


def tie_cell_b(lines):
    # Tetragonal: b refined with a.
    for i, line in enumerate(lines):
        if line.startswith("!     a          b         c"):
            codes = [float(v) for v in lines[i + 2].split()]
            codes[1] = codes[0]
            lines[i + 2] = "".join(ep.f(c, 11, 5) for c in codes)
            return
    raise RuntimeError("no cell lines")


def atom_index(lines, label):
    for i, line in enumerate(lines):
        if line.startswith(label + " "):
            return i
    raise RuntimeError("no atom " + label)


def write_control(folder, text, rows, name, jbt6):
    lines = lines_of(text)
    tie_cell_b(lines)
    o2 = atom_index(lines, "O2")
    codes = [float(v) for v in lines[o2 + 1].split()]
    if jbt6:
        # O2 at the parent position, no code; the amplitude is the last
        # refined parameter.
        rows = [r for r in rows if r[0] != "x_O2"]
        start_a = (ep.start(X_TRUE, "x") - 0.25) / C_MODE
        lines[o2] = lines[o2][:12] + ep.f(0.25, 9, 5) + ep.f(0.75, 9, 5) + lines[o2][30:]
        lines[o2 + 1] = "              " + "".join(ep.f(0.0, 9, 2) for _ in range(4)) + ep.f(0.0, 10, 2)
        rows = rows + [("R4+_O2", A_TRUE)]
        code = 10.0 * len(rows) + 1.0
        block = [
            "! Polarisation Vectors of Symmetry Modes for each atom ",
            "V_MODES    1",
            "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff",
            "   1  O2      R4+           1.000000  1.000000  0.000000    %.6f" % C_MODE,
            "! Amplitudes of Symmetry Modes  ",
            "A_MODES    1    1",
            "      R4+_O2        %14.6f%14.6f" % (start_a, code),
        ]
        lines[o2 + 2:o2 + 2] = block
        for i, line in enumerate(lines):
            if line.startswith("!Nat Dis Ang Jbt"):
                w = lines[i + 1].split()
                w[3] = "6"
                lines[i + 1] = "%4s%4s%4s%4s%4s%4s%4s%17s%4s%4s" % tuple(w)
            if line.endswith("!Number of refined parameters"):
                lines[i] = "%8d    !Number of refined parameters" % len(rows)
    else:
        codes[1] = codes[0]  # y = x + 1/2 on the 8h site
        x0 = float(lines[o2][12:21])
        lines[o2] = lines[o2][:21] + ep.f(x0 + 0.5, 9, 5) + lines[o2][30:]
        lines[o2 + 1] = "              " + "".join(ep.f(c, 9, 2) for c in codes[:4]) + ep.f(codes[4], 10, 2)
    lines[1] = "! Files => DAT-file: modes.dat,  PCR-file: %s" % name
    with open(os.path.join(folder, name + ".pcr"), "w") as fo:
        fo.write("\n".join(lines) + "\n")
    return rows


def main():
    ex = MODES
    folder = os.path.join(ep.ROOT, "examples", ex["name"])
    os.makedirs(folder, exist_ok=True)
    xs, species = ep.structure(ex)
    xx, scale, ycalc, back = ep.simulate(ex)
    seed = ep.SEED + 36
    rng = np.random.default_rng(seed)
    yobs = rng.poisson(ycalc).astype(float)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    t0, step, t1 = ex["range"]
    with open(os.path.join(folder, "modes.dat"), "w") as fo:
        fo.write("XYDATA\n")
        fo.write("INTER    1.0000    1.0000  2  %.4f\n" % step)
        fo.write("TEMP   295.0\n")
        fo.write("! %s\n" % ex["title"])
        fo.write("! generated by tools/gen/mode_example.py, Poisson counts (seed %d)\n" % seed)
        fo.write("! 2theta (degrees), counts, sigma\n")
        for x, y, s in zip(xx, yobs, sig):
            fo.write("%10.4f %12.1f %10.3f\n" % (x, y, s))
    text, rows = ep.control_file(ex, scale, xs)
    for name, jbt6, truth in (("modes", True, "true_values.txt"), ("modes_x", False, "true_values_x.txt")):
        r = write_control(folder, text, list(rows), name, jbt6)
        with open(os.path.join(folder, truth), "w") as fo:
            fo.write("# %s (%s.pcr): the values the pattern was simulated with\n" % (ex["title"], name))
            fo.write("# parameter number, name, true value (the control file starts elsewhere)\n")
            for k, (label, value) in enumerate(r, 1):
                fo.write("%3d  %-10s %.8g\n" % (k, label, value))
            for typ, bl in sorted(species.items()):
                fo.write("# species %s b %.4f (element table)\n" % (typ, bl))


if __name__ == "__main__":
    sys.exit(main())
