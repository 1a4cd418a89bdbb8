#!/usr/bin/python3
"""Expected values for the pattern readers' tests on the real files of the
shared reference folder (shared/ref/patterns beside the repository), from
readers independent of ours: xyconv of xylib (Debian libxy-bin) for the UXD,
counting-conditions, DMC and XRDML 1.x files, xml.etree for every XRDML
file, numpy fixed-width slicing for the GSAS records and a plain split of
the numbers for the standard deviations xyconv does not give.

Run by hand from the repository root; the output is committed and the tests
read it, so the build needs no Python:
    /usr/bin/python3 tools/gen/pattern_references.py

Each line of the output: file name, a key and its numbers.  The tests
compare point counts, first and last x, the sum of y, the sum of (i+1)*y/n
(which also sees points out of place), the first and last values and the
sum of the variances where the file gives standard deviations.
"""
import os
import subprocess
import xml.etree.ElementTree as ET

import numpy as np

OUT = os.path.join("orbelin", "patterns", "testdata", "reference_values.tsv")


def find_reference():
    here = os.path.abspath(os.getcwd())
    while True:
        parent = os.path.dirname(here)
        candidate = os.path.join(parent, "shared", "ref", "patterns")
        if os.path.isdir(candidate):
            return candidate
        if parent == here:
            raise SystemExit("shared/ref/patterns not found beside the repository")
        here = parent


REF = find_reference()
rows = []


def put(name, key, *values):
    rows.append(name + "\t" + key + "\t" + "\t".join(repr(float(v)) for v in values))


def summary(name, x, y, variances=None):
    x = np.asarray(x, dtype=float)
    y = np.asarray(y, dtype=float)
    n = len(y)
    put(name, "points", n)
    put(name, "x", x[0], x[-1])
    put(name, "y_sum", y.sum(), (np.arange(1, n + 1) * y).sum() / n)
    put(name, "y_ends", y[0], y[1], y[-2], y[-1])
    if variances is not None:
        put(name, "variance_sum", np.asarray(variances, dtype=float).sum())


def floor(v):
    """Variances not above 1e-5 become 1, as the readers store them."""
    v = np.asarray(v, dtype=float)
    return np.where(v > 1e-5, v, 1.0)


def xyconv(name):
    out = subprocess.run(["xyconv", "-s", os.path.join(REF, name), "-"], check=True,
                         capture_output=True, text=True).stdout
    data = np.array([[float(t) for t in line.split()] for line in out.splitlines()
                     if line and not line.startswith("#")])
    return data[:, 0], data[:, 1]


def numbers(name, first_line, count):
    """count blank-separated numbers from line first_line (1-based) on."""
    with open(os.path.join(REF, name)) as f:
        lines = f.read().splitlines()[first_line - 1:]
    values = []
    for line in lines:
        values.extend(float(t) for t in line.split())
        if len(values) >= count:
            return np.array(values[:count])
    raise SystemExit(name + ": too few numbers")


def columns(line, width, count):
    """count fixed fields of `width` columns; a blank field reads as 0."""
    line = line.ljust(width * count)
    return [float(line[k * width:(k + 1) * width].strip() or 0) for k in range(count)]


def gsas(name, kind):
    with open(os.path.join(REF, name)) as f:
        lines = f.read().splitlines()
    bank = next(i for i, l in enumerate(lines[:7]) if l.startswith("BANK"))
    words = lines[bank][4:80].split()
    nchan = int(words[1])
    first, step = float(words[4]) / 100, float(words[5]) / 100
    records = lines[bank + 1:]
    if kind == "STD":  # (10(I2,F6.0)): counter in columns 1-2, intensity in 3-8
        pairs = []
        for r in records:
            r = r[:80].ljust(80)
            for k in range(10):
                f = r[8 * k:8 * k + 8]
                pairs.append((int(f[:2].strip() or 0), float(f[2:].strip() or 0)))
            if len(pairs) >= nchan:
                break
        c = np.array([max(p[0], 1) for p in pairs[:nchan]], dtype=float)
        y = np.array([p[1] for p in pairs[:nchan]])
        variances = floor(np.abs(y) / c)
    else:  # ESD (10F8.0): five (intensity, deviation) pairs a line
        values = []
        for r in records:
            values.extend(columns(r[:80], 8, 10))
            if len(values) >= 2 * nchan:
                break
        y = np.array(values[0:2 * nchan:2])
        variances = floor(np.array(values[1:2 * nchan:2]) ** 2)
    x = first + step * np.arange(nchan)
    summary(name, x, y, variances)


def xrdml(name):
    root = ET.parse(os.path.join(REF, name)).getroot()
    ns = {"x": root.tag[1:root.tag.index("}")]}
    w = root.find(".//x:usedWavelength", ns)
    put(name, "wavelengths", float(w.find("x:kAlpha1", ns).text), float(w.find("x:kAlpha2", ns).text),
        float(w.find("x:ratioKAlpha2KAlpha1", ns).text), float(w.find("x:kBeta", ns).text))
    points = root.find(".//x:dataPoints", ns)
    axis = next(p for p in points.findall("x:positions", ns) if p.get("axis") == "2Theta")
    start = float(axis.find("x:startPosition", ns).text)
    end = float(axis.find("x:endPosition", ns).text)
    counts = points.find("x:intensities", ns)
    if counts is None:
        counts = points.find("x:counts", ns)
    y = np.array([float(t) for t in counts.text.split()])
    x = np.linspace(start, end, len(y))
    summary(name, x, y)


def main():
    x, y = xyconv("BT86_.UXD")
    summary("BT86_.UXD", x, y)
    x, y = xyconv("D1A5.dat")
    s = numbers("D1A5.dat", 6 + 1680 // 10, 1680)  # deviations after the 168 lines of counts
    summary("D1A5.dat", x, y, np.where(s * s < 1e-6, 1.0, s * s))
    x, y = xyconv("PSI_DMC.dat")
    s = numbers("PSI_DMC.dat", 4 + 3200 // 10, 3200)
    summary("PSI_DMC.dat", x, y, floor(s * s))
    x, y = xyconv("empyrean.xrdml")
    summary("empyrean.xrdml xyconv", x, y)
    for name in ["empyrean.xrdml", "examples.xrdml", "210520step1_30min.xrdml"]:
        xrdml(name)
    gsas("PBSO4.XRA", "STD")
    gsas("PBSO4.CWN", "STD")
    gsas("al2o3001.gsa", "ESD")
    with open(OUT, "w") as f:
        f.write("# file\tkey\tvalues (tools/gen/pattern_references.py)\n")
        f.write("\n".join(rows) + "\n")


main()
