#!/usr/bin/python3
"""Reads a size or strain diagram stream (.bin) record by record with numpy
and checks its layout: the title and version texts, the cell record, the
space-group and atom records (located between the header and the fixed
trailing block), the fixed block of texts, flags and grid description, and
the 61^3 grid with the z column fastest.  For an isotropic phase (the size
test of engine/profile writes one when QUORVANE_DIAGRAM_COPY names a file)
the grid must be the ball of radius 1/1.05.

    QUORVANE_DIAGRAM_COPY=/tmp/size.bin build/dev/engine/profile/engine_profile_tests \
        --gtest_filter='Size_Strain_Files.Isotropic*'
    /usr/bin/python3 tools/gen/microstructure_bin_check.py /tmp/size.bin --sphere
"""
import sys

import numpy as np

CELL_BYTES = 297
ATOM_BYTES = 339
N = 61

# The block after the atom list, as (name, dtype, count).
TRAILER = [("texts", "S150", 4), ("zeros", "u1", 36), ("i0", "<i4", 1), ("r2", "<f4", 2),
           ("i1", "<i4", 1), ("flags", "<i4", 4), ("r3", "<f4", 2), ("i2", "<i4", 1),
           ("dims", "<i4", 3), ("i3", "<i4", 1), ("level", "<f4", 1), ("limits", "<f4", 6),
           ("steps", "<f4", 3), ("edge", "<f4", 1), ("i4", "<i4", 1)]


def main(path, sphere):
    raw = open(path, "rb").read()
    head = np.frombuffer(raw, dtype=np.dtype([("title", "S80"), ("version", "S5")]), count=1)[0]
    title = head["title"].decode()
    assert title.rstrip() in ("Average-Size Diagram", " Micro-Strain Diagram"), title
    assert head["version"] == b"04.06"
    trailer = np.dtype([(n, t, (c,)) if c > 1 else (n, t) for n, t, c in TRAILER])
    grid_bytes = N ** 3 * 4
    t_at = len(raw) - grid_bytes - trailer.itemsize
    t = np.frombuffer(raw, dtype=trailer, count=1, offset=t_at)[0]
    assert all(x == b" " * 150 for x in t["texts"])
    assert not t["zeros"].any()
    assert t["i0"] == 0 and list(t["r2"]) == [2.0, 2.0] and t["i1"] == 0
    assert list(t["flags"]) == [0, 0, 1, 0] and list(t["r3"]) == [1.0, 2.0] and t["i2"] == 0
    assert list(t["dims"]) == [N, N, N] and t["i3"] == 0 and t["level"] == 20.0
    assert list(t["limits"]) == [0.0, 1.0, 0.0, 1.0, 0.0, 1.0]
    assert np.allclose(t["steps"], 1 / 60) and t["edge"] == 5.0 and t["i4"] == 0
    # The one-atom list just before the trailer: its count and label.
    a_at = t_at - (4 + ATOM_BYTES)
    count = np.frombuffer(raw, dtype="<i4", count=1, offset=a_at)[0]
    label = raw[a_at + 4:a_at + 9]
    assert count == 1 and label == b"Fedum", (count, label)
    spg_bytes = a_at - (85 + CELL_BYTES)
    assert spg_bytes > 0
    # The grid: for each x, each y, the z column.
    g = np.frombuffer(raw, dtype="<f4", count=N ** 3, offset=len(raw) - grid_bytes).reshape(N, N, N)
    assert set(np.unique(g)) <= {0.0, 20.0}
    if sphere:
        c = -1 + 2 * np.arange(N) / 60.0
        x, y, z = np.meshgrid(c, c, c, indexing="ij")
        r = np.sqrt(x * x + y * y + z * z)
        away = np.abs(r - 1 / 1.05) > 1e-4
        assert np.array_equal(g[away] == 20.0, r[away] < 1 / 1.05)
    print(f"{path}: title {title.rstrip()!r}, space-group record {spg_bytes} bytes, "
          f"{int((g == 20).sum())} of {N ** 3} grid points inside: layout as expected")


if __name__ == "__main__":
    main(sys.argv[1], "--sphere" in sys.argv[2:])
