#!/usr/bin/python3
"""Control file and resolution file of the engine's test on the real POWGEN
time-of-flight pattern of the shared reference folder
(shared/ref/patterns/tof/ beside the repository: PG3_22048.gsa, the phases
NAC.cif and CaF2.cif, the bank's constants POWGEN_2665.instprm).

The structures come from the two CIFs (read with gemmi): cell, space group,
sites, Biso = 8 pi^2 U_iso, and occupancies as the engine wants them
(site multiplicity over the general multiplicity).  Type symbols with
charges (Ca2+, F1-) become the element, whose neutron scattering length the
engine takes.

The bank's constants go to the resolution file (Res 5), mapped onto the
engine's time-of-flight quantities of profile code 9:

  TOF = Zero + difC d + difA d^2 + difB / d
        Zero, difC, difA -> ZD2TOF (Zero_i, Dtt1_i, Dtt2_i);
        difB / d has no term of its own: a LIST_SHIFT table of d gives it
        as the per-reflection instrumental shift;
  sigma^2 = sig-0 + sig-1 d^2 + sig-2 d^4 + sig-q d
        sig-2, sig-1, sig-0 -> SIGMA (Sig2_i, Sig1_i, Sig0_i);
        sig-q d has no term of its own: the LISTSIGGAM table of d adds it
        to the variance (with no Lorentzian width);
  alpha = alpha / d      -> ALFBE Alpha1_i (Alpha0_i = 0);
  beta = beta-0 + beta-1 / d^4 (+ beta-q / d^2, 0 here)
                         -> ALFBE Beta0_i, Beta1_i (beta-q has no term);
  X, Y (Lorentzian)      -> GAMMA, all 0 here;
  2-theta                -> TWOTH; fltPath is not used (Dtt1 holds it).

The control file refines the background, the scale factors, Zero, Dtt1 and
Dtt2 (added to the file's values), the NAC cell, Sig-1 and Sig-2 and the
displacement parameters of NAC; the CaF2 cell stays at its CIF value, the
internal standard that fixes the time scale.  The data are read between
13600 and 103816 microseconds (d above 0.6 A).

Run by hand from the repository root; the output is committed:
    /usr/bin/python3 tools/gen/powgen_control_file.py
"""
import math
import os

import gemmi
import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "engine", "console", "testdata")
DATA = "PG3_22048.gsa"


def reference_folder():
    here = ROOT
    while True:
        parent = os.path.dirname(here)
        candidate = os.path.join(parent, "shared", "ref", "patterns", "tof")
        if os.path.isdir(candidate):
            return candidate
        if parent == here:
            raise SystemExit("shared/ref/patterns/tof not found beside the repository")
        here = parent


def instrument(path):
    values = {}
    for line in open(path):
        if line.startswith("#") or ":" not in line:
            continue
        key, value = line.strip().split(":", 1)
        try:
            values[key] = float(value)
        except ValueError:
            values[key] = value
    return values


def phase_of(path):
    block = gemmi.cif.read(path).sole_block()
    st = gemmi.make_small_structure_from_block(block)
    group = gemmi.find_spacegroup_by_name(block.find_value("_space_group_name_H-M_alt").strip("'\""))
    general = len(group.operations())
    atoms = []
    for site in st.sites:
        mult = int(block.find_values("_atom_site_site_symmetry_multiplicity")[len(atoms)])
        atoms.append((site.label, site.element.name, site.fract.x, site.fract.y, site.fract.z,
                      8.0 * math.pi ** 2 * site.u_iso, mult / general))
    hm = group.hm
    return st.cell.a, hm, atoms


class Codes:
    def __init__(self):
        self.names = []

    def __call__(self, name):
        self.names.append(name)
        return 10.0 * len(self.names) + 1.0


def atom_lines(atoms, codes, free_b):
    out = []
    for lab, t, x, y, z, b, o in atoms:
        out.append("%-6s %-4s %9.5f%9.5f%9.5f%9.5f%10.5f   0   0   0    0" % (lab, t, x, y, z, b, o))
        out.append("              %9.2f%9.2f%9.2f%9.2f%10.2f" % (
            0, 0, 0, codes("B_" + lab) if free_b else 0, 0))
    return out


def phase_lines(num, name, cell, group, atoms, codes, scale, free_cell, free_widths, free_b):
    scale_code = codes("Scale_" + name)
    cell_code = codes("Cell_" + name) if free_cell else 0.0
    sig2 = codes("Sig-2_" + name) if free_widths else 0.0
    sig1 = codes("Sig-1_" + name) if free_widths else 0.0
    return [
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   %d" % num,
        "!-------------------------------------------------------------------------------",
        name, "!", "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
        "%4d   0   0   0   0   0   0           0.0000   0   0" % len(atoms),
        "!Contributions (0/1) of this phase to the  1 patterns", " 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1", "   0   9   -1      0      0",
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000", "!",
        "%-25s<--Space group symbol" % group,
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    ] + atom_lines(atoms, codes, free_b) + [
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
        "%14.9f   0.0000   0.0000   0.0000   0.0000   0.0000       0" % scale,
        "%12.2f       0.00     0.00     0.00     0.00     0.00" % scale_code,
        "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
        "     0.0000     0.0000     0.0000     0.000      0.000      0.000      0.000   0",
        "%11.2f%11.2f       0.00       0.00       0.00       0.00       0.00" % (sig2, sig1),
        "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
        "    0.0000    0.0000    0.0000     0.000     0.000",
        "      0.00      0.00      0.00      0.00      0.00",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "%11.6f%11.6f%11.6f  90.000000  90.000000  90.000000" % (cell, cell, cell),
        "%11.5f%11.5f%11.5f    0.00000    0.00000    0.00000" % (cell_code, cell_code, cell_code),
        "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
        "   0.000000   0.000000    0.000000    0.000000    0.000000    0.000000",
        "       0.00       0.00        0.00        0.00        0.00        0.00",
        "!Additional shape parameters",
        "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2",
    ]


def resolution_file(ins):
    d = np.exp(np.linspace(math.log(0.25), math.log(6.0), 120))
    lines = [
        "POWGEN bank 2: constants of POWGEN_2665.instprm (tools/gen/powgen_control_file.py)",
        "NPROF 9",
        "TOFRG   13600.0   14.0  103816.0",
        "ZD2TOF %12.5f %12.5f %10.5f" % (ins["Zero"], ins["difC"], ins["difA"]),
        "TWOTH %8.3f" % ins["2-theta"],
        "SIGMA %12.5f %12.5f %12.5f" % (ins["sig-2"], ins["sig-1"], ins["sig-0"]),
        "GAMMA %10.5f %10.5f %10.5f" % (0.0, ins["Y"], ins["X"]),
        "ALFBE %10.5f %10.7f %10.7f %10.7f" % (0.0, ins["beta-0"], ins["alpha"], ins["beta-1"]),
        "! the 1/d term of the time of flight (difB / d) as a shift by d",
        "LIST_SHIFT %d" % len(d),
    ]
    lines += ["%10.5f %12.5f" % (x, ins["difB"] / x) for x in d]
    lines += ["! the d term of the variance (sig-q d), no Lorentzian width",
              "LISTSIGGAM %d" % len(d)]
    lines += ["%10.5f %12.5f %8.3f" % (x, ins["sig-q"] * x, 0.0) for x in d]
    lines += ["END"]
    return "\n".join(lines) + "\n"


def main():
    ref = reference_folder()
    ins = instrument(os.path.join(ref, "POWGEN_2665.instprm"))
    assert ins["beta-q"] == 0.0 and ins["X"] == 0.0 and ins["Y"] == 0.0
    nac = phase_of(os.path.join(ref, "NAC.cif"))
    caf2 = phase_of(os.path.join(ref, "CaF2.cif"))
    codes = Codes()
    bkg = [codes("Bck_%d" % k) for k in range(4)]
    zero, dtt1, dtt2 = codes("Zero"), codes("Dtt1"), codes("Dtt2")
    ph1 = phase_lines(1, "NAC", nac[0], nac[1], nac[2], codes, 1.0, True, True, True)
    ph2 = phase_lines(2, "CaF2", caf2[0], caf2[1], caf2[2], codes, 0.1, False, False, False)
    head = [
        "Na2Ca3Al2F14 with CaF2, POWGEN time of flight, bank 2", "!",
        "NPATT      1       1 <- Flags", "W_PAT   1.000",
        "!Nph Dum Ias Nre Cry Opt Aut", "   2   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "  -1   9   0   0   0   0   0   0   5   0   1   0   0   0", "!", DATA, "powgen_nac.irf",
        "!Mat Pcr NLI Rpa Sym Sho", "   0   0   0   0   0   0",
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "   0   0   1   0   0   0   0  12   0   0   0",
        "!  Bkpos        Wdt    Iabscor", "   40000.000    5.00     0",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl", "  30  0.10  1.00  1.00  1.00  1.00",
        "!    TOF-min      <Step>       TOF-max", "  13600.0000     14.0000  103816.0000", "!",
        "%8d    !Number of refined parameters" % len(codes.names), "!",
        "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank",
        "     0.000%8.2f     0.000%8.2f     0.000%8.2f%10.3f  0.00   0" % (
            zero, dtt1, dtt2, ins["2-theta"]),
        "!   Background coefficients/codes  for Pattern#  1",
        "      30.000       0.000       0.000       0.000       0.000       0.000",
        "".join("%12.2f" % c for c in bkg) + "        0.00        0.00",
    ]
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "powgen_nac.pcr"), "w") as f:
        f.write("\n".join(head + ph1 + ph2) + "\n")
    with open(os.path.join(OUT, "powgen_nac.irf"), "w") as f:
        f.write(resolution_file(ins))


if __name__ == "__main__":
    main()
