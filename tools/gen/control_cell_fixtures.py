#!/usr/bin/python3
"""Reciprocal-metric coefficients of the cell slots of the control-file reader.

For each cell, cctbx (uctbx) gives the reciprocal metric G*; the reader keeps
A = G*11, B = G*22, C = G*33, D = 2 G*23, E = 2 G*13, F = 2 G*12 in the phase
slots 6 to 11.  Run by hand with the system Python (python3-cctbx); the output
is committed:

    /usr/bin/python3 tools/gen/control_cell_fixtures.py > engine/control/testdata/cell_metrics.txt
"""
from cctbx import uctbx

# a b c alpha beta gamma, one cell of every crystal family
CELLS = [
    (5.0, 6.0, 7.0, 80.0, 95.0, 105.0),
    (10.2, 5.4, 7.7, 90.0, 103.7, 90.0),
    (6.0, 7.0, 8.0, 90.0, 90.0, 90.0),
    (4.1, 4.1, 9.3, 90.0, 90.0, 90.0),
    (3.0, 3.0, 5.0, 90.0, 90.0, 120.0),
    (4.5, 4.5, 4.5, 75.0, 75.0, 75.0),
    (4.2, 4.2, 4.2, 90.0, 90.0, 90.0),
]

print("# a b c alpha beta gamma  A B C D E F (cctbx uctbx reciprocal metric)")
for p in CELLS:
    g11, g22, g33, g12, g13, g23 = uctbx.unit_cell(p).reciprocal_metrical_matrix()
    metric = (g11, g22, g33, 2 * g23, 2 * g13, 2 * g12)
    print(" ".join("%.6f" % x for x in p) + "  " + " ".join("%.9e" % x for x in metric))
