#!/usr/bin/python3
"""Two time-of-flight banks of one sample in one GSAS file, with one resolution file.

The simulated PbSO4 pattern of the bundled example tof (examples/tof/tof.dat)
gives both banks: bank 1 its points from 5500 to 9000 microseconds, every
second one (step 10); bank 2 the same counts times 1.5 at times of flight
20 microseconds later, as a bank whose instrumental zero is 20.  The GSAS
file holds them as two FXYE banks (x, intensity, sigma a record), the second
one after two header lines of its own, as a file joined from two runs has
them, its BANK line writing the binning CONS.  The resolution file gives
each bank its constants, the zero of bank 2 being 20; the control file refines both banks together (one phase, its
cell and atoms shared, each bank its own scale, background and widths), the
zeros fixed at the resolution file's values, so that a bank read with the
other's constants misfits by 20 microseconds.

Writes engine/console/testdata/two_banks.gsa, two_banks.irf and two_banks.pcr:

    /usr/bin/python3 tools/gen/two_bank_tof_fixture.py
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "engine", "console", "testdata")


def points():
    rows = []
    with open(os.path.join(ROOT, "examples", "tof", "tof.dat")) as f:
        for line in f:
            w = line.split()
            if len(w) == 3 and re.match(r"^[0-9.]+$", w[0]):
                t, y, s = float(w[0]), float(w[1]), float(w[2])
                if 5500.0 <= t <= 9000.0 and round(t) % 10 == 0:
                    rows.append((t, y, s))
    return rows


def gsas(rows):
    n = len(rows)
    out = ["PbSO4, two simulated time-of-flight banks (tools/gen/two_bank_tof_fixture.py)",
           "# 2 Histograms",
           "# Data for spectrum :0"]
    out.append(("BANK 1 %d %d CONST %.2f 10.00 0 0 FXYE" % (n, n, rows[0][0])).ljust(80))
    out += ["%12.2f%12.3f%10.4f" % r for r in rows]
    out += ["PbSO4, second run", "Monitor: 1", "# Data for spectrum :1"]
    # The second bank writes its constant binning "CONS", as some writers do.
    out.append(("BANK 2 %d %d CONS %.2f 10.00 0 0 FXYE" % (n, n, rows[0][0] + 20.0)).ljust(80))
    out += ["%12.2f%12.3f%10.4f" % (t + 20.0, 1.5 * y, 1.5 * s) for t, y, s in rows]
    return "\n".join(out) + "\n"


def irf(rows):
    lines = ["Two banks of the simulated PbSO4 pattern (tools/gen/two_bank_tof_fixture.py)"]
    for bank, zero in ((1, 0.0), (2, 20.0)):
        first = rows[0][0] + (20.0 if bank == 2 else 0.0)
        lines += ["! ----------------------------------------------------  Bank %d" % bank,
                  "NPROF 9",
                  "!       Tof-min(us)    step      Tof-max(us)",
                  "TOFRG  %10.2f %8.2f %10.2f" % (first, 10.0, first + 10.0 * (len(rows) - 1)),
                  "!        Zero        Dtt1        Dtt2",
                  "ZD2TOF %10.3f %11.3f %9.3f" % (zero, 7450.0, -2.0),
                  "TWOTH  145.000",
                  "!       Sig-2     Sig-1     Sig-0",
                  "SIGMA   0.000     0.000     2.000",
                  "GAMMA   0.000     0.000     0.000",
                  "!      Alpha0    Beta0     Alpha1    Beta1",
                  "ALFBE   0.000     0.030     0.600     0.004",
                  "END"]
    return "\n".join(lines) + "\n"


def control(rows):
    first, last = rows[0][0], rows[-1][0]
    atoms = [("Pb", "Pb", 0.19190, 0.25000, 0.16320, 1.83000, 0.50000),
             ("S", "S", 0.06940, 0.25000, 0.67970, 1.09000, 0.50000),
             ("O1", "O", 0.91200, 0.25000, 0.59150, 2.42000, 0.50000),
             ("O2", "O", 0.19750, 0.25000, 0.53930, 1.96000, 0.50000),
             ("O3", "O", 0.08520, 0.02430, 0.80480, 1.71000, 1.00000)]
    # Codewords: 1 to 4 and 5 to 8 scale and background of each bank, 9
    # and 10 Sig-1 of each bank (Sig-2 and Gam-1 at the values the pattern
    # was simulated with), 11 to 13 the cell, 14 on the atoms.
    t = ["PbSO4, two time-of-flight banks of one GSAS file refined together",
         "NPATT      2       1 1 <- Flags",
         "W_PAT   1.000 1.000",
         "!Nph Dum Ias Nre Cry Opt Aut",
         "   1   0   0   0   0   0   0",
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
         "  -1   9   0   0   0   0   0   0   5   0   1   0   0   0",
         "  -1   9   0   0   0   0   0   0   5   0   1   0   0   0",
         "!",
         "two_banks.gsa",
         "two_banks.gsa",
         "two_banks.irf",
         "two_banks.irf",
         "!Mat Pcr NLI Rpa Sym Sho",
         "   0   0   0   0   0   0",
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
         "   0   0   1   0   0   0   0  12   0   0   0",
         "   0   0   1   0   0   0   0  12   0   0   0",
         "!  Bkpos        Wdt    Iabscor",
         "    7000.000    5.00     0",
         "    7000.000    5.00     0",
         "!NCY  Eps  R_at  R_an  R_pr  R_gl",
         "  20  0.10  1.00  1.00  1.00  1.00",
         "!    TOF-min      <Step>       TOF-max",
         "  %10.4f     10.0000  %10.4f" % (first, last),
         "  %10.4f     10.0000  %10.4f" % (first + 20.0, last + 20.0),
         "!",
         "      29    !Number of refined parameters",
         "!"]
    for n, (scale, bkg) in enumerate(((1, (21, 31, 41)), (5, (61, 71, 81))), start=1):
        t += ["!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank",
              "     0.000    0.00     0.000    0.00     0.000    0.00   145.000  0.00   0",
              "!   Background coefficients/codes  for Pattern#  %d" % n,
              "     %7.3f       0.000       0.000       0.000       0.000       0.000" % (108.0 * (1.0 if n == 1 else 1.5)),
              "       %5.2f       %5.2f       %5.2f        0.00        0.00        0.00" % bkg]
    t += ["!-------------------------------------------------------------------------------",
          "!  Data for PHASE number:   1",
          "!-------------------------------------------------------------------------------",
          "PbSO4 (anglesite)",
          "!",
          "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
          "   5   0   0   0   0   0   0           0.0000   0   0",
          "!Contributions (0/1) of this phase to the  2 patterns",
          " 1 1"]
    for n in (1, 2):
        t += ["!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  %d" % n,
              "   0   9   -1      0      0",
              "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  %d" % n,
              "  0.000  0.000  1.000  1.000  0.000  0.000  0.000"]
    t += ["!", "P n m a                  <--Space group symbol",
          "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes"]
    code = 14
    for label, typ, x, y, z, b, occ in atoms:
        t.append("%-6s %-6s%8.5f %8.5f %8.5f %8.5f  %8.5f   0   0   0    0" % (label, typ, x, y, z, b, occ))
        if label == "O3":
            codes = (code, code + 1, code + 2, code + 3)
            t.append("                 %6.2f   %6.2f   %6.2f   %6.2f      0.00" % tuple(10 * c + 1 for c in codes))
            code += 4
        else:
            codes = (code, code + 1, code + 2)
            t.append("                 %6.2f     0.00   %6.2f   %6.2f      0.00" % tuple(10 * c + 1 for c in codes))
            code += 3
    assert code - 1 == 29
    for n, (scale, width) in enumerate(((1, 9), (5, 10)), start=1):
        t += ["!-------> Profile Parameters for Pattern #  %d" % n,
              "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
              "  %11.6f   0.0000   0.0000   0.0000   0.0000   0.0000       0" % (126.99 * (1.0 if n == 1 else 1.5)),
              "       %5.2f       0.00     0.00     0.00     0.00     0.00" % (10 * scale + 1),
              "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
              "     0.5000    50.0000     0.0000     0.000      0.000      0.000      0.000   0",
              "       0.00     %6.2f       0.00       0.00       0.00       0.00       0.00" % (10 * width + 1),
              "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
              "    0.0000    2.5000    0.0000     0.000     0.000",
              "      0.00      0.00      0.00      0.00      0.00",
              "!     a          b         c        alpha      beta       gamma      #Cell Info",
              "   8.485088   5.400238   6.963175  90.000000  90.000000  90.000000",
              "  111.00000  121.00000  131.00000    0.00000    0.00000    0.00000",
              "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
              "   0.000000   0.000000    0.000000    0.000000    0.000000    0.000000",
              "       0.00       0.00        0.00        0.00        0.00        0.00",
              "!Additional shape parameters",
              "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2"]
    return "\n".join(t) + "\n"


def main():
    rows = points()
    for name, text in (("two_banks.gsa", gsas(rows)), ("two_banks.irf", irf(rows)),
                       ("two_banks.pcr", control(rows))):
        with open(os.path.join(OUT, name), "w") as f:
            f.write(text)
    print("%d points a bank" % len(rows))


if __name__ == "__main__":
    main()
