#!/usr/bin/env python3
"""Generates, once, the reference profiles of single time-of-flight and
energy-dispersive reflections for the engine's profile tests.

Usage: /usr/bin/python3 tools/gen/dispersive_profile_fixtures.py
Needs numpy and scipy (Debian's python3-numpy, python3-scipy).  The output is
committed; the build and the tests need no Python.

Writes engine/profile/testdata/dispersive_profiles.tsv: case, x, value.

Each case is one reflection of d-spacing d in a pattern whose constants and
profile parameters are listed in CASES (the test sets the same ones).  The
script forms the position, the Gaussian variance, the Lorentzian width, the
rise and decay constants and the Thompson-Cox-Hastings width and mixing from
those parameters, and the profile value at x by numerical quadrature of the
pulse against the unit-area pseudo-Voigt (Gaussian and Lorentzian of the
same FWHM H): independently of the engine's and the library's formulas.
"""
import math
import pathlib

import numpy as np
from scipy.integrate import quad

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "engine" / "profile" / "testdata" / "dispersive_profiles.tsv"

# case: (uni, code, d, parameters); TOF: Zero, Dtt1, Dtt2, Sig-2, Sig-1,
# Sig-0, Gam-2, Gam-1, Gam-0, Alpha0, Beta0, Alpha1, Beta1 (Kappa for code
# 13), 2 sin(theta).  Energy: Zero, StE1, StE2, U, V, W, X, Y.
TOF = dict(zero=3.0, dtt1=1500.0, dtt2=-2.0, s2=0.5, s1=8.0, s0=5.0, g2=0.4, g1=1.5, g0=0.8, bank=1.8)
CASES = [
    (1, 9, 1.35, dict(TOF, a0=0.05, b0=0.03, a1=0.10, b1=0.02)),
    (1, 9, 1.35, dict(TOF, g2=0.0, g1=0.0, g0=0.0, a0=0.05, b0=0.03, a1=0.10, b1=0.02)),
    (1, 13, 1.35, dict(TOF, a0=6.0, b0=40.0, a1=1.5, b1=9.0)),
    (1, 7, 1.35, dict(TOF)),
    (2, 7, 1.8, dict(zero=0.01, ste1=40.0, ste2=0.05, u=5e-5, v=1e-3, w=0.004, x=0.002, y=0.01)),
]
OFFSETS_TOF = [-60.0, -25.0, -10.0, -4.0, 0.0, 3.0, 8.0, 15.0, 30.0, 60.0, 120.0]
OFFSETS_EDS = [-0.8, -0.3, -0.12, -0.04, 0.0, 0.05, 0.15, 0.4]


def tch(hg, hl):
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q**3


def pseudo_voigt(u, h, eta):
    s = h / (2.0 * math.sqrt(2.0 * math.log(2.0)))
    g = math.exp(-u * u / (2.0 * s * s)) / (s * math.sqrt(2.0 * math.pi))
    l = (h / (2.0 * math.pi)) / (u * u + h * h / 4.0)
    return (1.0 - eta) * g + eta * l


def convolve(pulse, lo, hi, delta, h, eta):
    # Pulse support [lo, hi] (either end may be 0); the integrand is split at
    # the pulse's edge and at the point where the pseudo-Voigt peaks.
    pts = sorted(x for x in {0.0, delta} if lo < x < hi)
    v, _ = quad(lambda t: pulse(t) * pseudo_voigt(delta - t, h, eta), lo, hi, points=pts or None,
                limit=400, epsabs=1e-14, epsrel=1e-11)
    return v


def tof_case(code, d, p):
    sig2 = p["s0"] + p["s1"] * d**2 + p["s2"] * d**4
    gam = p["g0"] + p["g1"] * d + p["g2"] * d**2
    T = p["zero"] + p["dtt1"] * d + p["dtt2"] * d**2
    hg = math.sqrt(8.0 * math.log(2.0) * sig2)
    h, eta = tch(hg, gam) if gam > 0.001 else (hg, 0.0)
    if code == 7:
        return T, lambda x: pseudo_voigt(x - T, h, eta)
    if code == 9:
        a = p["a0"] + p["a1"] / d
        b = p["b0"] + p["b1"] / d**4
        n = a * b / (a + b)  # unit area
        def pulse(t):
            return n * math.exp(a * t) if t < 0.0 else n * math.exp(-b * t)
        lo, hi = -60.0 / a, 60.0 / b
    else:
        a = 1.0 / (p["a0"] + p["a1"] * p["bank"] * d)
        b = 1.0 / p["b0"]
        lam = d * p["bank"]
        R = math.exp(-81.799 / (p["b1"] * lam * lam))
        def pulse(t):
            if t < 0.0:
                return 0.0
            c = a - b
            slow = 2.0 * R * a * a * b / c**3 * (math.exp(-b * t) - math.exp(-a * t) * (1.0 + c * t + 0.5 * c * c * t * t))
            return 0.5 * a * ((1.0 - R) * (a * t) ** 2 * math.exp(-a * t) + slow)
        lo, hi = 0.0, 60.0 / b
    return T, lambda x: convolve(pulse, lo, hi, x - T, h, eta)


def eds_case(d, p):
    E0 = p["ste1"] / d
    T = p["zero"] + E0 + p["ste2"] / d**2
    hg = math.sqrt(p["w"] + p["v"] * E0 + p["u"] * E0**2)
    h, eta = tch(hg, p["x"] * E0 + p["y"])
    return T, lambda x: pseudo_voigt(x - T, h, eta)


def main():
    rows = []
    for i, (uni, code, d, p) in enumerate(CASES, start=1):
        T, f = tof_case(code, d, p) if uni == 1 else eds_case(d, p)
        for off in OFFSETS_TOF if uni == 1 else OFFSETS_EDS:
            x = T + off
            rows.append((i, x, f(x)))
    OUT.parent.mkdir(parents=True, exist_ok=True)
    with OUT.open("w") as out:
        out.write("# Single reflections of time-of-flight and energy patterns: case, x, profile value\n")
        out.write("# (tools/gen/dispersive_profile_fixtures.py; numerical convolution by scipy quad)\n")
        for i, x, v in rows:
            out.write(f"{i} {x:.6f} {v:.10e}\n")


if __name__ == "__main__":
    main()
