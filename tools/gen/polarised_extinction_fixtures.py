#!/usr/bin/python3
"""Reference flipping ratios with polarised extinction, and their slopes.

An independent model of a polarised-neutron reflection: the nuclear and
magnetic structure factors F_N and F_M, the magnetic interaction factor G
and the beam polarisations P+ and P-.  Each of the three parts of the
scattered intensity is corrected by its own extinction factor
y = (1 + x)^(-1/2), x proportional to the part's intensity:
    I+ = |F_N|^2 + G (|F_M|^2 + 2 X),  I- = |F_N|^2 + G (|F_M|^2 - 2 X),
    I0 = G (1 - G) |F_M|^2,  X = Re(F_N conj(F_M)),
    x = g V I (isotropic, g = Ext1), or x = q V I d^2 (anisotropic,
    q = Ext1 h^2 + Ext2 k^2 + Ext3 l^2 + Ext4 hk + Ext5 hl + Ext6 kl),
    V = lambda^3 0.001 / sin(2 theta), d^2 = 1 / (4 s2).
The ratio R = J+ / J- of the corrected intensities
    J+- = y+ (1 +- P+-)/2 |F_N + G F_M|^2 + y- (1 -+ P+-)/2 |F_N - G F_M|^2
          + y0 G (1 - G) |F_M|^2.
The slopes of R by Re F_M, Im F_M (the factors following F_M) and by the
extinction parameters are central differences in numpy (long double), so
they check the analytic chain rule of the engine independently.

Run by hand with the system Python; the output is committed:

    /usr/bin/python3 tools/gen/polarised_extinction_fixtures.py \
        engine/intensities/testdata/polarised_extinction.txt
"""
import sys

import numpy as np


def factors(model, ext, lam, s2, hkl, G, FN, FM):
    st = np.longdouble(s2) * lam * lam
    sin2t = 2.0 * np.sqrt(st * (1.0 - st))
    V = lam ** 3 * 0.001 / sin2t
    X = (FN * np.conj(FM)).real
    I = [abs(FN) ** 2 + G * (abs(FM) ** 2 + 2 * X), abs(FN) ** 2 + G * (abs(FM) ** 2 - 2 * X),
         G * (1 - G) * abs(FM) ** 2]
    if model == 1:
        x = [ext[0] * V * i for i in I]
    else:
        h, k, l = hkl
        q = ext[0] * h * h + ext[1] * k * k + ext[2] * l * l + ext[3] * h * k + ext[4] * h * l + ext[5] * k * l
        x = [q * V * i * 0.25 / s2 for i in I]
    return [1.0 / np.sqrt(1.0 + xi) for xi in x]


def ratio(model, ext, lam, s2, hkl, G, Pp, Pm, FN, FM):
    yp, ym, y0 = factors(model, ext, lam, s2, hkl, G, FN, FM)
    A, B, S = abs(FN + G * FM) ** 2, abs(FN - G * FM) ** 2, G * (1 - G) * abs(FM) ** 2
    Jp = yp * (1 + Pp) / 2 * A + ym * (1 - Pp) / 2 * B + y0 * S
    Jm = yp * (1 - Pm) / 2 * A + ym * (1 + Pm) / 2 * B + y0 * S
    return Jp / Jm


def main(path):
    rows = []
    cases = [
        # model, ext (6), lambda, hkl, cell edges (orthorhombic), G, P+, P-, FN, FM
        (1, (0.35, 0, 0, 0, 0, 0), 0.84, (1, 0, 2), (4.0, 5.0, 6.0), 0.8, 0.95, 0.90, 2.1 + 0.4j, 0.7 - 0.2j),
        (1, (1.7, 0, 0, 0, 0, 0), 1.20, (2, 1, 0), (4.0, 5.0, 6.0), 0.35, 0.97, 0.93, -1.3 + 0.9j, 1.1 + 0.5j),
        (1, (0.05, 0, 0, 0, 0, 0), 0.84, (0, 1, 1), (4.0, 5.0, 6.0), 1.0, 0.95, 0.95, 3.0, 0.4),
        (4, (0.3, 0.5, 0.2, 0.1, -0.05, 0.08), 0.84, (1, 2, -1), (4.0, 5.0, 6.0), 0.6, 0.95, 0.90, 1.8 - 0.3j, 0.9 + 0.1j),
        (4, (1.1, 0.2, 0.7, -0.2, 0.15, 0.0), 1.20, (2, 0, 1), (4.0, 5.0, 6.0), 0.45, 0.92, 0.88, -0.6 + 1.5j, -0.8 + 0.3j),
    ]
    for model, ext, lam, hkl, edges, G, Pp, Pm, FN, FM in cases:
        s2 = 0.25 * sum((h / a) ** 2 for h, a in zip(hkl, edges))
        ext = [np.longdouble(e) for e in ext]
        FN, FM = complex(FN), complex(FM)
        y = factors(model, ext, lam, s2, hkl, G, FN, FM)
        R = ratio(model, ext, lam, s2, hkl, G, Pp, Pm, FN, FM)
        d = 1e-6
        dRe = (ratio(model, ext, lam, s2, hkl, G, Pp, Pm, FN, FM + d) -
               ratio(model, ext, lam, s2, hkl, G, Pp, Pm, FN, FM - d)) / (2 * d)
        dIm = (ratio(model, ext, lam, s2, hkl, G, Pp, Pm, FN, FM + 1j * d) -
               ratio(model, ext, lam, s2, hkl, G, Pp, Pm, FN, FM - 1j * d)) / (2 * d)
        dext = []
        for j in range(6):
            up = list(ext)
            dn = list(ext)
            up[j] += d
            dn[j] -= d
            dext.append((ratio(model, up, lam, s2, hkl, G, Pp, Pm, FN, FM) -
                         ratio(model, dn, lam, s2, hkl, G, Pp, Pm, FN, FM)) / (2 * d))
        vals = [model] + [float(e) for e in ext] + [lam] + list(hkl) + [s2, G, Pp, Pm, FN.real, FN.imag, FM.real,
                                                                      FM.imag]
        out = [float(v) for v in y] + [float(R), float(dRe), float(dIm)] + [float(v) for v in dext]
        rows.append("case " + " ".join("%.10g" % v for v in vals) + "\nwant " + " ".join("%.12e" % v for v in out))
    with open(path, "w") as f:
        f.write("# Flipping ratios with polarised extinction (tools/gen/polarised_extinction_fixtures.py)\n"
                "# case model ext1..ext6 lambda h k l s2 G P+ P- ReFN ImFN ReFM ImFM\n"
                "# want y+ y- y0 R dR/dReFM dR/dImFM dR/dExt1..dR/dExt6\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
