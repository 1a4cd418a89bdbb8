#!/usr/bin/python3
"""The ObjCryst++ peer (python3-pyobjcryst) of the calculated-pattern
benchmark (BM_PbSO4_Calculated_Pattern in bench/console_bench.cpp), run by
scripts/bench in the same run: the PbSO4 example (examples/pbso4/: P n m a,
the five atoms and their Biso, the cell) on the example's abscissae (10 to
120 degrees in steps of 0.02, 5 501 points) with Cu K-alpha1/K-alpha2
(ratio 0.5) and the example's Caglioti widths U, V, W; pseudo-Voigt of
constant eta 0.5 (ObjCryst++ has no Thompson-Cox-Hastings mixing).

With the argument p212121 the crystal is instead the one of
BM_P212121_100_Atoms_Calculated_Pattern: 100 atoms in P 21 21 21
(a = 12, b = 14, c = 16 A), atom i (0 to 99) S when i is a multiple of 5,
else O, at frac(0.1 + i c1), frac(0.2 + i c2), frac(0.3 + i c3) with the c
of the three-dimensional golden sequence, rounded to five decimals as the
bench writes them, Biso 1 + 0.5 (i mod 3); one scattering power for each
element and Biso.

One calculated pattern is timed after a change of the cell edge a, so that
the structure factors, the positions and the profiles are all formed again,
as in one calculation of the engine.  Prints the median processor time of
a few patterns, in seconds; with --serve (bench/peer_process.h) each request
times one pattern.
"""
import math
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_serve  # noqa: E402

try:
    from pyobjcryst.atom import Atom
    from pyobjcryst.crystal import Crystal
    from pyobjcryst.powderpattern import PowderPattern
    from pyobjcryst.scatteringpower import ScatteringPowerAtom
except ImportError:
    sys.exit(1)

CELL = (8.486784, 5.401318, 6.964567)
ATOMS = [("Pb", "Pb", 0.19190, 0.25000, 0.16320, 1.83),
         ("S", "S", 0.06940, 0.25000, 0.67970, 1.09),
         ("O1", "O", 0.91200, 0.25000, 0.59150, 2.42),
         ("O2", "O", 0.19750, 0.25000, 0.53930, 1.96),
         ("O3", "O", 0.08520, 0.02430, 0.80480, 1.71)]
U, V, W = 0.014300, -0.012000, 0.012000  # degrees squared


P212121_CELL = (12.0, 14.0, 16.0)


def p212121_atoms():
    c = (0.7548776662466927, 0.5698402909980532, 0.4301597090019468)
    atoms = []
    for i in range(100):
        x = []
        for k in range(3):
            v = 0.1 * (k + 1) + i * c[k]
            x.append(float(f"{v - math.floor(v):.5f}"))
        atoms.append((f"A{i + 1}", "S" if i % 5 == 0 else "O", *x, 1.0 + 0.5 * (i % 3)))
    return atoms


def pattern(p212121=False):
    cell = P212121_CELL if p212121 else CELL
    crystal = Crystal(*cell, "P212121" if p212121 else "Pnma")
    powers = {}
    for name, element, x, y, z, biso in (p212121_atoms() if p212121 else ATOMS):
        key = (element, biso) if p212121 else name
        if key not in powers:
            sp = ScatteringPowerAtom(f"{element}_{biso}" if p212121 else name + "_sp", element)
            sp.SetBiso(biso)
            crystal.AddScatteringPower(sp)
            powers[key] = sp
        crystal.AddScatterer(Atom(x, y, z, name, powers[key], 1.0))
    pp = PowderPattern()
    pp.SetWavelength("Cu")  # K-alpha1 and K-alpha2, ratio 0.5
    tth = np.radians(np.arange(5501) * 0.02 + 10.0)
    pp.SetPowderPatternX(tth)
    pp.SetPowderPatternObs(np.ones_like(tth))
    pp.SetMaxSinThetaOvLambda(math.sin(math.radians(60.5)) / 1.5406)
    profile = pp.AddPowderPatternDiffraction(crystal).GetProfile()
    k = (math.pi / 180) ** 2
    for name, value in (("U", U * k), ("V", V * k), ("W", W * k), ("Eta0", 0.5)):
        profile.GetPar(name).SetValue(value)
    return crystal, pp


def main():
    p212121 = peer_serve.arguments() == ["p212121"]
    crystal, pp = pattern(p212121)
    pp.GetPowderPatternCalc()
    a = crystal.GetPar("a")
    a0 = (P212121_CELL if p212121 else CELL)[0]
    if peer_serve.serving():
        flip = [0]

        def repetition(_words):
            flip[0] ^= 1
            a.SetValue(a0 + (1.0e-4 if flip[0] else 0.0))
            t = time.process_time()
            pp.GetPowderPatternCalc()
            return time.process_time() - t

        peer_serve.serve(repetition)
        return
    times = []
    for i in range(15):
        a.SetValue(a0 + (1.0e-4 if i % 2 == 0 else 0.0))
        t = time.process_time()
        pp.GetPowderPatternCalc()
        times.append(time.process_time() - t)
    print(f"{statistics.median(times):.6e}")


if __name__ == "__main__":
    main()
