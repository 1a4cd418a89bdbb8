#!/usr/bin/python3
"""Simulated X-ray integrated intensities of PbSO4 (anglesite) for the
search's PbSO4 test: the structure of examples/pbso4 (true_values.txt), Cu
K-alpha1, every reflection of the asymmetric unit (Friedel pairs merged) up
to sin(theta)/lambda = 0.42:

  F^2 from cctbx xray.structure.structure_factors(algorithm="direct") with
  the International Tables 1992 form factors (no dispersion),
  I = F^2 with Gaussian noise of 1 % (+ 1) from numpy (seed 39),
  sigma that noise's size.

The file is the engine's integrated-intensity layout (F^2 data, X-rays).
Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/pbso4_intensities_fixture.py engine/job/testdata/pbso4_sim.int
"""
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

CELL = (8.4868, 5.4013, 6.9646, 90.0, 90.0, 90.0)
GROUP = "P n m a"
LAMBDA = 1.5406
ATOMS = [
    ("Pb", "Pb", (0.1879, 0.25, 0.1672), 1.48),
    ("S", "S", (0.0654, 0.25, 0.6837), 0.74),
    ("O1", "O", (0.9080, 0.25, 0.5955), 2.07),
    ("O2", "O", (0.1935, 0.25, 0.5433), 1.61),
    ("O3", "O", (0.0812, 0.0273, 0.8088), 1.36),
]


def main(path):
    symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    sc = flex.xray_scatterer()
    for label, sp, site, b in ATOMS:
        s = xray.scatterer(label=label, site=site, b=b)
        s.scattering_type = sp
        sc.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=sc)
    xs.scattering_type_registry(table="it1992")
    mset = miller.build_set(crystal_symmetry=symm, anomalous_flag=False, d_min=0.5 / 0.42)
    f2 = flex.norm(mset.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc().data())
    rng = np.random.default_rng(39)
    out = ["Simulated PbSO4 X-ray integrated intensities (cctbx F^2, seed 39)",
           "(3i4,2f14.4,i4)",
           "   %.4f   0   0   0.0   0.0   0" % LAMBDA]
    for hkl, F2 in zip(mset.indices(), f2):
        sigma = 0.01 * F2 + 1.0
        obs = F2 + sigma * rng.standard_normal()
        out.append("%4d%4d%4d%14.4f%14.4f%4d" % (hkl[0], hkl[1], hkl[2], obs, sigma, 1))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
