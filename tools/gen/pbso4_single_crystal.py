#!/usr/bin/python3
"""Simulated neutron single-crystal intensities of the PbSO4 example's model.

The true structure of the bundled example pbso4 (example_patterns.PBSO4:
P n m a, its cell, positions and B), measured as a neutron single crystal
at a wavelength of 1.0 A: for every reflection of the asymmetric unit
(Friedel pairs merged) up to sin(theta)/lambda = 0.55,

  F^2 from cctbx xray.structure.structure_factors(algorithm="direct") with
  the engine's neutron scattering lengths as constant form factors (read
  from orbelin/tables/element_table_data.cpp), no extinction,
  I = SCALE F^2 with Gaussian noise of 2 % (+ 0.3) from numpy (seed 2025),
  sigma that noise's size.

The joint refinement test fits it together with the example's X-ray powder
pattern.  The file is the engine's integrated-intensity layout (F^2 data).
Run by hand with the system Python from the repository root; the output is
committed:

    /usr/bin/python3 tools/gen/pbso4_single_crystal.py engine/console/testdata/pbso4_sx.int
"""
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_patterns as ep  # noqa: E402  (the example's model and the engine's tables)

LAMBDA = 1.0
SCALE = 2.0
S_MAX = 0.55


def main(path):
    ex = ep.PBSO4
    symm = crystal.symmetry(unit_cell=ex["cell"], space_group_symbol=ex["cctbx_group"])
    scatterers = flex.xray_scatterer()
    lengths = {}
    for label, typ, x, y, z, b in ex["atoms"]:
        s = xray.scatterer(label=label, site=(x, y, z), b=b)
        s.scattering_type = typ
        lengths[typ] = ep.engine_fermi_length(typ)
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={t: xray_scattering.gaussian(b) for t, b in lengths.items()})
    mset = miller.build_set(crystal_symmetry=symm, anomalous_flag=False, d_min=0.5 / S_MAX)
    f = mset.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    f2 = flex.norm(f.data())
    rng = np.random.default_rng(2025)
    out = ["Simulated PbSO4 neutron single-crystal intensities (cctbx F^2, seed 2025)",
           "(3i4,2f14.4,i4)",
           "   %.4f   0   0   0.0   0.0   0" % LAMBDA]
    for hkl, F2 in zip(mset.indices(), f2):
        if F2 < 1.0e-6:
            continue  # systematically absent
        I = SCALE * F2
        sigma = 0.02 * I + 0.3
        obs = I + sigma * rng.standard_normal()
        out.append("%4d%4d%4d%14.4f%14.4f%4d" % (hkl[0], hkl[1], hkl[2], obs, sigma, 1))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
