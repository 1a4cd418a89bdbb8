#!/usr/bin/python3
"""A three-phase constant-wavelength pattern summed with numpy from the
formulas of the peak shapes, widths, asymmetry factor and displacement
(profile codes 5, 7 and 11), written as engine/profile/testdata/
three_phase_cw.tsv: one line per point, 2theta and the calculated Bragg
intensity.  The test builds the same model (engine/profile/
pattern_values_test.cpp) and compares the engine's YC with these values.
Run once: /usr/bin/python3 tools/gen/profile_pattern_fixture.py
"""
import math
import os

import numpy as np

LAMBDA = 1.5406
X0, STEP, NPTS = 20.0, 0.02, 1501
ZERO, SYCOS, SYSIN = 0.01, 0.005, -0.004
WDT = 30.0
ASYLIM = 40.0

# Per phase: profile code, scale, metric (A..F), U, V, W, GauSiz, shape
# parameters, Asy1..Asy4, reflections with F^2.
PHASES = [
    dict(code=5, scale=0.8, metric=(1 / 4.05**2, 1 / 4.05**2, 1 / 4.05**2, 0, 0, 0),
         U=0.02, V=-0.01, W=0.01, IG=0.0, eta0=0.3, X=0.005, asy=(0.05, 0.01, 0.0, 0.0),
         refl=[((1, 0, 0), 300.0), ((1, 1, 0), 500.0), ((1, 1, 1), 200.0), ((2, 0, 0), 400.0)]),
    dict(code=7, scale=1.2, metric=(1 / 3.6**2, 1 / 3.6**2, 1 / 5.1**2, 0, 0, 0),
         U=0.01, V=-0.005, W=0.008, IG=0.001, X=0.02, Y=0.03, asy=(0.03, 0.0, 0.02, 0.01),
         refl=[((0, 0, 1), 150.0), ((1, 0, 0), 250.0), ((1, 0, 1), 600.0), ((1, 1, 0), 350.0),
               ((0, 0, 2), 120.0), ((1, 1, 1), 280.0), ((1, 0, 2), 90.0)]),
    dict(code=11, scale=0.5, metric=(1 / 5.2**2, 1 / 5.5**2, 1 / 6.0**2, 0, 0, 0),
         U=0.015, V=-0.004, W=0.012, IG=0.0, eta0=0.4, X=0.002,
         Ur=0.03, Vr=-0.01, Wr=0.02, etar0=0.6, Xr=0.001, asy=(0.0, 0.0, 0.0, 0.0),
         refl=[((1, 1, 0), 400.0), ((0, 1, 1), 300.0), ((1, 1, 1), 500.0), ((2, 0, 0), 200.0),
               ((0, 2, 1), 250.0)]),
]

G0, L0, C4 = 0.93943727, 0.63661975, 2.7725887


def tch(hg, hl):
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3 +
         0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)
    return h, eta


def main():
    x = X0 + STEP * np.arange(NPTS)
    y = np.zeros(NPTS)
    for ph in PHASES:
        A, B, C, D, E, F = ph["metric"]
        for (h, k, l), f2 in ph["refl"]:
            Q = A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k
            s = math.sqrt(Q) * LAMBDA / 2
            th = math.asin(s)
            t = 2 * math.degrees(th)
            tn = math.tan(th)
            hg2 = ph["W"] + ph["IG"] / math.cos(th) ** 2 + (ph["V"] + ph["U"] * tn) * tn
            hg = math.sqrt(hg2)
            c = ph["code"]
            if c == 7:
                hl = ph["X"] * tn + ph["Y"] / math.cos(th)
                H, eta = tch(hg, hl)
            else:
                H = hg
                eta = ph["eta0"] + ph["X"] * t
            P = t + ZERO + SYSIN * math.sin(math.radians(t)) + SYCOS * math.cos(math.radians(t / 2))
            delta = x - P
            if c == 11:
                hr2 = ph["IG"] / math.cos(th) ** 2 + (ph["Ur"] * tn + ph["Vr"]) * tn + ph["Wr"]
                Hr = math.sqrt(hr2)
                etar = ph["etar0"] + ph["Xr"] * t
                n4 = 0.25 * ((1.0126586 * eta + 2.128934) * H + (1.0126586 * etar + 2.128934) * Hr)
                left = delta <= 0
                Hs = np.where(left, H, Hr)
                es = np.where(left, eta, etar)
                xr = (delta / Hs) ** 2
                omega = (es / (1 + 4 * xr) + (1 - es) * np.exp(-C4 * xr)) / n4
            else:
                Hs = H
                xr = (delta / H) ** 2
                omega = ((1 - eta) * G0 * np.exp(-C4 * xr) + eta * L0 / (1 + 4 * xr)) / H
            if t <= ASYLIM:
                z = delta / H
                fa = 2 * z * np.exp(-z * z)
                fb = (4 * z * z - 3) * fa
                a1, a2, a3, a4 = ph["asy"]
                d = (a1 * fa + a2 * fb) / tn + (a3 * fa + a4 * fb) / math.tan(2 * th)
                Af = np.where(1 - d <= 0, 1e-4, 1 - d)
            else:
                Af = 1.0
            inside = xr <= WDT * WDT
            y += np.where(inside, ph["scale"] * f2 * omega * Af, 0.0)
    out = os.path.join(os.path.dirname(__file__), "..", "..", "engine", "profile", "testdata",
                       "three_phase_cw.tsv")
    with open(out, "w") as f:
        f.write("# 2theta and the Bragg intensity of the three-phase pattern of\n")
        f.write("# tools/gen/profile_pattern_fixture.py (numpy, double precision)\n")
        for xi, yi in zip(x, y):
            f.write(f"{xi:.4f} {yi:.9e}\n")


if __name__ == "__main__":
    main()
