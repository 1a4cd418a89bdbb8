#!/usr/bin/python3
"""Synthetic numor files of every instrument (and the three Nx02 layouts),
written from the block layout of the numor format, with the records the
readers must make of them; detector calibration files; and the merged
patterns of Nx01 and Nx05 numors computed with SciPy's CubicSpline (end
slopes of the first and last interval).

No public numor file is usable, so every value is chosen here.  Reals are
written as text and the expected values are those texts read back in single
precision; derived values (times in seconds, mean monitors, steps) are
formed in single precision as the readers form them.

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/numor_fixtures.py
"""
import math
import os

import numpy as np
from scipy.interpolate import CubicSpline

OUT = os.path.join("orbelin", "instrument", "testdata", "numors")
CAL = os.path.join("orbelin", "instrument", "testdata", "calibration")
f32 = np.float32
rng = np.random.default_rng(20140322)


# ---------------------------------------------------------------- blocks
def line80(text):
    return (text + " " * 80)[:80].rstrip(" ")


def int_lines(values, width, per):
    out = []
    for i in range(0, len(values), per):
        out.append("".join(f"{v:{width}d}" for v in values[i:i + per]))
    return out


class Reals:
    """Reals written in 16 columns, alternately fixed and exponent form;
    `raw` entries are written as given (e.g. a field without a point)."""

    def __init__(self):
        self.texts = []
        self.values = []

    def add(self, v, raw=None):
        if raw is not None:
            text = f"{raw:>16}"
            digits = raw.strip()
            value = f32(float(digits) / 1e8) if "." not in digits else f32(float(digits))
        elif len(self.texts) % 2 == 0:
            text = f"{v:16.5f}"
            value = f32(float(text))
        else:
            text = f"{v:16.7E}"
            value = f32(float(text))
        self.texts.append(text)
        self.values.append(value)
        return value

    def __getitem__(self, k):  # 1-based, as the format counts
        return self.values[k - 1]

    def __len__(self):
        return len(self.values)


def random_reals(n, lo=-50.0, hi=500.0):
    r = Reals()
    for _ in range(n):
        r.add(float(rng.uniform(lo, hi)))
    return r


def header(values):
    return "".join(f"{v:8d}" for v in values)


def block_R(numor, texts=(), value3=0):
    return ["R" * 80, header([numor, len(texts), value3])] + [line80(t) for t in texts]


def block_A(chars, texts=()):
    """chars: the character lines (each cut to 80); the count is that of the
    lines written, the last one counted up to its last non-blank."""
    lines = [(c + " " * 80)[:80] for c in chars]
    count = 80 * (len(lines) - 1) + len(lines[-1].rstrip(" ")) if lines else 0
    return ["A" * 80, header([count, len(texts)])] + [line80(t) for t in texts] + \
        [l.rstrip(" ") for l in lines]


def block_S(values=(1, 0, 0, 0), value6=0, texts=()):
    return ["S" * 80, header(list(values) + [len(texts), value6])] + [line80(t) for t in texts]


def block_F(reals, texts=()):
    lines = ["".join(reals.texts[i:i + 5]) for i in range(0, len(reals.texts), 5)]
    return ["F" * 80, header([len(reals), len(texts)])] + [line80(t) for t in texts] + lines


def block_I(values, texts=()):
    return ["I" * 80, header([len(values), len(texts)])] + [line80(t) for t in texts] + \
        int_lines(values, 8, 10)


def block_J(values, texts=()):
    return ["J" * 80, header([len(values), len(texts)])] + [line80(t) for t in texts] + \
        int_lines(values, 10, 8)


# ---------------------------------------------------------- expected files
class Expected:
    def __init__(self):
        self.items = []

    def text(self, key, value):
        self.items.append(f"{key}\t{value.rstrip()}")

    def num(self, key, *values):
        self.items.append(key + "\t" + " ".join(fmt(v) for v in values))

    def array(self, key, a):
        """a: rows x cols, written column by column."""
        a = np.asarray(a, dtype=np.float32)
        rows, cols = a.shape
        self.items.append(key + "\t" + " ".join(
            [str(rows), str(cols)] + [fmt(v) for v in a.flatten(order="F")]))

    def write(self, name):
        with open(os.path.join(OUT, name + ".expected"), "w") as f:
            f.write("\n".join(self.items) + "\n")


def fmt(v):
    if isinstance(v, (int, np.integer)):
        return str(int(v))
    return f"{float(f32(v)):.9g}"


def write_numor(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def header_text(instrument, exp, date):
    return f"{instrument:<4}{exp:<10}{date:<18}"


def expected_header(e, chars):
    t = (chars + " " * 32)[:32]
    e.text("instrument", t[0:4])
    e.text("header", t[4:14] + "   " + t[14:32])


def conditions(e, values):
    for k, v in zip(["temp_setpoint", "temp_regulation", "temp_sample", "voltmeter",
                     "magnetic_field"], values):
        e.num(k, v)


def int_block(n, fixed):
    v = [int(x) for x in rng.integers(0, 9, n)]
    for k, x in fixed.items():
        v[k - 1] = x
    return v


# ------------------------------------------------------------- powder numors
def nx01(name, numor, theta0, cells=25, frames=3, n_angles=2, counts_of=None, seed_title="Nx01"):
    e = Expected()
    h = header_text("Nx01", "EXP01", "12-Mar-14 10:11:12")
    i1 = int_block(31, {4: 2, 5: n_angles, 7: frames, 24: cells})
    f1 = random_reals(50)
    frame_vals, counts = [], []
    i2 = []
    for j in range(frames):
        monitor = 10000 + 37 * j
        time = 60000 + 11 * j
        angle = int(round((theta0 + 0.2 * j) * 1000))
        c = [counts_of(cell, f32(angle) * f32(0.001)) if counts_of else int(rng.integers(0, 5000))
             for cell in range(cells)]
        i2 += [monitor, time, angle] + [0] * (n_angles - 1) + c
        fv = [f32(time) * f32(0.001), f32(monitor), f32(angle) * f32(0.001)] + [0.0] * (n_angles - 1)
        frame_vals.append(fv)
        counts.append(c)
    lines = (block_R(numor) + block_A([h]) + block_A([f"{seed_title} title of the run"]) +
             block_S() + block_F(f1) + block_I(i1) + block_I(i2))
    write_numor(name, lines)
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", f"{seed_title} title of the run")
    e.text("scan_type", "2theta")
    e.num("principal_angle", 2)
    e.num("n_angles", n_angles)
    e.num("n_frames", frames)
    e.num("n_pixels", cells)
    e.num("wavelength", f1[18])
    conditions(e, [f1[k] for k in range(46, 51)])
    t = f32(0)
    m = f32(0)
    for fv in frame_vals:
        t = f32(t + fv[0])
        m = f32(m + fv[1])
    e.num("time", t)
    e.num("monitor", f32(m / f32(frames)))
    e.array("frame_values", np.array(frame_vals).T)
    e.array("counts", np.array(counts).T)
    e.write(name)
    return np.array(frame_vals).T, np.array(counts, dtype=np.float64).T


def nx02_layout1():
    e = Expected()
    numor, n_angles, cells = 102577, 2, 30
    h = header_text("Nx02", "EXP02", "01-Apr-14 08:00:00")
    i1 = int_block(31, {4: 1, 5: n_angles, 9: 3, 24: cells})
    f1 = random_reals(50)
    f2 = Reals()
    for v in [59800.0, 12000.0, 451.0, 12345.0, 2500.0, 3000.0]:
        f2.add(v)
    counts = [int(x) for x in rng.integers(0, 9000, cells)]
    lines = (block_R(numor) + block_A([h]) + block_A(["Nx02 layout one"]) + block_S() +
             block_F(f1) + block_F(f2) + block_I(i1) + block_I(counts))
    write_numor("nx02_layout1", lines)
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", "Nx02 layout one")
    e.text("scan_type", "2theta")
    e.num("principal_angle", 1)
    e.num("calc_angle_type", 3)
    e.num("n_angles", n_angles)
    e.num("n_frames", 1)
    e.num("n_pixels", cells)
    e.num("int_params", *(i1[24:31] + [0] * 4))
    e.num("wavelength", f1[18])
    conditions(e, [f1[k] for k in range(46, 51)])
    e.num("scan", f1[7], f32(0.1), 0.0)
    fv = [f32(f2[1] * f32(0.001)), f2[2], f2[3]] + [f32(f2[3 + k] * f32(0.001)) for k in (1, 2, 3)]
    e.num("time", fv[0])
    e.num("monitor", fv[1])
    e.array("frame_values", np.array([fv]).T)
    e.array("counts", np.array([counts]).T)
    e.write("nx02_layout1")


def nx02_layout2():
    e = Expected()
    numor, cells = 102576, 20
    h = header_text("Nx02", "EXP02", "01-Apr-14 09:00:00")
    i1 = int_block(10, {8: 77})
    f1 = random_reals(48)
    counts = [int(x) for x in rng.integers(0, 9000, cells)]
    i2 = [45000, 30500, 12250] + counts
    lines = (block_R(numor) + block_A([h]) + block_A(["Nx02 layout two"]) + block_S() +
             block_F(f1) + block_I(i1) + block_I(i2))
    write_numor("nx02_layout2", lines)
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", "Nx02 layout two")
    e.text("scan_type", "2theta")
    e.num("n_frames", 1)
    e.num("n_pixels", cells)
    e.num("int_params", 77, *([0] * 10))
    e.num("wavelength", f1[18])
    conditions(e, [f1[k] for k in range(46, 49)] + [0.0, 0.0])
    e.num("monitor", 45000.0)
    e.num("time", f32(f32(30500) * f32(0.001)))
    e.num("scan", f32(f32(12250) * f32(0.001)), f32(0.2), 0.0)
    e.array("counts", np.array([counts]).T)
    e.write("nx02_layout2")


def nx02_layout3():
    e = Expected()
    numor, cells = 90001, 40
    h = header_text("Nx02", "EXP02", "01-Apr-14 10:00:00")
    i1 = int_block(10, {8: 5})
    f1 = Reals()
    f1.add(8000.0)   # monitor
    f1.add(120.5)    # time
    f1.add(None, raw="12500000")  # scan start without a point: 0.125
    for _ in range(4, 15):
        f1.add(float(rng.uniform(0, 10)))
    for v in (4.25, 4.5, 4.75, 1.5943):  # three temperatures, the wavelength
        f1.add(v)
    f2 = Reals()
    for _ in range(cells):
        f2.add(float(rng.integers(0, 9000)))
    lines = (block_R(numor) + block_A([h]) + block_A(["Nx02 layout three"]) + block_S() +
             block_F(f1) + block_F(f2) + block_I(i1))
    write_numor("nx02_layout3", lines)
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", "Nx02 layout three")
    e.num("n_pixels", cells)
    e.num("int_params", 5, *([0] * 10))
    e.num("wavelength", f1[18])
    conditions(e, [f1[15], f1[16], f1[17], 0.0, 0.0])
    e.num("monitor", f1[1])
    e.num("time", f1[2])
    e.num("scan", f1[3], f32(0.2), 0.0)
    e.array("counts", np.array([f2.values]).T)
    e.write("nx02_layout3")


def nx03():
    e = Expected()
    numor, frames, cells, n_angles = 7777, 2, 16, 1
    h = header_text("Nx03", "EXP03", "02-May-14 11:00:00")
    a2 = "Nx03 multi-frame title" + " " * 50 + "omega   "
    i1 = int_block(31, {4: 3, 5: n_angles, 7: frames, 9: 1, 24: cells})
    f1 = random_reals(50)
    lines = block_R(numor) + block_A([h]) + block_A([a2]) + block_S() + block_I(i1) + block_F(f1)
    fvs, counts = [], []
    t = f32(0)
    m = f32(0)
    for j in range(frames):
        fj = Reals()
        for v in (30000.0 + j, 5000.0 + 10 * j, 123456.0, 25000.0 + 100 * j):
            fj.add(v)
        c = [int(x) for x in rng.integers(0, 300, cells)]
        lines += block_F(fj) + block_I(c)
        fv = [f32(fj[1] * f32(0.001)), fj[2], fj[3], f32(fj[4] * f32(0.001))]
        t = f32(t + fv[0])
        m = f32(m + fv[1])
        fvs.append(fv)
        counts.append(c)
    write_numor("nx03", lines)
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", "Nx03 multi-frame title")
    e.text("scan_type", "omega")
    e.num("principal_angle", 3)
    e.num("calc_angle_type", 1)
    e.num("n_angles", n_angles)
    e.num("n_frames", frames)
    e.num("n_pixels", cells)
    e.num("int_params", *(i1[24:31] + [0] * 4))
    e.num("wavelength", f1[18])
    e.num("scan", f1[36], f1[37], f1[38])
    conditions(e, [f1[k] for k in range(46, 51)])
    e.num("time", t)
    e.num("monitor", f32(m / f32(frames)))
    e.array("frame_values", np.array(fvs).T)
    e.array("counts", np.array(counts).T)
    e.write("nx03")


def nx05(name, numor, theta, monitor, counts_of=None):
    e = Expected()
    h = header_text("nx05", "EXP05", "03-Jun-14 12:00:00")
    a2 = "Title  : Silicon standard   Subtitle: run 3"
    f1 = Reals()
    for k in range(1, 41):
        v = {1: monitor, 2: 600.0, 5: 2.52, 11: theta, 12: theta}.get(k, float(rng.uniform(0, 99)))
        f1.add(v)
    f2 = Reals()
    for v in (5.5, 6.0, 6.5):
        f2.add(v)
    banks = []
    for b in range(9):
        banks.append([counts_of(b, m) if counts_of else int(rng.integers(0, 999))
                      for m in range(64)])
    lines = block_R(numor) + block_A([h]) + block_A([a2]) + block_S() + block_F(f1) + block_F(f2)
    for b in range(9):
        lines += block_I(banks[b])
    write_numor(name, lines)
    e.num("numor", numor)
    e.text("instrument", "NX05")
    e.text("header", (h + " " * 32)[4:14] + "   " + (h + " " * 32)[14:32])
    e.text("title", " Silicon standard")
    e.text("scan_type", "2Theta")
    e.num("n_frames", 9)
    e.num("n_pixels", 64)
    e.num("monitor", f1[1])
    e.num("time", f1[2])
    e.num("wavelength", f1[5])
    e.num("scan", f1[12], 0.0, 0.0)
    e.num("temp_sample", f2[1])
    e.num("temp_regulation", f2[2])
    e.num("temp_setpoint", f2[3])
    table = np.zeros(81, dtype=np.float32)
    for k, src in enumerate([2, 1, 11, 31, 32, 33, 34, 35, 36, 37, 38, 39]):
        table[k] = f1[src]
    e.array("frame_values", table.reshape(9, 9, order="F"))
    e.array("counts", np.array(banks).T)
    e.write(name)
    return f1[11], f1[1], np.array(banks, dtype=np.float64).T


def nx13():
    e = Expected()
    numor, cells = 123456, 1600
    h = header_text("Nx13", "EXP13", "04-Jul-14 13:00:00")
    a2 = ["Title : Al2O3 reference  Local contact: nobody",
          "SAMPLE             : corundum powder  Experimentalist: someone"]
    f1 = Reals()
    for k in range(1, 11):
        f1.add(1.594 if k == 4 else float(rng.uniform(0, 9)))
    others = [random_reals(5) for _ in range(3)]
    f5 = Reals()
    for k in range(1, 56):
        f5.add({51: 250000.0, 52: 3600.0}.get(k, float(rng.uniform(0, 9))))
    f6 = Reals()
    for k in range(1, 9):
        f6.add({2: 300.0, 3: 301.0, 4: 299.5, 5: 10.0}.get(k, float(rng.uniform(0, 9))))
    counts = [int(x) for x in rng.integers(0, 99999, cells)]
    lines = block_R(numor) + block_A([h]) + block_A(a2) + block_S() + block_F(f1)
    for r in others:
        lines += block_F(r)
    lines += block_F(f5) + block_F(f6) + block_J(counts)
    write_numor("nx13", lines)
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", " corundum powder-- Al2O3 reference"[:32])
    e.text("scan_type", "2theta")
    e.num("n_frames", 1)
    e.num("n_pixels", cells)
    e.num("wavelength", f1[4])
    e.num("monitor", f5[51])
    e.num("time", f5[52])
    conditions(e, [f6[2], f6[3], f6[4], 0.0, 0.0])
    e.num("scan", f6[5], f32(f32(160.0) / f32(cells)), 0.0)
    e.array("counts", np.array([counts]).T)
    e.write("nx13")


def nx13_info():
    """An Nx13 numor whose A2 holds tab-separated items and whose F blocks
    carry labels; the labelled reader's expected sections."""
    e = Expected()
    numor = 4242
    h = header_text("Nx13", "EXPINFO", "05-Aug-14 14:00:00")
    a2 = ["Name:abc\tLocal Contact:xyz\tExperimentalist:pq\t", "", " " * 79 + "."]
    labels = ["wavelength", "omega", "2theta", "monitor", "time", "temp1", "temp2"]
    lab_lines = ["".join(f"{l:<16}" for l in labels[:5]), "".join(f"{l:<16}" for l in labels[5:])]
    f1 = random_reals(7)
    fs = [random_reals(3) for _ in range(5)]
    counts = [int(x) for x in rng.integers(0, 999, 12)]
    lines = (block_R(numor) + block_A([h]) + block_A(a2) + block_S() +
             block_F(f1, ["Optics"] + lab_lines))
    for r in fs:
        lines += block_F(r)
    lines += block_J(counts)
    write_numor("nx13_info", lines)
    e.num("numor", numor)
    e.text("instrument", "Nx13")
    e.text("experiment_name", "EXPINFO")
    e.text("date", "05-Aug-14 14:00:00")
    e.text("section1", "Name=abc|Local Contact=xyz|Experimentalist=pq")
    e.text("section2_names", "|".join(labels))
    e.num("section2", *f1.values)
    for k, r in zip((3, 4, 5, 7, 8), fs):
        e.num(f"section{k}", *r.values)
    e.num("section9", *counts)
    e.write("nx13_info")


# -------------------------------------------------------- single crystal
def sxtal_header(instrument, numor, frames, cells, n_angles, scan_type, i2=2):
    h = header_text(instrument, "SX" + instrument[2:], "06-Sep-14 15:00:00")
    a2 = f"{instrument} crystal scan"
    a2 = a2 + " " * (72 - len(a2)) + f"{scan_type:<8}"
    i1 = int_block(31, {2: i2, 4: 4, 5: n_angles, 7: frames, 9: 2, 24: cells})
    f1 = random_reals(50, -1.0, 1.0)
    lines = block_R(numor) + block_A([h]) + block_A([a2]) + block_I(i1) + block_F(f1)
    e = Expected()
    e.num("numor", numor)
    expected_header(e, h)
    e.text("title", (a2 + " " * 80)[:32])
    e.text("scan_type", scan_type)
    e.num("principal_angle", 4)
    e.num("n_angles", n_angles)
    e.num("n_frames", frames)
    e.num("calc_angle_type", 2)
    e.num("n_pixels", cells)
    e.num("int_params", *(i1[24:31] + [0] * 4))
    e.num("hkl_min", f1[1], f1[2], f1[3])
    e.num("angles", *[f1[k] for k in range(4, 9)])
    e.num("ub", *[f1[k] for k in range(9, 18)])
    e.num("wavelength", f1[18])
    e.num("hkl_max", f1[22], f1[23], f1[24])
    e.num("delta_hkl", f1[25], f1[26], f1[27])
    e.num("extra_value", f1[30])
    e.num("scan", f1[36], f1[37], f1[38])
    e.num("preset", f1[39])
    e.num("coupling_factor", f1[43])
    conditions(e, [f1[k] for k in range(46, 51)])
    return lines, e


def frame_blocks(j, n_values, cells, with_marker):
    fj = Reals()
    for v in [1000.0 + j, 20000.0 + 7 * j, 5000.0 + 3 * j] + \
            [15000.0 + 250 * j + 1000 * k for k in range(n_values - 3)]:
        fj.add(v)
    c = [int(x) for x in rng.integers(0, 60, cells)]
    fv = [f32(fj[1] * f32(0.001)), fj[2], fj[3]] + \
        [f32(fj[k] * f32(0.001)) for k in range(4, n_values + 1)]
    lines = (block_S((j, 0, 0, 0)) if with_marker else []) + block_F(fj) + block_I(c)
    return lines, fv, c


def sxtal(name, numor, instrument, frames, cells, n_angles, scan_type, frame_values, marker):
    lines, e = sxtal_header(instrument, numor, frames, cells, n_angles, scan_type)
    if scan_type == "" and not marker:
        e.items = [i for i in e.items if not i.startswith("scan_type")]
        e.text("scan_type", "q-scan")
    fvs, counts = [], []
    for j in range(1, frames + 1):
        blk, fv, c = frame_blocks(j, frame_values, cells, marker)
        lines += blk
        fvs.append(fv + [0.0] * (n_angles + 3 - len(fv)))
        counts.append(c)
    write_numor(name, lines)
    e.array("frame_values", np.array(fvs).T)
    e.array("counts", np.array(counts).T)
    e.write(name)
    return lines


# ------------------------------------------------------------ calibrations
def calibrations():
    os.makedirs(CAL, exist_ok=True)
    pos = [0.05] + [-6.0 * c + float(rng.uniform(-0.02, 0.02)) for c in range(1, 25)]
    eff = [float(rng.uniform(0.9, 1.1)) for _ in range(25)]
    eff[6] = -1.0  # detector 7 not to be used
    with open(os.path.join(CAL, "nx01.cal"), "w") as f:
        f.write("Nx01 calibration of the 25 detectors\n")
        f.write(" ".join(f"{p:.4f}" for p in pos) + "\n")
        f.write(" ".join(f"{v:.4f}" for v in eff) + "\n")
    pos01 = [f32(float(f"{p:.4f}")) for p in pos]
    eff01 = [f32(float(f"{v:.4f}")) for v in eff]

    with open(os.path.join(CAL, "nx03.cal"), "w") as f:
        f.write("Nx03 calibration\nangles\n")
        ang = [round(0.5 + 1.25 * d, 3) for d in range(128)]
        for i in range(0, 128, 6):
            f.write(" ".join(f"{a:.3f}" for a in ang[i:i + 6]) + "\n")
        f.write("zones\n")
        for _ in range(64):
            f.write("  1  64 129 192\n")
        f.write("efficiencies\n")
        for d in range(128):
            vals = [1 + i for i in range(128)] if d == 1 else [1.0] * 128
            for i in range(21):
                f.write(" ".join(f"{v:g}" for v in vals[6 * i:6 * i + 6]) + "\n")
            f.write(" ".join(f"{v:g}" for v in vals[126:128]) + "\n")
        f.write("\n")

    pos05 = [f32(0.1 * b) for b in range(9)]
    eff05 = np.ones((64, 9), dtype=np.float32)
    act05 = np.ones((64, 9), dtype=bool)
    with open(os.path.join(CAL, "nx05.cal"), "w") as f:
        f.write("# Nx05 bank positions\nangles\n")
        for b in range(9):
            f.write(f"  {b + 1}  {0.1 * b:.4f}\n")
        f.write("\n# detector cell value\neffic\n")
        for b in range(9):
            for m in range(64):
                v = round(float(rng.uniform(0.85, 1.15)), 4)
                if (b, m) == (2, 9):
                    v = 0.95
                if (b, m) in ((2, 20), (4, 30), (4, 31)):
                    v = -1.0
                eff05[m, b] = f32(v)
                act05[m, b] = v >= 0
                f.write(f" {b + 1} {m + 1} {v:.4f}\n")

    n = 40
    pos13 = [float(f"{(i * 0.1 + ((i * 37) % 7) * 0.013):.4f}") for i in range(n)]
    pos13[3], pos13[4] = pos13[4], pos13[3]  # not in ascending order
    eff13 = [0.8 if i == 0 else (0.0 if i == 5 else round(float(rng.uniform(0.9, 1.1)), 4))
             for i in range(n)]
    with open(os.path.join(CAL, "nx13.cal"), "w") as f:
        f.write(f"Nx13 detector calibration ({n}) cells\n")
        for i in range(0, n, 7):
            f.write(", ".join(f"{p:.4f}" for p in pos13[i:i + 7]) + "\n")
        for i in range(0, n, 9):
            f.write(" ".join(f"{v:.4f}" for v in eff13[i:i + 9]) + "\n")
    return pos01, eff01, pos05, eff05, act05


# --------------------------------------------------------------- merges
def secant_spline(x, y):
    if len(x) == 1:
        return lambda v: np.full_like(np.asarray(v, dtype=float), y[0])
    return CubicSpline(x, y, bc_type=((1, (y[1] - y[0]) / (x[1] - x[0])),
                                      (1, (y[-1] - y[-2]) / (x[-1] - x[-2]))))


def grid_merge(splines, x_min, x_max, step, located=None):
    """splines: list of (x, y, weight, key); returns x, y, variance, count."""
    npts = int(math.floor((x_max - x_min) / step + 0.5)) + 1
    grid = np.array([f32(f32(x_min) + f32(i) * f32(step)) for i in range(npts)], dtype=np.float64)
    y = np.zeros(npts)
    v = np.zeros(npts)
    c = np.zeros(npts, dtype=int)
    for x, yy, w, key in splines:
        if len(x) == 0:
            continue
        s = secant_spline(np.asarray(x, float), np.asarray(yy, float))
        for i, g in enumerate(grid):
            if x[0] <= g <= x[-1]:
                ww = w
                if located is not None:
                    ok, ww = located(key, g, w)
                    if not ok:
                        continue
                val = float(s(g))
                y[i] += val
                v[i] += ww * val
                c[i] += 1
    for i in range(npts):
        if c[i] > 0:
            y[i] /= c[i]
            v[i] = abs(v[i]) / c[i] ** 2
        else:
            y[i], v[i] = 0.0, 1.0
    return grid, y, v, c


def write_pattern(name, grid, y, v, c, comment):
    with open(os.path.join(OUT, name + ".tsv"), "w") as f:
        f.write(f"# {comment}: x  y  variance  count (scipy CubicSpline, secant ends)\n")
        for a, b, d, n in zip(grid, y, v, c):
            f.write(f"{a:.6f}\t{b:.8g}\t{d:.8g}\t{n}\n")


def nx01_merges(pos01, eff01):
    def counts_of(cell, theta):
        tt = float(theta) - 6 * cell
        return int(round(1500 + 400 * math.sin(tt / 4.0) + 30 * math.cos(tt * 1.3)))

    numors = []
    for name, numor, t0 in (("nx01_merge_a", 5001, 10.0), ("nx01_merge_b", 5002, 10.1)):
        fv, counts = nx01(name, numor, t0, cells=25, frames=31, n_angles=2, counts_of=counts_of,
                          seed_title="Merge")
        numors.append((fv, counts))
    step = abs(float(numors[0][0][2, 0]) - float(numors[0][0][2, 1]))
    for calibrated in (False, True):
        norm = float(numors[0][0][1, 0])
        splines = []
        lo, hi = 1e30, -1e30
        for fv, counts in numors:
            for cell in range(25):
                if calibrated and eff01[cell] < 0:
                    continue
                if calibrated:
                    off = float(pos01[0]) + (float(pos01[cell]) if cell > 0 else 0.0)
                    w = 1.0 / abs(float(eff01[cell]))
                else:
                    off, w = -6.0 * cell, 1.0
                x = [float(f32(f32(fv[2, f]) + f32(off))) for f in range(fv.shape[1])]
                if calibrated:
                    y = [float(f32(f32(norm) * f32(counts[cell, f]) /
                                   (f32(eff01[cell]) * f32(fv[1, f]))))
                         for f in range(fv.shape[1])]
                else:
                    y = list(counts[cell, :])
                lo, hi = min(lo, min(x)), max(hi, max(x))
                splines.append((x, y, w, cell))
        grid, y, v, c = grid_merge(splines, lo, hi, step)
        write_pattern("nx01_merge_cal" if calibrated else "nx01_merge", grid, y, v, c,
                      "Nx01 merge" + (" with calibration" if calibrated else ""))


def nx05_merges(pos05, eff05, act05):
    def counts_of(b, m):
        tt = 15.0 * b + 0.125 * m
        return int(round(800 + 300 * math.sin(tt / 3.0) + 50 * math.cos(tt * 0.7)))

    numors = []
    for name, numor, theta, monitor in (("nx05_merge_a", 6001, 10.0, 1.0e5),
                                         ("nx05_merge_b", 6002, 10.0625, 2.0e5)):
        numors.append(nx05(name, numor, theta, monitor, counts_of))
    norm = float(numors[0][1])
    for variant in ("all", "bank3", "cal"):
        splines = []
        lo, hi = 1e30, -1e30
        cell_angles = {}
        for k, (theta, monitor, counts) in enumerate(numors):
            scale = float(f32(f32(norm) / f32(monitor)))
            for b in range(9):
                ang = [float(f32(f32(f32(theta) + f32(15.0 * b)) + f32(0.125 * m)))
                       for m in range(64)]
                if variant == "cal":
                    ang = [float(f32(f32(a) + f32(pos05[b]))) for a in ang]
                x, y = [], []
                for m in range(64):
                    val = float(f32(f32(scale) * f32(counts[m, b])))
                    if variant == "cal":
                        if not act05[m, b]:
                            continue
                        val = float(f32(f32(val) / abs(f32(eff05[m, b]))))
                    x.append(ang[m])
                    y.append(val)
                lo, hi = min(lo, min(x)), max(hi, max(x))
                cell_angles[(k, b)] = ang
                splines.append((x, y, scale, (k, b)))

        def located(key, g, w):
            k, b = key
            if variant == "bank3" and b != 2:
                return False, w
            if variant != "cal":
                return True, w
            ang = cell_angles[key]
            if g <= ang[0]:
                j = 0
            elif g >= ang[63]:
                j = 63
            else:
                j = max(i for i in range(63) if ang[i] < g)
            if not act05[j, b]:
                return False, w
            return True, w / abs(float(eff05[j, b]))

        grid, y, v, c = grid_merge(splines, lo, hi, 0.125, located)
        write_pattern("nx05_merge_" + variant, grid, y, v, c, "Nx05 merge " + variant)


def main():
    os.makedirs(OUT, exist_ok=True)
    nx01("nx01", 12345, 10.0)
    nx01("nx01_stride", 12346, 20.0, cells=10, frames=2, n_angles=3)
    nx02_layout1()
    nx02_layout2()
    nx02_layout3()
    nx03()
    nx05("nx05", 123, 4.0, 50000.0)
    nx13()
    nx13_info()
    sxtal("nx07", 7001, "Nx07", 3, 12, 2, "omega", 5, False)
    sxtal("nx08", 8001, "Nx08", 2, 12, 2, "phi", 5, False)
    sxtal("nx11", 11001, "Nx11", 2, 10, 1, "", 4, False)
    sxtal("nx12", 1234, "Nx12", 10, 20, 1, "omega", 4, True)
    pos01, eff01, pos05, eff05, act05 = calibrations()
    nx01_merges(pos01, eff01)
    nx05_merges(pos05, eff05, act05)


if __name__ == "__main__":
    main()
