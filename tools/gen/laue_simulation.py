#!/usr/bin/python3
"""A simulated neutron Laue data set with a Chebyshev incident spectrum.

The crystal of single_crystal_fixture.py (P 1 21/c 1, Fe and two O, the
same neutron scattering lengths and B), every reflection of the asymmetric
unit up to sin(theta)/lambda = 0.45 measured twice, each time as a random
symmetry image (or its Friedel mate) at a random wavelength in the band
(numpy, seed 38) with sin(theta) below 0.95.  The expected count is

  mu = SCALE F^2 G S(lambda),   G = 1 / sin^2(theta) = 4 (d / lambda)^2,

with F^2 from cctbx structure_factors(algorithm="direct") and the spectrum
S = exp(-sum_i a_i (T_i(x) - T_i(x0))), x = 2 (lambda - mid) / range over
LAMBDA_MIN..LAMBDA_MAX, x0 = x(LAMBDA_NORM), the Chebyshev sums from numpy
chebval; the observation is a Poisson draw of mu, sigma = sqrt(max(n, 1)).
No extinction, absorption or efficiency term (beta = 0).

The file is the engine's Laue layout: a title, then
"h k l I sigma 0 d 0 beta lambda 0 0".  Run by hand with the system Python;
the output is committed:

    /usr/bin/python3 tools/gen/laue_simulation.py engine/job/testdata/laue_cheb.hkl
"""
import math
import sys

import numpy as np
from numpy.polynomial import chebyshev
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

from single_crystal_fixture import ATOMS, CELL, GROUP

SCALE = 6.0
LAMBDA_MIN, LAMBDA_MAX, LAMBDA_NORM = 0.70, 2.20, 1.20
SPECTRUM = (0.80, -0.50, 0.30)  # a_1, a_2, a_3
SEED = 38


def spectrum(lam):
    mid, half = 0.5 * (LAMBDA_MIN + LAMBDA_MAX), 0.5 * (LAMBDA_MAX - LAMBDA_MIN)
    c = np.concatenate(([0.0], SPECTRUM))
    x, x0 = (lam - mid) / half, (LAMBDA_NORM - mid) / half
    return math.exp(-(chebyshev.chebval(x, c) - chebyshev.chebval(x0, c)))


def main(path):
    symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scatterers = flex.xray_scatterer()
    for label, b, x, y, z, biso in ATOMS:
        s = xray.scatterer(label=label, site=(x, y, z), b=biso)
        s.scattering_type = label
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={label: xray_scattering.gaussian(b) for label, b, *_ in ATOMS})
    mset = miller.build_set(crystal_symmetry=symm, anomalous_flag=False, d_min=0.5 / 0.45)
    f2 = flex.norm(mset.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc().data())
    ops = [op.r().as_rational().as_float() for op in symm.space_group().all_ops()]
    rng = np.random.default_rng(SEED)
    out = ["Simulated neutron Laue data, Chebyshev spectrum, Poisson counts (cctbx F^2, seed %d)" % SEED]
    for hkl, F2 in zip(mset.indices(), f2):
        d = mset.unit_cell().d(hkl)
        top = min(LAMBDA_MAX, 0.95 * 2.0 * d)
        for _ in range(2):
            r = ops[int(rng.integers(0, len(ops)))]
            h = [int(round(sum(hkl[i] * r[3 * i + j] for i in range(3)))) for j in range(3)]
            if rng.random() < 0.5:
                h = [-v for v in h]
            lam = float(rng.uniform(LAMBDA_MIN, top))
            mu = SCALE * F2 * 4.0 * (d / lam) ** 2 * spectrum(lam)
            n = int(rng.poisson(mu))
            out.append("%d %d %d %d %.4f 0 %.6f 0 0 %.6f 0 0" % (h[0], h[1], h[2], n, math.sqrt(max(n, 1)), d, lam))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
