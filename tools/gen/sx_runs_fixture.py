#!/usr/bin/python3
"""A simulated neutron single-crystal data set measured in three runs, and
cctbx's least-squares refinement of it, for the tests of the standard
deviations of a refinement of several patterns.

The P 1 21/c 1 structure of single_crystal_fixture.py; every reflection of
the asymmetric unit (Friedel pairs merged) up to sin(theta)/lambda = 0.6,
dealt to the runs 1, 2, 3 in turn:

  F^2 from cctbx xray.structure.structure_factors(algorithm="direct") with
  the neutron scattering lengths as constant form factors, no extinction,
  I = scale F^2 (one scale for every run) with Gaussian noise of size
  0.02 I + 0.5 from numpy (seed 4711), the sigma written 1/1.5 of that size
  (so that the goodness of fit is near 1.5 and the standard deviations are
  scaled by it in every program).

Written (all in engine/console/testdata):
  sx_runs.int              every reflection, its run in the code column;
  sx_run1.int .. sx_run3.int   the reflections of one run each, code 1;
  sx_runs_cctbx.txt        the refinement by smtbx (cctbx's small-molecule
                           least squares, weights 1/sigma^2, one scale, every
                           x, y, z and Uiso free) from the values the control
                           files start from: per atom x, y, z, Biso and
                           their standard deviations (Biso = 8 pi^2 Uiso),
                           normalised by the goodness of fit, and the
                           goodness of fit itself.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/sx_runs_fixture.py engine/console/testdata
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering
from scitbx.lstbx import normal_eqns_solving
from smtbx.refinement import constraints, least_squares
import smtbx.utils

CELL = (5.4300, 7.1200, 6.3100, 90.0, 104.20, 90.0)
GROUP = "P 1 21/c 1"
LAMBDA = 1.0
SCALE = 3.2
# (label, scattering length in 1e-12 cm, x, y, z, B)
ATOMS = [
    ("Fe", 0.945, 0.1832, 0.0921, 0.3377, 0.45),
    ("O1", 0.5803, 0.4215, 0.3604, 0.1248, 0.70),
    ("O2", 0.5803, 0.7630, 0.1587, 0.4702, 0.85),
]
# Where the control files start the refinement.
START = [
    ("Fe", 0.1800, 0.0950, 0.3350, 0.60),
    ("O1", 0.4250, 0.3600, 0.1250, 0.50),
    ("O2", 0.7600, 0.1600, 0.4700, 1.00),
]
RUNS = 3


def structure(atoms):
    symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scatterers = flex.xray_scatterer()
    for label, x, y, z, biso in atoms:
        s = xray.scatterer(label=label, site=(x, y, z), b=biso)
        s.scattering_type = label
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=symm, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={
        label: xray_scattering.gaussian(b) for label, b, *_ in ATOMS})
    return xs


def int_file(title, rows):
    out = [title, "(3i4,2f14.4,i4)", "   %.4f   0   0   0.0   0.0   0" % LAMBDA]
    out += ["%4d%4d%4d%14.4f%14.4f%4d" % r for r in rows]
    return "\n".join(out) + "\n"


def main(folder):
    xs = structure([(a[0], a[2], a[3], a[4], a[5]) for a in ATOMS])
    mset = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=0.5 / 0.6)
    f2 = flex.norm(mset.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc().data())
    rng = np.random.default_rng(4711)
    rows = []
    for i, (hkl, F2) in enumerate(zip(mset.indices(), f2)):
        I = SCALE * F2
        size = 0.02 * I + 0.5
        obs = I + size * rng.standard_normal()
        rows.append((hkl[0], hkl[1], hkl[2], obs, size / 1.5, i % RUNS + 1))
    title = "Simulated P 1 21/c 1 neutron single-crystal intensities in %d runs (cctbx F^2, seed 4711)" % RUNS
    with open(os.path.join(folder, "sx_runs.int"), "w") as fh:
        fh.write(int_file(title, rows))
    for run in range(1, RUNS + 1):
        with open(os.path.join(folder, "sx_run%d.int" % run), "w") as fh:
            fh.write(int_file("Run %d of the simulated P 1 21/c 1 intensities (cctbx F^2, seed 4711)" % run,
                              [r[:5] + (1,) for r in rows if r[5] == run]))

    # smtbx from the start of the control files, on the rounded values written.
    start = structure(START)
    for sc in start.scatterers():
        sc.flags.set_grad_site(True)
        sc.flags.set_use_u_iso(True).set_grad_u_iso(True)
    indices = flex.miller_index([r[:3] for r in rows])
    obs = miller.array(miller.set(start, indices, anomalous_flag=False),
                       data=flex.double([float("%.4f" % r[3]) for r in rows]),
                       sigmas=flex.double([float("%.4f" % r[4]) for r in rows]))
    obs.set_observation_type_xray_intensity()
    reparametrisation = constraints.reparametrisation(
        structure=start, constraints=[], connectivity_table=smtbx.utils.connectivity_table(start))
    ls = least_squares.crystallographic_ls(
        obs.as_xray_observations(), reparametrisation,
        weighting_scheme=least_squares.mainstream_shelx_weighting(a=0, b=0))
    normal_eqns_solving.levenberg_marquardt_iterations(ls, n_max_iterations=50, gradient_threshold=1e-12,
                                                       step_threshold=1e-10)
    ls.build_up()
    cov = ls.covariance_matrix_and_annotations()
    goof = ls.goof()
    lines = ["# Generated by tools/gen/sx_runs_fixture.py with cctbx/smtbx and numpy; do not edit.",
             "# atom x sx y sy z sz Biso sBiso (sigmas normalised by the goodness of fit)",
             "goof %.6f" % goof, "scale %.6f" % ls.scale_factor()]
    eight_pi2 = 8.0 * math.pi ** 2
    for sc in start.scatterers():
        site = sc.site
        vs = [cov.variance_of("%s.%s" % (sc.label, t)) for t in ("x", "y", "z")]
        vu = cov.variance_of("%s.uiso" % sc.label)
        lines.append("%s %.6f %.6f %.6f %.6f %.6f %.6f %.5f %.5f" % (
            sc.label, site[0], math.sqrt(vs[0]), site[1], math.sqrt(vs[1]), site[2], math.sqrt(vs[2]),
            sc.u_iso * eight_pi2, math.sqrt(vu) * eight_pi2))
    with open(os.path.join(folder, "sx_runs_cctbx.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
