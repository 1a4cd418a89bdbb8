#!/usr/bin/python3
"""The numpy peer of the MnF2 pattern-pass benchmark (BM_MnF2_Calculated_Pattern
in bench/magnetic_pattern_bench.cpp), run by scripts/bench in the same run:
the workload of examples/mnf2/ (tools/gen/magnetic_example.py) with numpy,
vectorised over reflections and atoms:

  nuclear   |F|^2 = |sum_j b_j exp(-B_j s^2) exp(2 pi i h.r_j)|^2 over the six
            atoms of the cell (Mn on 2a, F on 4f), for the reflections of
            P 42/m n m without the absent ones;
  magnetic  |M_perp|^2 of M(h) = sum_j 0.2696 <j0>(s) exp(-B s^2) m_j
            exp(2 pi i h.r_j) over the two Mn (moments +-m along c), in
            Cartesian axes, M_perp = M - (M.e) e, for every reflection of the
            lattice's group P 4/m m m;

then each reflection's Thompson-Cox-Hastings pseudo-Voigt (U, V, W, X, Y,
Wdt 10) times multiplicity, |F|^2 and the Lorentz factor added over the
points of its window (10 to 140 degrees in steps of 0.05), and the
background polynomial by Horner's rule.  The reflections are the engine's:
every one the wavelength reaches (the tails of those beyond the last point
reach into the pattern), each profiled, also the magnetic ones that the
moments' symmetry leaves at zero.  The reflection lists and the cell's
atoms are built once (the engine builds them at set-up); one pass forms the
structure factors, positions, widths and profiles again.  Prints the median
processor time of a few passes, in seconds; with --serve
(bench/peer_process.h) each request times one pass.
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
    from cctbx import crystal, miller, uctbx  # noqa: E402
    import magnetic_example as mx  # noqa: E402
    from example_patterns import engine_fermi_length  # noqa: E402
except ImportError:
    sys.exit(1)


def setup():
    xs = mx.nuclear_structure()
    dmin = mx.LAMBDA / (2.0 * math.sin(math.radians(179.0) / 2.0))
    nuc = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    nuc = nuc.select(~nuc.sys_absent_flags().data())
    lat = crystal.symmetry(unit_cell=mx.CELL, space_group_symbol="P 4/m m m")
    mag = miller.build_set(crystal_symmetry=lat, anomalous_flag=False, d_min=dmin)
    p1 = xs.expand_to_p1()
    sites = np.array([sc.site for sc in p1.scatterers()])
    b = np.array([engine_fermi_length(sc.scattering_type) for sc in p1.scatterers()])
    biso = np.array([mx.B_MN if sc.scattering_type == "Mn" else mx.B_F for sc in p1.scatterers()])
    return (np.array(nuc.indices(), dtype=float), np.array(nuc.multiplicities().data(), dtype=float),
            np.array(mag.indices(), dtype=float), np.array(mag.multiplicities().data(), dtype=float),
            sites, b, biso)


def one_pass(data):
    h_n, m_n, h_m, m_m, sites, b, biso = data
    uc = uctbx.unit_cell(mx.CELL)
    O = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    F = np.array(uc.fractionalization_matrix()).reshape(3, 3)

    def s2_of(h):
        q = h @ F
        return np.sum(q * q, axis=1) / 4.0, q

    s2n, _ = s2_of(h_n)
    phase = np.exp(2j * math.pi * (h_n @ sites.T))
    fn = np.sum(b * np.exp(-np.outer(s2n, biso)) * phase, axis=1)
    f2n = np.abs(fn) ** 2

    s2m, q = s2_of(h_m)
    A, a, B, bb, C, c, D = mx.J0_MN2
    j0 = A * np.exp(-a * s2m) + B * np.exp(-bb * s2m) + C * np.exp(-c * s2m) + D
    mn = np.array([[0.0, 0.0, 0.0], [0.5, 0.5, 0.5]])
    signs = np.array([1.0, -1.0])
    c_unit = O[:, 2] / np.linalg.norm(O[:, 2])
    amp = 0.2696 * j0 * np.exp(-mx.B_MN * s2m) * mx.MOMENT * \
        np.sum(signs * np.exp(2j * math.pi * (h_m @ mn.T)), axis=1)
    M = amp[:, None] * c_unit[None, :]
    e = q / np.linalg.norm(q, axis=1)[:, None]
    Mp = M - np.sum(M * e, axis=1)[:, None] * e
    f2m = np.sum(np.abs(Mp) ** 2, axis=1)

    t0, step, t1 = mx.RANGE
    n = int((t1 - t0) / step + 1.5)
    xx = t0 + step * np.arange(n)
    u, v, w, xw, yw = mx.WIDTHS
    d = np.concatenate([1.0 / (2.0 * np.sqrt(s2n)), 1.0 / (2.0 * np.sqrt(s2m))])
    mult = np.concatenate([m_n, m_m])
    f2 = np.concatenate([f2n, f2m])
    st = mx.LAMBDA / (2.0 * d)
    keep = st < 1.0
    st, mult, f2 = st[keep], mult[keep], f2[keep]
    th = np.arcsin(st)
    t, cs = np.tan(th), np.cos(th)
    hg = np.sqrt(np.maximum(u * t * t + v * t + w, 1.0e-20))
    hl = np.maximum(xw * t + yw / cs, 1.0e-10)
    hw = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 +
          0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    qq = hl / hw
    eta = np.maximum(1.36603 * qq - 0.47719 * qq ** 2 + 0.11116 * qq ** 3, 1.0e-6)
    pos = 2.0 * np.degrees(th) + mx.ZERO
    intensity = mult * f2 / (2.0 * st * st * cs)
    lo = np.searchsorted(xx, pos - mx.WDT * hw)
    hi = np.searchsorted(xx, pos + mx.WDT * hw)
    y = np.zeros(n)
    for k in range(len(pos)):
        if hi[k] <= lo[k]:
            continue
        prof, xr = mx.pseudo_voigt(xx[lo[k]:hi[k]] - pos[k], hw[k], eta[k])
        prof[xr > mx.WDT ** 2] = 0.0
        y[lo[k]:hi[k]] += intensity[k] * prof
    uu = xx / mx.BKPOS - 1.0
    back = np.polynomial.polynomial.polyval(uu, mx.BACKGROUND)
    return y + back


def main():
    data = setup()
    one_pass(data)
    if peer_serve.serving():
        def repetition(_words):
            one_pass(data)

        peer_serve.serve(repetition)
        return
    times = []
    for _ in range(7):
        t = time.process_time()
        one_pass(data)
        times.append(time.process_time() - t)
    print(f"{statistics.median(times):.6e}")


if __name__ == "__main__":
    main()
