#!/usr/bin/python3
"""The control file of a joint refinement of the two bundled PbSO4 patterns.

examples/pbso4 (Cu K-alpha1/K-alpha2 X-rays) and examples/tof (one neutron
time-of-flight bank) were simulated from one structure: the control file
refines both together, one phase contributing to both patterns, its cell
and atoms shared (the codewords of the X-ray example, with the X-ray example's start values in both
patterns' blocks), each pattern its own zero, background, scale and widths
(the time-of-flight ones renumbered 30 to 37).  Start values are those of the two examples' control files.

Writes engine/console/testdata/joint.pcr:

    /usr/bin/python3 tools/gen/joint_xray_tof_control_file.py
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def lines(name):
    with open(os.path.join(ROOT, "examples", name, name + ".pcr")) as f:
        return f.read().split("\n")


def block(text, start, end):
    i = [k for k, l in enumerate(text) if l.startswith(start)][0]
    j = [k for k, l in enumerate(text) if k > i and l.startswith(end)][0]
    return text[i:j]


def main():
    x, t = lines("pbso4"), lines("tof")
    x_profile = block(x, "!-------> Profile Parameters", "!  Pref1")
    x_pref = x[[k for k, l in enumerate(x) if l.startswith("!  Pref1")][0]:][:3]
    t_profile = block(t, "!-------> Profile Parameters", "!      Pref1")
    t_pref = t[[k for k, l in enumerate(t) if l.startswith("!      Pref1")][0]:][:5]
    # The time-of-flight pattern's own parameters renumbered, its cell the
    # X-ray pattern's.
    renumbered = []
    for l in t_profile:
        l = l.replace("       51.00       0.00", "      341.00       0.00")
        l = l.replace("      61.00      71.00", "     351.00     361.00")
        l = l.replace("      0.00     81.00", "      0.00    371.00")
        l = l.replace("   91.00000  101.00000  111.00000", "  111.00000  121.00000  131.00000")
        # One cell for both patterns: its values as in the X-ray block (a
        # parameter tied by its codeword takes the same shifts in each
        # block, not the same value).
        l = l.replace("   8.485088   5.400238   6.963175", "   8.486784   5.401318   6.964567")
        renumbered.append(l.replace("Pattern #  1", "Pattern #  2"))
    atoms = block(x, "P n m a", "!-------> Profile")
    out = [
        "PbSO4, an X-ray (Cu K-alpha) and a neutron time-of-flight pattern refined together",
        "NPATT      2       1 1 <- Flags",
        "W_PAT   1.000 1.000",
        "!Nph Dum Ias Nre Cry Opt Aut",
        "   1   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "   0   7   0   0   0   0   0   0   0   0   0   0   0   0",
        "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0",
        "!",
        "pbso4.dat",
        "tof.dat",
        "!Mat Pcr NLI Rpa Sym Sho",
        "   0   1   0   0   0   0",
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "   0   0   1   0   0   0   1  10   0   0   0",
        "   0   0   1   0   0   0   1  10   0   0   0",
        "! lambda1  Lambda2   Ratio    Bkpos    Wdt   Cthm     muR   AsyLim  Rpolarz 2nd-muR",
        " 1.540560 1.544390  0.50000   40.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000",
        "!  Bkpos        Wdt    Iabscor",
        "   12000.000    5.00     0",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl",
        "  20  0.10  1.00  1.00  1.00  1.00",
        "!     Thmin       Step       Thmax    PSD    Sent0",
        "    10.0000   0.020000   120.0000   0.000   0.000",
        "!    TOF-min      <Step>       TOF-max",
        "   5500.0000      5.0000  22000.0000",
        "!",
        "      37    !Number of refined parameters",
        "!",
        "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        "  0.00000   11.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0",
        "!   Background coefficients/codes  for Pattern#  1",
        "     135.000       0.000       0.000       0.000       0.000       0.000",
        "       21.00       31.00       41.00        0.00        0.00        0.00",
        "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank ->Patt# 2",
        "     0.000  301.00  7450.000    0.00    -2.000    0.00   145.000  0.00   0",
        "!   Background coefficients/codes  for Pattern#  2",
        "     108.000       0.000       0.000       0.000       0.000       0.000",
        "      311.00      321.00      331.00        0.00        0.00        0.00",
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1",
        "!-------------------------------------------------------------------------------",
        "PbSO4 (anglesite)",
        "!",
        "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
        "   5   0   0   0   0   0   0           0.0000   0   0",
        "!Contributions (0/1) of this phase to the  2 patterns",
        " 1 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
        "   0   7    0      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  2",
        "   0   9   -1      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  2",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!"] + atoms + x_profile + x_pref + renumbered + t_pref
    with open(os.path.join(ROOT, "engine", "console", "testdata", "joint.pcr"), "w") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
