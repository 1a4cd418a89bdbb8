/*
 * Moves the operator translations into the cell, corrects the irrep matrices for the lattice
 * shifts and writes both listings, changing run.Gk as it goes. List_Irreps works in three passes:
 * the first corrects and prints the matrices while it fills a Phase_Table and collects the
 * operator symbols, the second prints the symbolic table from these, and the third stores
 * determinants and characters. The order matters, because the later passes read the phases that
 * the first one rewrote. Element_Text and Seitz_Symbol only build text and leave the run alone.
 */
#include "tools/somneth/irreps_listing.h"

#include <array>
#include <cmath>
#include <ostream>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

namespace m = orbelin::math;
using orbelin::text::Remove_Blanks;

constexpr double two_pi = 2.0 * 3.14159265358979323846;

// Runs parallel to translation_letters: the fraction at index j is written as the letter at index
// j, so 3/4 at index 4 becomes "t". A change to one list needs the matching change in the other.
constexpr std::array<std::string_view, 11> fractions = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                        "5/6", "1/8", "3/8", "5/8", "7/8"};
constexpr std::string_view translation_letters = "pqrstuvwxyz";
// The first letter is never handed out: the first phase gets "a".
constexpr std::string_view phase_letters = "zabcdefghkmnopqrstuvw";

// Text after its last non-blank character is appended.
std::string Append_After(std::string text, std::string_view tail) { return Trim_Right_String(text) + std::string(tail); }

}  // namespace

bool Phase_Table::Register(float p) {
  // Values are compared as they are, without wrapping around a full turn; List_Irreps passes
  // phases already reduced to one turn.
  for (float q : Phases)
    if (std::fabs(q - p) <= 0.001f) return true;
  if (Letters_Used >= Max_Phase_Letters) return false;
  // The letter is counted before the symbol is settled, so a phase that ends up as " i" or as the
  // opposite of an earlier one uses up a letter too. The limit therefore applies to distinct
  // phases, not to the letters that appear.
  ++Letters_Used;
  // Index 1 is "a" and index 20, the last one reachable, is "w".
  std::string sym = std::string(" ") + phase_letters[static_cast<std::size_t>(Letters_Used)];
  if (std::fabs(p - 0.25f) < 0.001f) sym = " i";
  if (std::fabs(p - 0.75f) < 0.001f) sym = "-i";
  // Half a turn is a factor of -1, so the phase takes the earlier symbol with the other sign: 5/6
  // after 1/3 named " a" becomes "-a". This comes last and overrides both the letter and the "i"
  // chosen above.
  for (std::size_t i = 0; i < Phases.size(); ++i)
    if (std::fabs(std::fabs(Phases[i] - p) - 0.5f) <= 0.001f) {
      sym = Symbols[i];
      sym[0] = sym[0] == ' ' ? '-' : ' ';
      break;
    }
  Phases.push_back(p);
  Symbols.push_back(sym);
  return true;
}

std::size_t Phase_Table::Find(float p) const {
  for (std::size_t i = 0; i < Phases.size(); ++i)
    if (std::fabs(Phases[i] - p) <= 0.001f) return i;
  // Also the answer when no phase matches, so 0 does not prove that p is registered. For an empty
  // list it is not a valid index, and the caller has to test for that first.
  return 0;
}

std::string Element_Text(float re, float im) {
  const bool re_int = m::Integral_Value(re), re_zero = m::Is_Zero_Tol(re);
  std::string e;
  if (m::Is_Zero_Tol(im)) {
    e = re_int ? "    " + I(m::Nint(re), 4) : F(re, 8, 4);
    e = Remove_Blanks(e);
    // The blank stands where a minus would, so that numbers of either sign line up.
    if (re >= 0.0f) e = " " + e;
    return e;
  }
  const bool positive = im > 0.0f;
  if (re_int) {
    // A zero real part is left out, which makes (0,-1) "-i". The plus has to be written here,
    // while a negative imaginary part brings its own sign.
    if (!re_zero) e = Trim_Left(I(m::Nint(re), 4) + (positive ? "+" : ""));
    const int n = m::Nint(im);
    if (n == 1)
      e = Append_After(e, " i");
    else if (n == -1)
      e = Append_After(e, "-i");
    else
      e = Append_After(e, I(n, 4) + "i");
  } else {
    e = Trim_Left(F(re, 8, 4) + (positive ? "+" : " "));
    e = Append_After(e, F(im, 8, 4) + "i");
  }
  e = Remove_Blanks(e);
  // The blank is added only where the text does not start with a minus. For a negative imaginary
  // part the test is strict, because with re = 0 that minus comes first: (1,-1) gives " 1-i", but
  // (0,-1) gives "-i".
  if (positive ? (re >= 0.0f || re_zero) : re > 0.0f) e = " " + e;
  return e;
}

std::string Seitz_Symbol(std::string_view op_text, std::string_view rot_text, std::string* int_symbol) {
  const std::string isym(Trim_Left(orbelin::symmetry::SymOp_Text_To_Symbol(Trim_Right_String(op_text))));
  if (int_symbol) *int_symbol = isym;
  // With the padding, fixed positions can be read even from a symbol of one character.
  const std::string padded = Pad(isym, 40);
  std::string rot3 = padded[0] == '-' ? padded.substr(0, 3) : " " + padded.substr(0, 2);
  std::array<std::string, 3> t = {" 0", " 0", " 0"};
  const std::string op = Trim_Right_String(op_text);
  const std::size_t c1 = op.find(','), c2 = op.rfind(',');
  if (c1 != std::string::npos && c2 != std::string::npos && c2 > c1) {
    const std::array<std::string, 3> comp = {Pad(op.substr(0, c1), 12), Pad(op.substr(c1 + 1, c2 - c1 - 1), 12),
                                             Pad(op.substr(c2 + 1), 12)};
    for (int c = 0; c < 3; ++c) {
      const std::size_t p = comp[static_cast<std::size_t>(c)].find('/');
      if (p == std::string::npos || p < 2) continue;
      // The sign and the numerator are the two characters before the slash: in "-x+1/2" p is 4 and
      // the piece is "+1/2", which gives " p". A component without a listed fraction stays " 0".
      const std::string four = comp[static_cast<std::size_t>(c)].substr(p - 2, 4);
      for (std::size_t j = 0; j < fractions.size(); ++j)
        if (four.substr(1, 3) == fractions[j]) {
          const char sign = four[0] == '+' ? ' ' : four[0];
          t[static_cast<std::size_t>(c)] = std::string(1, sign) + translation_letters[j];
          break;
        }
    }
  }
  std::string seitz = Remove_Blanks("{" + rot3 + "|" + t[0] + t[1] + t[2] + "}");
  // The minimum covers a label without "->": find then returns npos and the whole text is taken.
  std::string r(Trim_Left(rot_text.substr(0, std::min(rot_text.size(), rot_text.find("->")))));
  if (r.find('(') != std::string::npos) {
    // Folds the axis into the name: "2(0,y,0)" becomes "2_0y0". A label without a parenthesis
    // stays as it is.
    r[r.find('(')] = '_';
    if (r.find(')') != std::string::npos) r[r.find(')')] = ' ';
    for (int n = 0; n < 2; ++n)
      if (r.find(',') != std::string::npos) r[r.find(',')] = ' ';
    r = Remove_Blanks(r);
  }
  // The rotation comes from the label; from the string built above only the part from the bar on,
  // the translations, is taken.
  return "{" + Trim_Right_String(r) + seitz.substr(seitz.find('|'));
}

void List_Irreps(Somneth_Run& run) {
  Gk_Irreps& gk = run.Gk;
  std::ostream& out = run.report();
  const Vec3F& k = run.Model.Kvec;
  const int n = gk.N_Gk_Ops;
  out << "\n " << Rule('-', 58) << " \n";
  out << " => Number of elements of G_k: " << I(n, 3) << "\n";
  out << " => Number of irreducible representations of G_k: " << I(gk.N_Irreps, 3) << "\n";
  out << " => Dimensions: ";
  for (int d : gk.Irrep_Dims) out << I(d, 2);
  out << "\n\n => Symmetry elements of G_k and irreps:\n";
  out << "    Symmetry elements reduced to the standard form (positive translations < 1) \n";
  out << "    The matrices of IRreps have been multiplied by the appropriate phase factor\n\n";

  Phase_Table phases;
  // Kept for all operators, because the table prints them side by side as column headings after
  // the listing is done.
  std::vector<std::string> int_symbols(static_cast<std::size_t>(n)), seitz(static_cast<std::size_t>(n));
  for (int g = 0; g < n; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    Vec3F& t = gk.Gk_Op_Trans[gi];
    Vec3F shift{};
    // Into_Cell changes t in place and returns the shift it applied: -0.5 becomes 0.5 with shift
    // 1, and 1 becomes 0 with shift -1. The operator text below must be made after this, or it
    // would show the old translation.
    for (int c = 0; c < 3; ++c) shift[c] = Into_Cell(t[c]);
    // The product k.L in turns: k = (1/2,0,0) and the shift (1,0,-1) give 0.5.
    gk.Gk_Op_Phase[gi] = k[0] * shift[0] + k[1] * shift[1] + k[2] * shift[2];
    gk.Gk_Op_Symbol[gi] = orbelin::symmetry::SymOp_To_Text(gk.Gk_Op_Rot[gi], t);
    const std::string rot_text = Pad(orbelin::symmetry::Rotation_Element_Label_Text(gk.Gk_Op_Rot[gi]), 30);
    seitz[gi] = Seitz_Symbol(gk.Gk_Op_Symbol[gi], rot_text, &int_symbols[gi]);
    out << " -> " << Pad(gk.Gk_Op_Name[gi], 10) << ":  " << Pad(gk.Gk_Op_Symbol[gi], 25) << ": " << rot_text
        << "  Int. symbol: " << Trim_Right_String(int_symbols[gi]) << "\n";
    out << "    Phase factor for correcting input data:" << F(gk.Gk_Op_Phase[gi], 8, 4) << "\n";
    for (int r = 0; r < gk.N_Irreps; ++r) {
      out << "    Matrix of IRrep(" << I(r + 1, 2) << "):\n";
      Irrep_Matrix& mat = gk.Matrix[static_cast<std::size_t>(r)][gi];
      for (int a = 0; a < mat.Dim; ++a) {
        std::string row(20, ' ');
        for (int b = 0; b < mat.Dim; ++b) {
          float& p = mat.phase(a, b);
          const float f = gk.Gk_Op_Phase[gi] + 10.0f;
          // Adds the operator's phase and takes off whole turns, so that p lands between 0 and 1:
          // p = 0.25 with the phase 0.5 has f = 10.5, floor(10.75) = 10 and the result 0.75. Since
          // p refers into the matrix, the correction is stored there.
          p = (f - std::floor(p + f)) + p;
          const double ang = two_pi * static_cast<double>(p);
          const float re = mat.mod(a, b) * static_cast<float>(std::cos(ang));
          const float im = mat.mod(a, b) * static_cast<float>(std::sin(ang));
          // Only elements with an imaginary part need a symbol; the table writes real ones as
          // numbers.
          if (std::fabs(im) > 0.001f && !phases.Register(p))
            Capacity_Stop(run, "distinct phases in the matrices of the irreps", Max_Phase_Letters);
          row += " " + Trim_Right_String(Element_Text(re, im)) + " ";
        }
        out << row << "\n";
      }
    }
  }

  // The symbolic table.
  const std::string eq_rule = "    " + Rule('=', 77);
  out << "\n\n" << eq_rule << "\n";
  out << "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)\n";
  out << "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     \n";
  out << eq_rule << "\n   \n";
  out << "   In this section the translations associated to Seitz symbols are simplified as\n";
  out << "      ";
  for (std::string_view f : fractions) out << f << "  ";
  out << "\n      ";
  for (char c : translation_letters) out << "  " << c << "  ";
  out << "\n   \n";
  out << "    The rotational part of Seitz symbols contains information about the orientation as \n";
  out << "   defined in Kovalev. The international symbols may be truncated (for format reasons) in\n";
  out << "   the table below. The complete international symbols can be found in the previous list.\n";
  std::string dashes;
  // One stretch of 14 dashes for the row labels and one for each operator column.
  for (int g = 0; g <= n; ++g) dashes += "--------------";
  out << dashes << "\n";
  out << "  Ireps               Symmetry operators ->\n";
  out << "    v     ";
  for (int g = 0; g < n; ++g) out << Pad(int_symbols[static_cast<std::size_t>(g)], 14);
  out << "\n    v     ";
  for (int g = 0; g < n; ++g) out << Pad(seitz[static_cast<std::size_t>(g)], 14);
  out << "\n    v     ";
  for (int g = 0; g < n; ++g) out << "   Symm(" << I(g + 1, 2) << ")   ";
  out << "\n" << dashes << "\n";
  for (int r = 0; r < gk.N_Irreps; ++r) {
    const int d = gk.Irrep_Dims[static_cast<std::size_t>(r)];
    out << "\n";
    // Fits d fields of q + 1 characters and two closing blanks into the 14 characters of a
    // heading: d = 1 gives one field of 12, d = 2 two of 6, d = 3 three of 4. Integers are set
    // right-aligned in the first w characters of the field, 6, 3 and 2 in these cases.
    const int q = d > 0 ? 11 / d : 11, w = q / 2 + 1;
    const std::size_t field = static_cast<std::size_t>(q + 1);
    for (int a = 0; a < d; ++a) {
      std::string row;
      for (int g = 0; g < n; ++g) {
        const Irrep_Matrix& mat = gk.Matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(g)];
        for (int b = 0; b < d; ++b) {
          const float md = mat.mod(a, b), p = mat.phase(a, b);
          const double ang = two_pi * static_cast<double>(p);
          const float re = md * static_cast<float>(std::cos(ang));
          const float im = md * static_cast<float>(std::sin(ang));
          std::string e;
          if (m::Is_Zero_Tol(im)) {
            e = m::Integral_Value(re) ? I(m::Nint(re), w) : F(re, 6, 3);
          } else {
            // The test for an empty list is needed because Find returns 0 there, too.
            const std::string sym = phases.Phases.empty() ? std::string("  ") : phases.Symbols[phases.Find(p)];
            e = m::Integral_Value(md) ? A(sym, w) : F(md, 4, 1) + ":" + sym;
          }
          // A text wider than its field shows as a field of asterisks.
          row += e.size() > field ? std::string(field, '*') : Pad(e, field);
        }
        row += "  ";
      }
      // Only the first row of a matrix carries the label; the others are indented by its 11
      // characters.
      if (a == 0)
        out << " IRrep(" << I(r + 1, 2) << "):" << Trim_Right_String(row) << "\n";
      else
        out << "           " << Trim_Right_String(row) << "\n";
    }
  }
  const std::string rule63 = " " + Rule('-', 62);
  out << " \n \n" << rule63 << "\n";
  out << " List of constants and phase factors defined in the above table\n";
  out << rule63 << "\n \n";
  out << " The propagation vector is k=(" << F(k[0], 8, 5) << "," << F(k[1], 8, 5) << "," << F(k[2], 8, 5)
      << ")\n";
  // Lists the symbols in the order in which the first pass met their phases, with p as a decimal
  // and as a fraction of a turn.
  for (std::size_t i = 0; i < phases.Phases.size(); ++i) {
    const float p = phases.Phases[i];
    std::string frac = orbelin::text::Fraction_Text(p);
    if (!frac.empty() && frac[0] == '+') frac[0] = ' ';
    const double ang = two_pi * static_cast<double>(p);
    out << "  Phase factor: " << phases.Symbols[i] << " = exp{2.pi.i." << F(p, 8, 5) << "} = ("
        << F(std::cos(ang), 8, 5) << "," << F(std::sin(ang), 8, 5)
        << ")     Exponent(fraction 2pi) = " << Adjust_Left(frac) << "\n";
  }

  // Determinants and characters of the corrected matrices.
  for (int g = 0; g < n; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    gk.Gk_Op_Det[gi] = m::Det3_I(gk.Gk_Op_Rot[gi]);
    for (int r = 0; r < gk.N_Irreps; ++r) {
      const Irrep_Matrix& mat = gk.Matrix[static_cast<std::size_t>(r)][gi];
      float cre = 0.0f, cim = 0.0f;
      for (int a = 0; a < mat.Dim; ++a) {
        // The character is the sum of the diagonal elements: moduli of 1 with the phases 0.5 and
        // 0.75 add -1 and -i, so cre and cim both end at -1. Taken before the first pass, the sum
        // would lack the phase factor of the shift.
        const double ang = two_pi * static_cast<double>(mat.phase(a, a));
        cre += static_cast<float>(static_cast<double>(mat.mod(a, a)) * std::cos(ang));
        cim += static_cast<float>(static_cast<double>(mat.mod(a, a)) * std::sin(ang));
      }
      gk.Char_Re[static_cast<std::size_t>(r)][gi] = cre;
      gk.Char_Im[static_cast<std::size_t>(r)][gi] = cim;
    }
  }
}

}  // namespace tools::somneth
