/*
 * Builds the text of a whole control file in memory, so that a test can replace one string and
 * give the result to the reader. The strings default to values that read together as a small file,
 * and text() joins them in file order with the '!' lines between them. Counts and flags are plain
 * text and do not follow the other strings, so a test that adds rows also has to change the number
 * that announces them. Line_Of finds a line's number in such a text, to compare with the one in a
 * message.
 */
#pragma once
// A small control file built from parts, for tests that change one part.
#include <optional>
#include <sstream>
#include <string>

namespace engine::control::testing {

// A control file in parts, one phase, one constant-wavelength pattern.
struct Control_File {
  std::string title = "Base file for the checks";
  // Ends with its own newline, unlike the other parts, because text() puts the next heading
  // straight after it.
  std::string head = "NPATT      1       1 <- Flags\nW_PAT   1.000\n";
  std::string run = "   1   0   0   0   0   0   0";
  // The second number, Npr, is 5 here and again in phase_pattern; changing one leaves the other as
  // it was.
  std::string pattern = "   0   5   0   0   0   0   0   0   0   0   0   0   0   0";
  std::string weights;
  std::string data = "phase.dat";
  std::string resolution;
  std::string out = "   0   1   0   0   0   0";
  std::string out_pattern = "   0   0   1   0   4   0   1  10   0   0   0";
  std::string wavelength =
      " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000    0.00    0.0000  0.0000\n!";
  std::string cycle = "  3  0.10  1.00  1.00  1.00  1.00";
  std::string range = "    10.0000   0.020000   120.0000   0.000   0.000";
  std::string points;
  std::string scattering;
  std::string count = "       0    !Number of refined parameters";
  std::string shift = "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0";
  std::string background =
      "      10.000       0.000       0.000       0.000       0.000       0.000\n"
      "        0.00        0.00        0.00        0.00        0.00        0.00";
  std::string phase_name = "Base phase";
  std::string commands;
  // Nat is 2 for the two atoms in atoms. Dis and Ang, the next two numbers, count the rows put in
  // soft: one distance and one angle need 1 and 1.
  std::string phase_header = "   2   0   0   0   0   0   0           0.0000   0   0";
  std::string more;
  std::string contributions = " 1";
  std::string phase_pattern = "   0   5    0      0      0";
  std::string pr = "  0.000  0.000  1.000  1.000  0.000  0.000  0.000";
  std::string bond_valence;
  std::string space_group = "P m m m                  <--Space group symbol";
  std::string symmetry;
  // Two lines for each atom, the values and then the codes of its five refinable numbers.
  std::string atoms =
      "Fe     FE     0.10000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00      0.00\n"
      "O1     O      0.50000  0.50000  0.50000  0.50000   1.00000   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00      0.00";
  std::string scale = "  1.0000      0.50000   0.00000   0.00000   0.00000   0.00000       0";
  // Six codes for the seven numbers of scale: the last one there is an integer choice without a
  // code, as is the eighth of width.
  std::string scale_codes = "     0.00000      0.000     0.000     0.000     0.000     0.000";
  std::string width =
      "   0.100000   0.000000   0.100000   0.000000   0.000000   0.000000   0.000000    0";
  std::string width_codes = "      0.000      0.000      0.000      0.000      0.000      0.000      0.000";
  std::string cell = "   4.000000   5.000000   8.000000  90.000000  90.000000  90.000000\n"
                     "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
  std::string pref = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                     "     0.00     0.00     0.00     0.00     0.00     0.00";
  std::string profile_extra;
  std::string vectors;
  std::string soft;
  // Follows everything that belongs to the phase. One limit and one linear restraint here need
  // NLI, the third number of out, and Nre, the fourth of run, to be 1.
  std::string tail;
  std::optional<std::string> raw;  // the whole file, in place of the parts

  std::string text() const {
    // Tests whether raw is set, not whether it has content: an empty string gives an empty file,
    // and the parts are ignored.
    if (raw) return *raw;
    std::string t = title + "\n!\n" + head + "!Nph Dum Ias Nre Cry Opt Aut\n" + run + "\n" +
                    "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" + pattern + "\n";
    // An optional part left empty must add no newline either, or a blank line would stand in the
    // file.
    if (!weights.empty()) t += weights + "\n";
    t += "!\n" + data + "\n";
    if (!resolution.empty()) t += resolution + "\n";
    t += "!Mat Pcr NLI Rpa Sym Sho\n" + out + "\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" +
         out_pattern + "\n!\n" + wavelength + "\n!NCY  Eps  R_at  R_an  R_pr  R_gl\n" + cycle +
         "\n" + range + "\n!\n";
    if (!points.empty()) t += points + "\n";
    if (!scattering.empty()) t += scattering + "\n";
    t += count + "\n!\n" + shift + "\n" + background + "\n!-------\n" + phase_name + "\n";
    if (!commands.empty()) t += commands + "\n";
    t += "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n" + phase_header + "\n";
    if (!more.empty()) t += more + "\n";
    t += "!Contributions\n" + contributions + "\n!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n" +
         phase_pattern + "\n! Pr1\n" + pr + "\n!\n";
    if (!bond_valence.empty()) t += bond_valence + "\n";
    t += space_group + "\n";
    if (!symmetry.empty()) t += symmetry + "\n";
    // These parts are written unconditionally, so clearing one leaves a blank line. cell and pref
    // bring their code lines with them.
    t += "!Atom\n" + atoms + "\n!-------> Profile\n" + scale + "\n" + scale_codes + "\n" + width +
         "\n" + width_codes + "\n" + cell + "\n" + pref + "\n";
    if (!profile_extra.empty()) t += profile_extra + "\n";
    if (!vectors.empty()) t += vectors + "\n";
    if (!soft.empty()) t += soft + "\n";
    if (!tail.empty()) t += tail + "\n";
    return t;
  }
};

// The 1-based number of the first line of the text that holds the marker.
inline int Line_Of(const std::string& text, const std::string& marker) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.find(marker) != std::string::npos) return n;
  }
  // No line is numbered 0, so this means the marker was not found; a marker spanning two lines
  // ends here too.
  return 0;
}

}  // namespace engine::control::testing
