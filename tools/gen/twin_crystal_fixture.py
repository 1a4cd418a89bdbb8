#!/usr/bin/python3
"""A simulated neutron data set of a merohedrally twinned crystal.

A P 4/m cell (Laue class 4/m) whose lattice has the higher symmetry
4/mmm: a two-fold axis along [110] is a twin law of it, the matrix

    0 1 0
    1 0 0
    0 0 -1

taking the indices h k l of domain 1 to k h -l of domain 2, which are
integral for every reflection, so that every observation is the sum of
both domains.  Four atoms (two in general positions of the mirror planes
z = 0 and z = 1/2, which make I(h k l) differ from I(k h -l)).

For every reflection of the P1 hemisphere (Friedel pairs merged) up to
sin(theta)/lambda = 0.6 -- the 4/m equivalents measured apart, as a
diffractometer lists them --

  F^2 from cctbx xray.structure.structure_factors(algorithm="direct")
  with the engine's neutron scattering lengths as constant form factors,
  I = SCALE ((1 - ALPHA) F^2(h k l) + ALPHA F^2(k h -l)), ALPHA the
  fraction of domain 2, with Gaussian noise of 2 % (+ 0.4) from numpy
  (seed 2031), sigma that noise's size: weak reflections come out below 0.

The file is a reflection list of the reduction program nubrex, free
layout (HKL_T 1): h k l F^2 sigma.  Run by hand with the system Python
from the repository root; the output is committed:

    /usr/bin/python3 tools/gen/twin_crystal_fixture.py engine/console/testdata/twin_obs.hkl
"""
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_patterns as ep  # noqa: E402  (the engine's tables)

CELL = (5.6200, 5.6200, 3.9400, 90.0, 90.0, 90.0)
GROUP = "P 4/m"
S_MAX = 0.6
SCALE = 2.5
ALPHA = 0.35  # the fraction of domain 2
# (label, type, x, y, z, B)
ATOMS = [
    ("Ba", "Ba", 0.0, 0.0, 0.0, 0.55),
    ("Ti", "Ti", 0.5, 0.5, 0.5, 0.45),
    ("O1", "O", 0.2410, 0.1320, 0.0, 0.75),
    ("O2", "O", 0.3130, 0.4170, 0.5, 0.85),
]


def main(path):
    symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scatterers = flex.xray_scatterer()
    lengths = {}
    for label, typ, x, y, z, b in ATOMS:
        s = xray.scatterer(label=label, site=(x, y, z), b=b)
        s.scattering_type = typ
        lengths[typ] = ep.engine_fermi_length(typ)
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={t: xray_scattering.gaussian(b) for t, b in lengths.items()})
    asu = miller.build_set(crystal_symmetry=symm, anomalous_flag=False, d_min=0.5 / S_MAX)
    measured = asu.expand_to_p1()
    twinned = flex.miller_index([(k, h, -l) for h, k, l in measured.indices()])
    p1 = xs.expand_to_p1()

    def f2(indices):
        s = miller.set(crystal_symmetry=p1.crystal_symmetry(), indices=indices, anomalous_flag=True)
        return flex.norm(s.structure_factors_from_scatterers(xray_structure=p1, algorithm="direct").f_calc().data())

    f2_1, f2_2 = f2(measured.indices()), f2(twinned)
    rng = np.random.default_rng(2031)
    out = []
    for hkl, a, b in zip(measured.indices(), f2_1, f2_2):
        I = SCALE * ((1.0 - ALPHA) * a + ALPHA * b)
        sigma = 0.02 * I + 0.4
        obs = I + sigma * rng.standard_normal()
        out.append("%4d%4d%4d%12.4f%10.4f" % (hkl[0], hkl[1], hkl[2], obs, sigma))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
