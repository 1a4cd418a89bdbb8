/*
 * Turns the basis functions of one irrep at one site into text on two streams: run.report() gets
 * the listing meant for reading, run.block() the lines in control-file form. Warnings about the
 * number of functions go to run.console() as well. Write_Irrep_Output takes the multiplicity from
 * run.Site.N_Mag, so the same site must have been decomposed before the call. The site header and
 * closing rule frame the irreps of a site in the report; the block gets its site heading with
 * irrep 0, so the irreps of a site are expected from zero upwards.
 */
#include "tools/somneth/basis_report.h"

#include <cstdio>
#include <ostream>

#include "orbelin/math/tolerance.h"
#include "tools/somneth/fourier_expressions.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

namespace m = orbelin::math;

// Index i runs through the atoms in threes, 3 * atom + axis, all from 0: i = 7 is the y component
// of atom 2.
float Part(const Irrep_Basis& b, int r, int i, bool imaginary) {
  const std::complex<float> z = b.Functions[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
  return imaginary ? z.imag() : z.real();
}

// A field that begins with a blank; a value that fills its field, or that
// does not fit, is written after one blank in the columns it needs.
std::string Separated_I(int v, int w) {
  const std::string f = I(v, w);
  // A value that takes up its whole field has no leading blank: -10 in 3 columns gives "-10", so "
  // -10" is returned, one column wider, and stays apart from its neighbour.
  if (f[0] == ' ' && f.find('*') == std::string::npos) return f;
  return " " + std::to_string(v);
}

std::string Separated_F(float v, int w, int d) {
  const std::string f = F(v, w, d);
  if (f[0] == ' ' && f.find('*') == std::string::npos) return f;
  char buf[64];
  // With 4 decimals the longest finite float takes 1 + 39 + 1 + 4 = 45 characters, which the 64
  // bytes hold.
  std::snprintf(buf, sizeof buf, "%.*f", d, static_cast<double>(v));
  // Drops the sign of a negative value when Shows_Zero accepts its rounded text. The view points
  // into buf, so it has to be copied into a string before the function returns.
  const std::string_view text = buf[0] == '-' && Shows_Zero(buf) ? buf + 1 : buf;
  return " " + std::string(text);
}

// Looks at every atom, not just the four of a printed group, so that a function keeps one number
// format through all its groups.
bool All_Integral(const Irrep_Basis& b, int r, bool imaginary) {
  for (int i = 0; i < 3 * b.N_Atoms; ++i)
    if (!m::Integral_Value(Part(b, r, i, imaginary))) return false;
  return true;
}

std::string Header(int nu, int dim, int count) {
  return " => Basis functions of Representation IRrep(" + I(nu + 1, 2) + ") of dimension " + I(dim, 2) +
         " contained" + I(count, 2) + " times in GAMMA";
}

std::string Atom_Line(const Site_Atom& a) {
  return " -> " + Pad(a.Label, 8) + ": " + F(a.Pos[0], 8, 4) + F(a.Pos[1], 8, 4) + F(a.Pos[2], 8, 4) + "  : " +
         Pad(a.Op_Label, 60);
}

}  // namespace

// The number format is chosen per function from the three components of this atom alone, so one
// line can mix both forms: (1, 0, -1) is written as "  1  0 -1", and (0.5, 0, 1) as three
// decimals. The listing in the report decides over all atoms instead.
std::string Basis_Line(const Irrep_Basis& basis, int j, bool imaginary) {
  std::string line = imaginary ? "BASI" : "BASR";
  for (int r = 0; r < basis.size(); ++r) {
    float v[3];
    for (int c = 0; c < 3; ++c) v[c] = Part(basis, r, 3 * j + c, imaginary);
    line += " ";
    if (m::Integral_Value(v[0]) && m::Integral_Value(v[1]) && m::Integral_Value(v[2]))
      for (float x : v) line += Separated_I(m::Nint(x), 3);
    else
      for (float x : v) line += Separated_F(x, 8, 4);
  }
  return Trim_Right_String(line);
}

void Write_Site_Header(Somneth_Run& run, int s) {
  std::ostream& out = run.report();
  out << "\n" << Rule('-', 80) << "\n";
  out << "\n => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: \n";
  out << "                    Calculation for SITE number: " << I(s + 1, 2) << "\n";
  out << "                (Only non-null functions are written) \n\n";
}

void Write_Site_Closing(Somneth_Run& run) { run.report() << Rule('-', 80) << "\n"; }

void Write_Irrep_Output(Somneth_Run& run, int s, int nu, const Irrep_Basis& basis) {
  std::ostream& out = run.report();
  std::ostream& blk = run.block();
  const std::vector<Site_Atom>& atoms = run.Sites.Sites[static_cast<std::size_t>(s)].Atoms;
  const int na = static_cast<int>(atoms.size());
  const int dim = run.Gk.Irrep_Dims[static_cast<std::size_t>(nu)];
  const int count = run.Site.N_Mag[static_cast<std::size_t>(nu)];
  const int nb = basis.size();
  const std::string plus = "   " + Rule('+', 87);
  out << "\n" << plus << "\n" << Header(nu, dim, count) << "\n" << plus << "\n\n";
  // The atom list belongs to the site, so it is written once, ahead of the first irrep.
  if (nu == 0) {
    blk << "                 X       Y       Z           for site: " << I(s + 1, 2) << "\n";
    for (const Site_Atom& a : atoms) blk << Atom_Line(a) << "\n";
  }
  blk << "\n" << Header(nu, dim, count) << "\n";
  blk << "    Representation number    : " << I(nu + 1, 2) << " for Site: " << I(s + 1, 2) << "\n";
  blk << "    Number of basis functions: " << I(nb, 2) << "\n";
  // An irrep contained count times supplies count * dim functions: dimension 2 contained 3 times
  // gives 6. The comparison warns and goes on in both directions, and it is skipped for irreps of
  // the full group.
  if (!run.Model.Full_Group_Irreps) {
    const int expected = count * dim;
    if (expected < nb) {
      const std::string w = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
      run.console() << w << "\n";
      out << "\n" << w << "\n";
      blk << w << "\n";
    } else if (expected > nb) {
      const std::string w = " => Warning! less basis functions than expected ... continue ...";
      run.console() << w << "\n";
      out << "\n" << w << "\n";
      blk << " => Warning! less basis functions than allowed! \n";
    }
  }

  // The listing, four atoms at a time.
  for (int j1 = 0; j1 < na; j1 += 4) {
    // With ten atoms the groups are 1-4, 5-8 and 9-10. j2 is the exclusive end counted from 0,
    // hence also the number, counted from 1, of the last atom in the group.
    const int j2 = std::min(j1 + 4, na);
    std::string symm = "              SYMM  ", names = "              Atoms:    ";
    for (int j = j1; j < j2; ++j) {
      symm += Trim_Right_String(atoms[static_cast<std::size_t>(j)].Op_Text) + "   ";
      // The name takes 2 + 8 + 8 = 18 columns, the width of one vector below: a bracket, three
      // fields of 5, a bracket and a blank. Changing one width without the other shifts the names
      // off their columns.
      names += "  " + Pad(atoms[static_cast<std::size_t>(j)].Label, 8) + "        ";
    }
    out << symm << "\n" << names << "\n";
    for (int r = 0; r < nb; ++r) {
      for (bool imaginary : {false, true}) {
        // The listing leaves out the imaginary row of a function not flagged complex; the block
        // further down writes its BASI line in any case.
        if (imaginary && !basis.Is_Complex[static_cast<std::size_t>(r)]) continue;
        const bool integral = All_Integral(basis, r, imaginary);
        std::string l = imaginary ? "               Im "
                                  : " BsV(" + I(r + 1, 2) + "," + I(j1 + 1, 2) + ":" + I(j2, 2) + "):Re ";
        for (int j = j1; j < j2; ++j) {
          l += "(";
          for (int c = 0; c < 3; ++c) {
            const float v = Part(basis, r, 3 * j + c, imaginary);
            l += integral ? I(m::Nint(v), 5) : F(v, 5, 2);
          }
          l += ") ";
        }
        out << l << "\n";
      }
    }
    out << " \n";
  }
  out << "\n ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q "
         "....(may be complex!)\n";
  out << "       \n";
  out << "       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related \n";
  out << "       by lattice translations are the following:\n";

  blk << "\n ----- Block-of-lines for PCR start just below this line\n";
  const std::string& sym = run.Model.Spg_Symbol;
  // Just the first character of the symbol is used: "P n m a" gives "P -1". The test for an empty
  // symbol comes before sym[0].
  blk << (sym.empty() ? ' ' : sym[0]) << " -1                           <--Space group symbol for hkl generation\n";
  blk << "! Nsym   Cen  Laue Ireps N_Bas \n";
  // These counts announce what follows: na groups of SYMM, BASR and BASI lines, and nb functions
  // on each BASR and BASI line. They must change together with the loops below.
  blk << I(na, 6) << I(1, 6) << I(1, 6) << I(-1, 6) << I(nb, 6) << "\n";
  blk << "! Real(0)-Imaginary(1) indicator for Ci\n";
  // One line of every indicator, as the engine's control-file reader takes
  // them (and its writer writes them, 12I3).
  for (int r = 0; r < nb; ++r) blk << I(0, 3);
  blk << "\n";
  for (int j = 0; j < na; ++j) {
    const Site_Atom& a = atoms[static_cast<std::size_t>(j)];
    blk << "SYMM " << Pad(a.Op_Text, 60) << "\n";
    out << "\n       SYMM " << Pad(a.Op_Text, 60) << "   Atom: " << Pad(a.Label, 8) << F(a.Pos[0], 8, 4)
        << F(a.Pos[1], 8, 4) << F(a.Pos[2], 8, 4) << "\n";
    blk << Basis_Line(basis, j, false) << "\n";
    blk << Basis_Line(basis, j, true) << "\n";
    out << "       " << Trim_Right_String(Sk_Expression(basis, j)) << "\n";
  }
  if (!basis.Constants.empty()) {
    out << "\n\n        Values of real constants r0,r1,...\n";
    std::string l(10, ' ');
    for (std::size_t k = 0; k < basis.Constants.size(); ++k) {
      // Ten constants go on a line. Without k > 0 a line of blanks would come first, as 0 % 10 is
      // also 0. Lines after the first start without the ten blanks of indentation.
      if (k > 0 && k % 10 == 0) {
        out << l << "\n";
        l.clear();
      }
      l += "    " + Constant_Name(k) + " = " + F(basis.Constants[k], 10, 6);
    }
    out << l << "\n";
    const std::string b7 = "       ";
    out << "\n" << b7
        << " To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs \n";
    out << b7
        << " Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of "
           "exp{+/-2.pi.i.K.T },\n";
    out << b7 << " being T the translation associated to a symmetry operator\n";
    out << b7 << " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...\n";
    out << b7 << " Look for common factors and conjugation operations to further simplify the expressions \n";
  }
  blk << " ----- End-of-block of lines for PCR \n";
}

}  // namespace tools::somneth
