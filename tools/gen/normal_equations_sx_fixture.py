#!/usr/bin/python3
"""The normal equations of three single-crystal reflections, from numpy.

The orthorhombic Fe-O crystal of the intensities tests (P m m m, a = 4.1,
b = 5.2, c = 6.3 A; Fe at (x, 0.2, 0.3), O at (1/2, 1/2, 1/2), each site
summed over the eight operations of the group with occupancy 1; neutron
lengths 0.945 and 0.5803; isotropic B; SHELX extinction with E1 at 1.2 A):

  F = sum_atoms b exp(-B s^2) 8 cos(2 pi h x) cos(2 pi k y) cos(2 pi l z),
  I = S F^2 y,  y = (1 + 0.001 E1 F^2 lambda^3 / sin 2theta)^-1/2.

The observations are the model at the true values (scale 2.5, Fe x
0.1234, O B 0.80; Fe B 0.45 and E1 0.30 fixed), sigma 1 % of them; the
refined parameters start at scale 2.3, Fe x 0.12, O B 0.70.  The Jacobian
is analytic (float64); with weights 1/sigma^2 the file holds the start
values of F^2 and I, the normal matrix J^T W J, the vector J^T W r and the
shift of numpy's lstsq of the weighted problem.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/normal_equations_sx_fixture.py engine/intensities/testdata/normal_equations_sx.txt
"""
import sys

import numpy as np

CELL = np.array([4.1, 5.2, 6.3])
LAMBDA = 1.2
B_FE, B_O = 0.945, 0.5803
FE_YZ = (0.2, 0.3)
FE_B, E1 = 0.45, 0.30
TRUTH = (2.5, 0.1234, 0.80)  # scale, Fe x, O B
START = (2.3, 0.12, 0.70)
HKL = ((1, 1, 0), (0, 2, 1), (2, 1, 3))


def model(h, params):
    """I, F^2 and dI/d(scale, Fe x, O B) of reflection h."""
    scale, x, bo = params
    h = np.asarray(h, dtype=float)
    s2 = 0.25 * np.sum((h / CELL) ** 2)
    t = 2.0 * np.pi
    c_fe = 8.0 * np.cos(t * h[0] * x) * np.cos(t * h[1] * FE_YZ[0]) * np.cos(t * h[2] * FE_YZ[1])
    dc_fe = -8.0 * t * h[0] * np.sin(t * h[0] * x) * np.cos(t * h[1] * FE_YZ[0]) * np.cos(t * h[2] * FE_YZ[1])
    c_o = 8.0 * np.cos(np.pi * h[0]) * np.cos(np.pi * h[1]) * np.cos(np.pi * h[2])
    dw_fe, dw_o = np.exp(-FE_B * s2), np.exp(-bo * s2)
    F = B_FE * dw_fe * c_fe + B_O * dw_o * c_o
    dF = np.array([0.0, B_FE * dw_fe * dc_fe, -s2 * B_O * dw_o * c_o])
    sth = LAMBDA * np.sqrt(s2)
    sin2t = 2.0 * sth * np.sqrt(1.0 - sth * sth)
    p = 0.001 * E1 * LAMBDA ** 3 / sin2t
    F2 = F * F
    y = (1.0 + p * F2) ** -0.5
    dIdF2 = scale * (y - 0.5 * p * F2 * y ** 3)
    J = dIdF2 * 2.0 * F * dF
    J[0] = F2 * y
    return scale * F2 * y, F2, J


def main(path):
    obs = np.array([model(h, TRUTH)[0] for h in HKL])
    sig = 0.01 * obs
    rows = [model(h, START) for h in HKL]
    I = np.array([r[0] for r in rows])
    J = np.array([r[2] for r in rows])
    w = 1.0 / sig ** 2
    r = obs - I
    A = J.T @ (w[:, None] * J)
    b = J.T @ (w * r)
    shift = np.linalg.lstsq(J * np.sqrt(w)[:, None], r * np.sqrt(w), rcond=None)[0]
    out = ["# refl h k l obs sigma F2_start I_start; matrix (row-major); vector; shift (scale, Fe x, O B)",
           "start %.6f %.6f %.6f" % START]
    for h, o, s, (i, f2, _) in zip(HKL, obs, sig, rows):
        out.append("refl %d %d %d %.10e %.10e %.10e %.10e" % (h + (o, s, f2, i)))
    out.append("matrix " + " ".join("%.12e" % v for v in A.ravel()))
    out.append("vector " + " ".join("%.12e" % v for v in b))
    out.append("shift " + " ".join("%.12e" % v for v in shift))
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
