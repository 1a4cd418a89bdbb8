#!/usr/bin/python3
"""Checks the magnetisation-density map the engine writes (code_dens_n.bin)
with numpy, independently of the library's readers.

The console engine runs one cycle of a flipping-ratio job in a scratch
folder: a P-1 cell (a = b = c = 6) of an iron atom with a moment (not part
of the map) and an oxygen atom with one electron in a p_z orbital (Occ 1,
Slater N 2, zeta 3 per Angstrom) at (0.3, 0.2, 0.1), Fou 4, against the
ratios of engine/job/testdata/flip_dipo.int.  The map's last records are
read from the end of the file: the divisions (three int32), min and max,
the three ranges (0, 1), the three steps, mean and standard deviation
(float32), then the values, x slowest.  Then:
  - the steps are 1 / (N - 1) and the last plane of each axis repeats the
    first (periodic map);
  - min, max, mean and standard deviation are numpy's of the values;
  - the map is centrosymmetric: rho(x) = rho(-x) on the grid;
  - the sum over the periodic points times the voxel volume is the number of
    electrons in the cell, 2 Occ (the atom and its inverted image), within
    the error of sampling a density this sharp on the grid;
  - the largest value lies next to the atom or its image, along z from it
    (a p_z lobe).

Run from the repository root, with the engine built:
    /usr/bin/python3 tools/gen/check_density_map.py [path/to/qvrn]
Exits non-zero on the first disagreement; the findings go to
engine/structure_factors/testdata/density_map_check.txt.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PCR = """Flipping ratios with a p orbital
!
NPATT      1       1 <- Flags
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   1   0   0   0   0   0   0   0   0   0   0   0   0   1
!
flip.int
!
!Mat Pcr NLI Rpa Sym Sho
   0   2   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   0   0   0   0   0   0   0   4   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
  1  0.01  1.00  1.00  1.00  1.00
!
!
       0    !Number of refined parameters
!-------------------------------------------------------------------------------
Iron and a p orbital
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   2   0   0  10   0   0   0           0.0000   0   0
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   4   0    0      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!
P -1                 Magnetic symmetry below
! Time Reversal Operations on Crystal Space Group
  1  1
Fe1  MFE3    1  0   0.00000   0.00000   0.00000   0.00000   1.00000    1    0
                      0.00      0.00      0.00      0.00      0.00
    0.00000   0.00000   2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar
       0.00      0.00      0.00      0.00      0.00      0.00      0.00
O1   DIPO    1  0   0.30000   0.20000   0.10000   0.00000   1.00000    4    0
                      0.00      0.00      0.00      0.00      0.00
!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff
   1.00000   0.00000   0.00000   0.00000   1.00000   0.00000   3.00000 <- p-orbital
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
! Exponent(n) & Radial Model :
  0 -2
! Angle and axis of rotation matrix to local orthogonal frame
  0.0000    0.0000  0.0000  1.0000
!  Scale Factors
    1.000       0.000       0.000       0.000       0.000       0.000
     0.00        0.00        0.00        0.00        0.00        0.00
!  Extinction Parameters
  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   6.000000   6.000000   6.000000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
! x-Lambda/2  +          Not yet used parameters
     0.00000     0.00000     0.00000     0.00000     0.00000
        0.00        0.00        0.00        0.00        0.00
"""


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def main():
    qvrn = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test", "engine", "console", "qvrn")
    work = tempfile.mkdtemp(prefix="densmap")
    try:
        with open(os.path.join(work, "flip.pcr"), "w") as f:
            f.write(PCR)
        shutil.copy(os.path.join(ROOT, "engine", "job", "testdata", "flip_dipo.int"), os.path.join(work, "flip.int"))
        subprocess.run([qvrn, "flip"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=600)
        raw = open(os.path.join(work, "flip_dens_1.bin"), "rb").read()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # The divisions sit 64 + 4 N bytes before the end; N is their product,
    # so try the grid sizes the engine can choose (32 to 61 per axis).
    found = None
    for n in range(32, 62):
        size = 64 + 4 * n ** 3
        if size <= len(raw):
            dims = np.frombuffer(raw[-size:-size + 12], dtype="<i4")
            if tuple(dims) == (n, n, n):
                found = n
    if found is None:
        fail("no grid record found at the end of the file")
    n = found
    tail = raw[-(64 + 4 * n ** 3):]
    dims = np.frombuffer(tail[:12], dtype="<i4")
    head = np.frombuffer(tail[12:64], dtype="<f4")
    lo, hi = head[0], head[1]
    ranges = head[2:8]
    steps = head[8:11]
    mean, sd = head[11], head[12]
    rho = np.frombuffer(tail[64:], dtype="<f4").reshape(n, n, n)  # x slowest
    lines = [f"grid {dims.tolist()}; steps {steps.tolist()}; ranges {ranges.tolist()}"]
    if not np.allclose(ranges, [0, 1, 0, 1, 0, 1]):
        fail(f"ranges {ranges}")
    if not np.allclose(steps, 1.0 / (n - 1)):
        fail(f"steps {steps}")
    for axis in range(3):
        if not np.array_equal(np.take(rho, 0, axis=axis), np.take(rho, n - 1, axis=axis)):
            fail(f"the last plane of axis {axis} does not repeat the first")
    stats = (float(rho.min()), float(rho.max()), float(rho.mean(dtype=np.float64)), float(rho.std(dtype=np.float64)))
    lines.append(f"min {lo:.6g} max {hi:.6g} mean {mean:.6g} sd {sd:.6g}; numpy {stats[0]:.6g} {stats[1]:.6g} "
                 f"{stats[2]:.6g} {stats[3]:.6g}")
    if not np.allclose([lo, hi, mean, sd], stats, rtol=1e-4, atol=1e-9):
        fail("statistics differ from numpy's")
    periodic = rho[:-1, :-1, :-1]
    # rho(-x): index i -> (N - 1 - i) mod (N - 1) on the periodic grid.
    m = n - 1
    idx = (-np.arange(m)) % m
    inverted = periodic[np.ix_(idx, idx, idx)]
    asym = float(np.abs(inverted - periodic).max() / max(abs(stats[1]), 1e-30))
    lines.append(f"centrosymmetry: max |rho(-x) - rho(x)| / max = {asym:.2e}")
    if asym > 1e-5:
        fail("the map is not centrosymmetric")
    voxel = 6.0 ** 3 / m ** 3
    electrons = float(periodic.sum(dtype=np.float64) * voxel)
    lines.append(f"electrons in the cell: {electrons:.4f} (2 Occ = 2)")
    if abs(electrons - 2.0) > 0.05:
        fail("the map does not hold 2 Occ")
    peak = np.unravel_index(np.argmax(periodic), periodic.shape)
    frac = np.array(peak, float) / m
    d = []
    for site in (np.array([0.3, 0.2, 0.1]), np.array([0.7, 0.8, 0.9])):
        v = (frac - site + 0.5) % 1.0 - 0.5
        d.append(v * 6.0)
    best = min(d, key=lambda v: np.linalg.norm(v))
    lines.append(f"peak at {frac.round(4).tolist()}: {np.round(best, 3).tolist()} A from the nearer O")
    if not (abs(best[2]) > 2 * max(abs(best[0]), abs(best[1])) and np.linalg.norm(best) < 1.5):
        fail("the peak is not on a p_z lobe")
    out = os.path.join(ROOT, "engine", "structure_factors", "testdata", "density_map_check.txt")
    with open(out, "w") as f:
        f.write("# tools/gen/check_density_map.py: the .bin map of a p_z orbital read with numpy\n")
        f.write("\n".join(lines) + "\nall checks passed\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
