#!/usr/bin/python3
"""Reference amplitudes of the engine's object atoms, from scipy.

Each finite body (in its own frame, axis along z) is integrated
numerically: the real part of the integral of exp(i u.r) over the body
(the bodies are centrosymmetric, so the imaginary part vanishes).

  ELLI  up to three ellipsoids of revolution, semi-axes R, R, nu R, weights
        w1..w3: scipy.integrate.nquad over the ellipsoid in scaled spherical
        coordinates;
  CYLI  a cylinder of radius R1 and half-length L, or a tube (w2 = -w1):
        the z integral by quad times the disc integral by dblquad, halved
        (the engine's cylinder amplitude is half the volume integral: its
        weights keep the meaning they have in control files);
  PARA  two boxes of half-edges a, b, c: products of three quad integrals;
  SPHE  a solid sphere, option 1 uniform and option 2 the density (1 - r/R)^2, normalised to 1 at q = 0, by quad over r;
  SPHS  a thin shell, spherical_jn(0, qR).

The directions of every body: along its axis, across it, oblique, q = 0
and, for the box, along one edge (the h00 reflections of an axis-aligned
box).  Each line: the type, FF1..FF13, u1 u2 u3 and the amplitude.  Closed
forms from scipy.special (j1, spherical_jn) are checked against the
integrals before a line is written.

Run by hand with the system Python (python3-scipy); the output is committed:

    /usr/bin/python3 tools/gen/object_form_factor_fixtures.py \
        engine/structure_factors/testdata/object_amplitudes.txt
"""
import math
import sys

import numpy as np
from scipy import integrate, special

OPT = {"epsabs": 1e-11, "epsrel": 1e-11, "limit": 200}


def ellipsoid(R, nu, u):
    """Integral of cos(u.r) over the ellipsoid of semi-axes R, R, nu R."""
    def f(rho, th, ph):
        r = (R * rho * math.sin(th) * math.cos(ph), R * rho * math.sin(th) * math.sin(ph),
             nu * R * rho * math.cos(th))
        return math.cos(u[0] * r[0] + u[1] * r[1] + u[2] * r[2]) * nu * R**3 * rho**2 * math.sin(th)
    v, _ = integrate.nquad(f, [[0, 1], [0, math.pi], [0, 2 * math.pi]],
                           opts={"epsabs": 1e-10, "epsrel": 1e-10})
    return v


def cylinder(R, L, u):
    qz = u[2]
    qp = math.hypot(u[0], u[1])
    z, _ = integrate.quad(lambda t: math.cos(qz * t), -L, L, **OPT)
    disc, _ = integrate.dblquad(lambda ps, r: math.cos(qp * r * math.cos(ps)) * r, 0, R, 0, 2 * math.pi,
                                epsabs=1e-12, epsrel=1e-12)
    closed = 2 * math.pi * R * R * (0.5 if qp * R == 0 else special.j1(qp * R) / (qp * R))
    assert abs(disc - closed) < 1e-9 * max(1.0, abs(closed)), (disc, closed)
    return z * disc


def box(a, b, c, u):
    v = 1.0
    for q, e in zip(u, (a, b, c)):
        s, _ = integrate.quad(lambda t: math.cos(q * t), -e, e, **OPT)
        v *= s
    return v


def sphere(R, option, q):
    dens = (lambda r: 1.0) if option == 1 else (lambda r: (1.0 - r / R) ** 2)
    num, _ = integrate.quad(lambda r: dens(r) * special.spherical_jn(0, q * r) * r * r, 0, R, **OPT)
    den, _ = integrate.quad(lambda r: dens(r) * r * r, 0, R, **OPT)
    return num / den


def ff(*values):
    out = [0.0] * 13
    for k, v in values:
        out[k - 1] = v
    return out


def main(path):
    lines = ["# type FF1..FF13 u1 u2 u3 amplitude (tools/gen/object_form_factor_fixtures.py)"]

    def put(typ, p, u, value):
        lines.append(" ".join([typ] + ["%.10g" % v for v in p] + ["%.10g" % v for v in u] + ["%.12e" % value]))

    dirs = {
        "along": (0.0, 0.0, 1.0),
        "across": (1.0, 0.0, 0.0),
        "oblique": (0.3, -0.5, 0.81),
        "zero": (0.0, 0.0, 0.0),
    }
    # Ellipsoids: one prolate body, then three concentric ones of mixed weights.
    for p in (ff((1, 4.0), (4, 1.7), (11, 1.0)),
              ff((1, 3.0), (2, 5.0), (3, 2.0), (4, 0.6), (11, 0.5), (12, -0.2), (13, 1.3))):
        for name, d in dirs.items():
            for q in ((0.8,) if name != "zero" else (1.0,)):
                u = tuple(q * x for x in d)
                v = 0.0
                for i in range(3):
                    if p[10 + i] != 0.0:
                        v += p[10 + i] * ellipsoid(p[i], p[3], u)
                put("ELLI", p, u, v)
    # A cylinder and a tube.
    for p in (ff((1, 3.0), (3, 5.0), (11, 1.0)),
              ff((1, 4.0), (2, 2.5), (3, 6.0), (11, 1.0), (12, -1.0))):
        for name, d in dirs.items():
            for q in ((0.7, 1.9) if name != "zero" else (1.0,)):
                u = tuple(q * x for x in d)
                v = 0.0
                for i in range(2):
                    if p[10 + i] != 0.0:
                        v += p[10 + i] * cylinder(p[i], p[2], u)
                put("CYLI", p, u, 0.5 * v)
    # Two boxes.
    p = ff((1, 2.0), (2, 3.0), (3, 1.5), (4, 1.0), (5, 1.2), (6, 4.0), (11, 1.0), (12, 0.4))
    box_dirs = dict(dirs)
    box_dirs["h00"] = (1.0, 0.0, 0.0)
    box_dirs["0k0"] = (0.0, 1.0, 0.0)
    box_dirs["hk0"] = (0.6, 0.8, 0.0)
    for name, d in box_dirs.items():
        for q in ((0.9,) if name != "zero" else (1.0,)):
            u = tuple(q * x for x in d)
            v = p[10] * box(p[0], p[1], p[2], u) + p[11] * box(p[3], p[4], p[5], u)
            put("PARA", p, u, v)
    # Spheres and a shell: the amplitude over |u| (direction-free); the
    # weight N = 2.
    for option in (1, 2):
        p = ff((1, 5.0), (2, 2.0), (3, float(option)))
        for q in (0.0, 0.01, 0.4, 1.3):
            v = 2.0 * sphere(5.0, option, q)
            if option == 1 and q > 0:
                x = q * 5.0
                closed = 2.0 * 3 * special.spherical_jn(1, x) / x
                assert abs(v - closed) < 1e-9, (v, closed)
            put("SPHE", p, (0.0, 0.0, q), v)
    p = ff((1, 3.5), (2, 2.0))
    for q in (0.0, 0.3, 1.1):
        put("SPHS", p, (0.0, 0.0, q), 2.0 * special.spherical_jn(0, q * 3.5))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
