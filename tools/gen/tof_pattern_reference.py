#!/usr/bin/python3
"""Expected values for the readers' test on the real log-binned
time-of-flight GSAS file of the shared reference folder
(shared/ref/patterns/tof/PG3_22048.gsa beside the repository, read in
place), from a fixed-column parse of its records with numpy, independent of
our readers.

The file: a title line, a monitor line and comment lines ("#", one of them
"with Y multiplied by the bin widths."), then one BANK line of SLOG binning
and FXYE data and one record a point: time of flight, intensity and standard
deviation in three fields of 22 columns.

Run by hand from the repository root; the output is committed and the test
reads it, so the build needs no Python:
    /usr/bin/python3 tools/gen/tof_pattern_reference.py

Each line of the output: file name, a key and its numbers (the layout of
reference_values.tsv).  "written" keys hold the values as the records give
them, "per_us" keys the intensities and variances divided by the bin widths
(x of the next point minus x of the point, the last point taking the width
before it), which is what the readers give for a file that says its
intensities were multiplied by the bin widths.  For each quantity: the sum,
the sum of (i+1)*v/n (which also sees points out of place) and the sum of
squares; "samples" holds (index, x, y, sigma, y per us, variance per us) for
a few points.
"""
import os

import numpy as np

NAME = "tof/PG3_22048.gsa"
OUT = os.path.join("orbelin", "patterns", "testdata", "tof_reference_values.tsv")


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


def floor(v):
    """Variances not above 1e-5 become 1, as the readers store them."""
    return np.where(v > 1e-5, v, 1.0)


def main():
    with open(os.path.join(find_reference(), NAME)) as f:
        lines = f.read().splitlines()
    bank = next(i for i, l in enumerate(lines) if l.startswith("BANK"))
    assert all(l.startswith("#") for l in lines[2:bank]), "comment lines before the BANK line"
    stated = any("y multiplied by the bin widths" in l.lower() for l in lines[:bank])
    assert stated
    words = lines[bank][4:].split()
    assert words[3] == "SLOG" and words[8] == "FXYE"
    nchan = int(words[1])
    records = lines[bank + 1:bank + 1 + nchan]
    assert len(records) == nchan

    # Fixed columns: three fields of 22 characters.
    data = np.array([[float(r[22 * k:22 * (k + 1)]) for k in range(3)] for r in records])
    # The same numbers split at blanks: the columns hold nothing else.
    assert np.array_equal(data, np.array([[float(t) for t in r.split()] for r in records]))
    x, y, e = data[:, 0], data[:, 1], data[:, 2]
    assert np.all(np.diff(x) > 0)
    width = np.append(np.diff(x), x[-1] - x[-2])
    # The log grid of the BANK line: dt/t of every bin but the last is its
    # third coefficient.
    ratio = float(words[6])
    assert np.allclose(np.diff(x)[:-1] / x[:-2], ratio, rtol=1e-6)

    rows = []

    def put(key, *values):
        rows.append(NAME + "\t" + key + "\t" + "\t".join(repr(float(v)) for v in values))

    def moments(key, v):
        n = len(v)
        put(key, v.sum(), (np.arange(1, n + 1) * v).sum() / n, (v * v).sum())

    put("bank", int(words[0]), nchan, int(words[2]), float(words[4]), float(words[5]), ratio,
        float(words[7]), bank + 1)
    put("points", nchan)
    put("x", x[0], x[-1])
    moments("x_moments", x)
    moments("y_written", y)
    moments("variance_written", floor(e * e))
    y_us = y / width
    v_us = floor((e / width) ** 2)
    moments("y_per_us", y_us)
    moments("variance_per_us", v_us)
    samples = []
    for i in [0, 1, 2, 1000, 2500, 4321, nchan - 2, nchan - 1]:
        samples += [i, x[i], y[i], e[i], y_us[i], v_us[i]]
    put("samples", *samples)
    with open(OUT, "w") as f:
        f.write("# file\tkey\tvalues (tools/gen/tof_pattern_reference.py)\n")
        f.write("\n".join(rows) + "\n")


main()
