#!/usr/bin/python3
"""A simulated neutron single-crystal data set for the engine's refinement test.

A P 1 21/c 1 cell with three atoms in general positions; for every
reflection of the asymmetric unit (Friedel pairs merged) up to
sin(theta)/lambda = 0.45:

  F^2 from cctbx xray.structure.structure_factors(algorithm="direct") with
  the neutron scattering lengths as constant form factors,
  the isotropic extinction y = (1 + 0.001 Ext1 F^2 lambda^3 / sin 2theta)^-1/2
  (the SHELX form of the extinction correction of F^2),
  I = scale y F^2 with Gaussian noise of 2 % (+ 0.5) from numpy (seed 2024),
  sigma that noise's size.

The file is the engine's integrated-intensity layout (F^2 data, neutrons).
Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/single_crystal_fixture.py engine/job/testdata/sx_sim.int
"""
import math
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

CELL = (5.4300, 7.1200, 6.3100, 90.0, 104.20, 90.0)
GROUP = "P 1 21/c 1"
LAMBDA = 1.0
SCALE = 3.2
EXT1 = 4.0
# (label, scattering length in 1e-12 cm, x, y, z, B)
ATOMS = [
    ("Fe", 0.945, 0.1832, 0.0921, 0.3377, 0.45),
    ("O1", 0.5803, 0.4215, 0.3604, 0.1248, 0.70),
    ("O2", 0.5803, 0.7630, 0.1587, 0.4702, 0.85),
]


def main(path):
    symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scatterers = flex.xray_scatterer()
    for label, b, x, y, z, biso in ATOMS:
        s = xray.scatterer(label=label, site=(x, y, z), b=biso)
        s.scattering_type = label
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={
        label: xray_scattering.gaussian(b) for label, b, *_ in ATOMS})
    dmin = 0.5 / 0.45
    mset = miller.build_set(crystal_symmetry=symm, anomalous_flag=False, d_min=dmin)
    f = mset.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    f2 = flex.norm(f.data())
    rng = np.random.default_rng(2024)
    out = ["Simulated P 1 21/c 1 neutron single-crystal intensities (cctbx F^2, seed 2024)",
           "(3i4,2f14.4,i4)",
           "   %.4f   0   0   0.0   0.0   0" % LAMBDA]
    for hkl, F2 in zip(mset.indices(), f2):
        s = 1.0 / mset.unit_cell().d(hkl) / 2.0
        sth = s * LAMBDA
        sin2t = 2.0 * sth * math.sqrt(1.0 - sth * sth)
        y = (1.0 + 0.001 * EXT1 * F2 * LAMBDA ** 3 / sin2t) ** -0.5
        I = SCALE * y * F2
        sigma = 0.02 * I + 0.5
        obs = I + sigma * rng.standard_normal()
        out.append("%4d%4d%4d%14.4f%14.4f%4d" % (hkl[0], hkl[1], hkl[2], obs, sigma, 1))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
