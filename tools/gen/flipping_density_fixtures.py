#!/usr/bin/python3
"""Reference flipping ratios of phases whose magnetisation is a density model.

An independent model of polarised-neutron flipping ratios, written from the
textbook formulas:
    F_N = sum_j b_j Occ_j T_j sum_s D_js exp(2 pi i h.(R_s x_j + t_s)),
    F_M = k sum_j Occ_j T_j sum_s f_js D_js exp(2 pi i h.(R_s x_j + t_s)),
    R = (|F_N|^2 + G |F_M|^2 + 2 P+ G X) / (|F_N|^2 + G |F_M|^2 - 2 P- G X),
    X = Re(F_N conj(F_M)),  T_j = exp(-Biso s2),
    D_js = exp(-h' B_j h'), h' = h R_s (the betas of the atom),
with k the scale and f_js the magnetic amplitude (10^-12 cm) of the image of
atom j under operator s:
- an MPOL atom: f = 0.2696 (C0 <j0> + C2 <j2>) from the Brown coefficients
  (A e^{-a s2} + B e^{-b s2} + C e^{-c s2} + D, times s2 for <j2>);
- a moment along the field: f = 0.2696 m <j0>;
- one electron in a p orbital along the unit vector n of the atom's local
  frame (amplitudes A(11+), A(11-), A(10+) of the real harmonics with the
  Condon-Shortley phase, Y11+ ~ -x, Y11- ~ -y, Y10 ~ z, so that
  n ~ (-A(11+), -A(11-), A(10+))): f = 0.2696 Occ (<j0> - 2 <j2> P2(n . v)), P2 the Legendre
  polynomial and v the unit scattering vector seen by the image in its local
  frame, v = L C_s^T q (q the Cartesian unit vector of h, C_s the Cartesian
  rotation of operator s, L the local frame), since the image's density is
  the atom's turned by C_s.  The radial integrals <j_L> of the normalised
  Slater function (2 zeta)^(N+3/2) / sqrt((2N+2)!) r^N e^{-zeta r} are
  scipy quadratures of R^2 j_L(Q r) r^2, Q = 4 pi sqrt(s2).
A centric phase (inversion at the origin) sums the listed operators with
Re(f D e^{i phi}) only: the half of the pair of an atom and its image
(F and R do not depend on that factor 2).

Writes two fixtures:
1. flipping_density.txt: a P4 phase (a = 5, c = 7) of an MPOL iron atom with
   anisotropic betas and a p-orbital oxygen atom whose local frame is turned
   about x; per reflection h k l, G, F_N, F_M and R;
2. flip_dipo.int: the flipping ratios of a P-1 phase (a = b = c = 6) of an
   iron atom at the origin with a moment of 2 along z and a p-orbital oxygen
   atom (orbital along z, Occ 1, zeta 3), the data a job refines back from.

Run by hand with the system Python; the outputs are committed:

    /usr/bin/python3 tools/gen/flipping_density_fixtures.py \
        engine/intensities/testdata/flipping_density.txt engine/job/testdata/flip_dipo.int
"""
import math
import sys

import numpy as np
from scipy import integrate, special

P = 0.2696


def brown(c, s2):
    return c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]


def slater_integrals(N, zeta, Q):
    norm = (2.0 * zeta) ** (2 * N + 3) / math.factorial(2 * N + 2)
    out = []
    for L in (0, 2):
        val, _ = integrate.quad(lambda r: norm * r ** (2 * N + 2) * math.exp(-2.0 * zeta * r)
                                * special.spherical_jn(L, Q * r), 0.0, 60.0 / zeta, limit=400,
                                epsabs=1e-13, epsrel=1e-12)
        out.append(val)
    return out


def cart_matrices(a, b, c):
    """Orthogonal cells only: fractional -> Cartesian and the reciprocal."""
    C = np.diag([a, b, c])
    return C, np.linalg.inv(C).T


def rot_about(axis, deg):
    u = np.asarray(axis, float) / np.linalg.norm(axis)
    t = math.radians(deg)
    K = np.array([[0, -u[2], u[1]], [u[2], 0, -u[0]], [-u[1], u[0], 0]])
    return np.eye(3) + math.sin(t) * K + (1 - math.cos(t)) * K @ K


def structure_factors(h, ops, cell, atoms, centric):
    Cr, Rec = cart_matrices(*cell)
    h = np.asarray(h, float)
    s2 = 0.25 * float(h @ np.linalg.inv(Cr.T @ Cr) @ h)
    Q = 4.0 * math.pi * math.sqrt(s2)
    FN = 0j
    FM = 0j
    for at in atoms:
        T = math.exp(-at["biso"] * s2)
        B = np.array(at.get("betas", [0] * 6), float)
        Bm = np.array([[B[0], B[3], B[4]], [B[3], B[1], B[5]], [B[4], B[5], B[2]]])
        for R, t in ops:
            hp = h @ R
            phi = 2.0 * math.pi * (hp @ at["x"] + h @ t)
            D = math.exp(-float(hp @ Bm @ hp))
            e = D * complex(math.cos(phi), math.sin(phi))
            kind = at["kind"]
            if kind == "mpol":
                j0 = brown(at["j0"], s2)
                j2 = s2 * brown(at["j2"], s2)
                f = P * (at["C"][0] * j0 + at["C"][1] * j2)
            elif kind == "moment":
                f = P * at["m"] * brown(at["j0"], s2)
            else:
                j0, j2 = slater_integrals(at["N"], at["zeta"], Q)
                q = Rec @ hp
                q = q / np.linalg.norm(q)
                v = at["frame"] @ q
                c = float(at["n"] @ v)
                f = P * at["occp"] * (j0 - 2.0 * j2 * 0.5 * (3.0 * c * c - 1.0))
            nuc = at["b"] * at["occ"] * T * e
            mag = at["occ"] * T * f * e
            if centric:
                nuc, mag = nuc.real, mag.real
            FN += nuc
            FM += mag
    return FN, FM, s2


def ratio(FN, FM, G, Pp, Pm):
    X = FN.real * FM.real + FN.imag * FM.imag
    base = abs(FN) ** 2 + G * abs(FM) ** 2
    return (base + 2 * Pp * G * X) / (base - 2 * Pm * G * X)


def p4_fixture(path):
    ops = []
    for R in ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], [[0, -1, 0], [1, 0, 0], [0, 0, 1]],
              [[-1, 0, 0], [0, -1, 0], [0, 0, 1]], [[0, 1, 0], [-1, 0, 0], [0, 0, 1]]):
        ops.append((np.array(R, float), np.zeros(3)))
    j0 = [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044]
    j2 = [1.6490, 16.5593, 1.9064, 6.1325, 0.5206, 2.1370, 0.0035]
    frame = rot_about([1, 0, 0], 40.0)
    atoms = [
        dict(kind="mpol", x=np.array([0.1, 0.2, 0.3]), biso=0.3, occ=1.0, b=0.945,
             betas=[0.004, 0.006, 0.002, 0.001, 0.0005, -0.0008], j0=j0, j2=j2, C=[1.8, 0.4]),
        dict(kind="orbital", x=np.array([0.3, 0.1, 0.25]), biso=0.5, occ=0.5, b=0.5803,
             occp=0.8, n=np.array([-0.6, 0.0, 0.8]), N=2, zeta=3.0, frame=frame),
    ]
    scale, Pp, Pm = 1.2, 0.95, 0.90
    hkls = [(1, 0, 1), (1, 2, 0), (2, 1, 1), (0, 1, 2), (3, 1, 2), (1, 3, 1), (2, 2, 1), (1, 1, 3),
            (2, -1, 1), (3, 0, 1), (1, 2, 2), (0, 0, 2)]
    with open(path, "w") as out:
        out.write("# Flipping ratios of a P4 phase (a 5, c 7): MPOL Fe (0.1 0.2 0.3), Biso 0.3,\n")
        out.write("# betas 0.004 0.006 0.002 0.001 0.0005 -0.0008, C0 1.8, C2 0.4, b 0.945;\n")
        out.write("# p-orbital O (0.3 0.1 0.25), Biso 0.5, Occ 0.5, b 0.5803, orbital Occ 0.8,\n")
        out.write("# A(11+) 0.6, A(10+) 0.8, Slater N 2, zeta 3, local frame turned by 40 deg about x.\n")
        out.write("# scale 1.2, P+ 0.95, P- 0.90.  Coefficients of <j0> then <j2>:\n")
        out.write("coef " + " ".join(f"{c:.4f}" for c in j0 + j2) + "\n")
        out.write("# h k l G Re_FN Im_FN Re_FM Im_FM R  (F_M after the scale)\n")
        for i, h in enumerate(hkls):
            G = 0.3 + 0.7 * ((i * 3) % 8) / 7.0
            FN, FM, _ = structure_factors(h, ops, (5.0, 5.0, 7.0), atoms, False)
            FM *= scale
            out.write(f"{h[0]} {h[1]} {h[2]} {G:.6f} {FN.real:.10f} {FN.imag:.10f} {FM.real:.10f} "
                      f"{FM.imag:.10f} {ratio(FN, FM, G, Pp, Pm):.10f}\n")


def job_data(path):
    ops = [(np.eye(3), np.zeros(3))]
    j0 = [0.3972, 13.244, 0.6295, 4.903, -0.0314, 0.35, 0.0044]  # the engine's table row of Fe3+
    atoms = [
        dict(kind="moment", x=np.zeros(3), biso=0.0, occ=1.0, b=0.945, m=2.0, j0=j0),
        dict(kind="orbital", x=np.array([0.3, 0.2, 0.1]), biso=0.0, occ=1.0, b=0.5803,
             occp=1.0, n=np.array([0.0, 0.0, 1.0]), N=2, zeta=3.0, frame=np.eye(3)),
    ]
    Pp, Pm = 0.95, 0.90
    lines = ["Flipping ratios of an iron moment and a p orbital",
             "(3i4,2f10.5,i4,5f8.4)", "   0.8400   2   0   0.95   0.90   0   0   0"]
    for h in range(0, 3):
        for k in range(0, 3):
            for l in range(1, 3):
                G = 0.8
                FN, FM, _ = structure_factors((h, k, l), ops, (6.0, 6.0, 6.0), atoms, True)
                R = ratio(FN, FM, G, Pp, Pm)
                lines.append(f"{h:4d}{k:4d}{l:4d}{R:10.5f}{0.002:10.5f}{1:4d}{G:8.4f}"
                             f"{0.0:8.4f}{0.0:8.4f}{0.0:8.4f}{0.0:8.4f}")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    p4_fixture(sys.argv[1])
    job_data(sys.argv[2])
