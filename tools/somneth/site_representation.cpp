/*
 * Applies the operators of G_k to the atoms of one site, finds where each atom lands modulo the
 * lattice, and derives characters and labels from that. Site_Calculations stores images, returning
 * vectors and phases in run.Site and prints them operator by operator. Check_Sublattice and
 * Label_Site_Atoms work the other way round, looking for the operator that takes the first atom to
 * each listed one. All of them read run.Gk and a site with at least one atom, so both must be
 * filled beforehand.
 */
#include "tools/somneth/site_representation.h"

#include <cmath>
#include <ostream>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

constexpr double two_pi = 2.0 * 3.14159265358979323846;

// Computes R x + t without bringing the result back into the cell; the callers need the raw image
// to obtain the lattice translation.
Vec3F Apply(const Mat3I& r, const Vec3F& t, const Vec3F& x) {
  Vec3F y{};
  for (int c = 0; c < 3; ++c)
    y[c] = static_cast<float>(r[c][0]) * x[0] + static_cast<float>(r[c][1]) * x[1] +
           static_cast<float>(r[c][2]) * x[2] + t[c];
  return y;
}

Vec3F Minus(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3F Plus(const Vec3F& a, const Vec3F& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

std::string Letter(const Somneth_Run& run) { return std::string(1, run.Model.Lattice_Char); }

std::string Vec_F(const Vec3F& v, int w, int d) { return F(v[0], w, d) + F(v[1], w, d) + F(v[2], w, d); }

}  // namespace

// The first atom that differs from p by a lattice translation wins. If none does, m and a still
// get usable values from the last atom, so a caller can finish its listing, but it has to look at
// the return value.
bool Find_Image_Atom(Somneth_Run& run, int s, const Vec3F& p, int& m, Vec3F& a) {
  const std::vector<Site_Atom>& atoms = run.Sites.Sites[static_cast<std::size_t>(s)].Atoms;
  for (std::size_t j = 0; j < atoms.size(); ++j) {
    a = Minus(atoms[j].Pos, p);
    if (orbelin::symmetry::Is_Lattice_Translation(a, Letter(run))) {
      m = static_cast<int>(j);
      return true;
    }
  }
  m = static_cast<int>(atoms.size()) - 1;
  a = Minus(atoms.back().Pos, p);
  const std::string line = " => Warning! no returning vector found for atom at: " + Vec_F(p, 8, 4);
  run.console() << line << "\n";
  run.report() << line << "\n subsequent calculations are wrong!!!\n";
  run.report() << " => Check the list of atoms in your input file!\n";
  return false;
}

void Site_Calculations(Somneth_Run& run, int s) {
  Tolerance_Scope tolerance(0.001f);
  const Gk_Irreps& gk = run.Gk;
  const Input_Model& model = run.Model;
  const std::vector<Site_Atom>& atoms = run.Sites.Sites[static_cast<std::size_t>(s)].Atoms;
  const int na = static_cast<int>(atoms.size());
  Site_Analysis& sa = run.Site;
  // The permutation characters are built up with += below, so they have to start from the zeros
  // set here for each site.
  sa.Reset(gk.N_Gk_Ops, na, gk.N_Irreps);
  std::ostream& out = run.report();
  out << "\n\n     CALCULATIONS FOR SITE :" << I(s + 1, 2) << "\n\n";
  out << Rule('=', 80) << "\n";
  out << "       Sym.Op.     Atoms Numbers, phases and returning Vectors\n";
  out << "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM \n";
  out << Rule('=', 80) << "\n";
  const bool real = model.K_Equiv_Minus_K;
  const Vec3F& k = model.Kvec;
  for (int g = 0; g < gk.N_Gk_Ops; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    const Mat3I& r = gk.Gk_Op_Rot[gi];
    const std::string rot_text = Pad(orbelin::symmetry::Rotation_Element_Label_Text(r), 30);
    // An axial vector takes the determinant as an extra factor: a mirror has trace 1 and
    // determinant -1, so its character is 1 for polar vectors and -1 for axial ones. The axial
    // case needs Gk_Op_Det filled, because Reset leaves 0 there and the whole matrix would vanish.
    const int f = model.Polar_Vectors == 1 ? 1 : gk.Gk_Op_Det[gi];
    Mat3I& vm = sa.Vector_Matrix[gi];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) vm[i][j] = f * r[i][j];
    sa.Chi_Vector[gi] = static_cast<float>(vm[0][0] + vm[1][1] + vm[2][2]);
    const std::string vec_text = Pad(orbelin::symmetry::Rotation_Moment_Text(vm), 19);
    for (int j = 0; j < na; ++j) {
      const Vec3F p = Apply(r, gk.Gk_Op_Trans[gi], atoms[static_cast<std::size_t>(j)].Pos);
      int m = 0;
      Vec3F a{};
      if (!Find_Image_Atom(run, s, p, m, a)) sa.Missing_Return_Vector = true;
      // The phase is in turns and is not reduced to one turn: k = (0.5, 0, 0) with a = (-1, 0, 0)
      // gives -0.5.
      const float phi = k[0] * a[0] + k[1] * a[1] + k[2] * a[2];
      sa.Image_Atom[sa.at(g, j)] = m;
      sa.Return_Vector[sa.at(g, j)] = a;
      sa.Return_Phase[sa.at(g, j)] = phi;
      if (!real) {
        // An atom that moves to another one sits off the diagonal of the permutation matrix and
        // adds nothing to the trace. For an atom that stays with phi = -0.5 the angle is pi, which
        // adds -1 to the real part.
        if (m == j) {
          const double ang = -two_pi * static_cast<double>(phi);
          sa.Chi_Perm_Re[gi] = static_cast<float>(sa.Chi_Perm_Re[gi] + std::cos(ang));
          sa.Chi_Perm_Im[gi] = static_cast<float>(sa.Chi_Perm_Im[gi] + std::sin(ang));
        }
      } else {
        // When k is equivalent to -k, k.a is a whole or half number of turns for a lattice vector
        // a, so the cosine is 1 or -1 and rounding removes the float error. A value that rounds to
        // 0 leaves the sign as it was and adds nothing.
        const double c = std::round(std::cos(two_pi * static_cast<double>(phi)));
        if (c > 0) sa.Phase_Sign[static_cast<std::size_t>(j)] = '+';
        if (c < 0) sa.Phase_Sign[static_cast<std::size_t>(j)] = '-';
        if (m == j) sa.Chi_Perm_Re[gi] += static_cast<float>(c);
      }
    }

    out << " " << Pad(gk.Gk_Op_Name[gi], 10) << ": " << Pad(gk.Gk_Op_Symbol[gi], 30) << " : " << rot_text << "\n";
    // The atoms four to a line: the first group, then the further ones.
    const int groups = 1 + static_cast<int>(static_cast<double>(na) / 4.0001);
    // The divisor slightly above 4 avoids an empty extra group at multiples of 4: 4 atoms give 1 +
    // 0 = 1 group, 5 give 1 + 1 = 2 and 8 also give 2.
    for (int q = 0; q < groups; ++q) {
      const int j1 = 4 * q, j2 = std::min(4 * q + 4, na);
      if (j1 >= j2) break;
      std::string images = q == 0 ? "       Atoms:" : "           ";
      for (int j = j1; j < j2; ++j)
        images += I(sa.Image_Atom[sa.at(g, j)] + 1, j == j1 ? (q == 0 ? 11 : 13) : 16);
      out << images << "\n";
      std::string ph;
      if (!real) {
        ph = "       Phase:";
        for (int j = j1; j < j2; ++j) ph += F(sa.Return_Phase[sa.at(g, j)], 13, 4) + "   ";
      } else {
        ph = "       Phase:          ";
        for (int j = j1; j < j2; ++j) {
          if (j > j1) ph += std::string(15, ' ');
          // Phase_Sign has one entry per atom, not per operator, so it must be printed before the
          // next operator overwrites it.
          ph += sa.Phase_Sign[static_cast<std::size_t>(j)];
        }
      }
      out << ph << "\n";
      std::string vec = "      Vector:";
      for (int j = j1; j < j2; ++j) vec += "    " + Vec_F(sa.Return_Vector[sa.at(g, j)], 4, 1);
      out << vec << "\n";
    }
    out << "      Vector Representation: " << vec_text << "\n";
    // The character of the total representation, Chr(T) and Chi(T), is the product of the vector
    // and permutation characters, because the total is their direct product.
    const float cv = sa.Chi_Vector[gi], cr = sa.Chi_Perm_Re[gi], ci = sa.Chi_Perm_Im[gi];
    if (!real)
      out << "     " << " Ch(V): " << F(cv, 6, 3) << " Chr(P): " << F(cr, 6, 3) << " Chi(P): " << F(ci, 6, 3)
          << " Chr(T): " << F(cv * cr, 6, 3) << " Chi(T): " << F(cv * ci, 6, 3) << "\n";
    else
      out << "     " << " Ch(V): " << F(cv, 4, 1) << "  Chr(P): " << F(cr, 4, 1) << "  Chr(T): " << F(cv * cr, 4, 1)
          << "\n";
    out << Rule('-', 80) << "\n";
  }
}

// Each operator can claim one atom at most, the first unassigned one that its image of atom 0
// matches modulo the lattice. An atom that repeats another modulo the lattice therefore needs a
// second operator with the same image.
void Check_Sublattice(Somneth_Run& run, int s) {
  const Gk_Irreps& gk = run.Gk;
  std::vector<Site_Atom>& atoms = run.Sites.Sites[static_cast<std::size_t>(s)].Atoms;
  const Vec3F x1 = atoms[0].Pos;
  std::vector<bool> assigned(atoms.size(), false);
  std::size_t count = 0;
  for (int g = 0; g < gk.N_Gk_Ops && count < atoms.size(); ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    const Vec3F p = Apply(gk.Gk_Op_Rot[gi], gk.Gk_Op_Trans[gi], x1);
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      if (assigned[j]) continue;
      const Vec3F a = Minus(atoms[j].Pos, p);
      if (!orbelin::symmetry::Is_Lattice_Translation(a, Letter(run))) continue;
      assigned[j] = true;
      ++count;
      atoms[j].Op_Label =
          Pad("(" + Trim_Right_String(gk.Gk_Op_Symbol[gi]) + ")" + " + " + Trim_Right_String(orbelin::text::Vector_Fraction_Text(a)), 60);
      // Adding a to the translation makes the text describe the operator that lands on the listed
      // position itself, not on an equivalent one. If the image is at -0.1 and the atom at 0.9, a
      // is 1 along that axis.
      atoms[j].Op_Text = orbelin::text::Remove_Blanks(
          orbelin::symmetry::SymOp_To_Text(gk.Gk_Op_Rot[gi], Plus(gk.Gk_Op_Trans[gi], a)));
      break;
    }
  }
  if (count == atoms.size()) return;
  // All unassigned atoms are gathered into one message before the stop, so a single run shows
  // every position that does not fit.
  std::vector<std::string> lines = {"", "", " Fatal error: analysis for site " + I(s + 1, 2)};
  for (std::size_t j = 0; j < atoms.size(); ++j)
    if (!assigned[j])
      lines.push_back(" => The atom at (" + Vec_F(atoms[j].Pos, 8, 4) +
                      ") does not belong to the same sublattice as that of (" + Vec_F(x1, 8, 4) + ")");
  lines.push_back(" => The program has finished with errors!");
  Fatal(run, lines);
}

void Label_Site_Atoms(Somneth_Run& run, int s) {
  const Gk_Irreps& gk = run.Gk;
  std::vector<Site_Atom>& atoms = run.Sites.Sites[static_cast<std::size_t>(s)].Atoms;
  const Vec3F x1 = atoms[0].Pos;
  std::vector<Vec3F> centring = run.Spg().Centring_Vectors;
  // A zero vector stands in for an empty list, so that each operator is tried at least once.
  if (centring.empty()) centring.push_back({0.0f, 0.0f, 0.0f});
  std::vector<bool> assigned(atoms.size(), false);
  std::size_t count = 0;
  for (int g = 0; g < gk.N_Gk_Ops; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    for (const Vec3F& v : centring) {
      Vec3F y = Plus(Apply(gk.Gk_Op_Rot[gi], gk.Gk_Op_Trans[gi], x1), v);
      Vec3F shift{};
      for (int c = 0; c < 3; ++c) shift[c] = Into_Cell(y[c]);
      // The label must account for both translations applied to the raw image, the centring vector
      // and the shift into the cell; together they lead from R x1 + t to y.
      const Vec3F total = Plus(v, shift);
      for (std::size_t j = 0; j < atoms.size(); ++j) {
        if (assigned[j]) continue;
        const Vec3F& x = atoms[j].Pos;
        // This is a direct comparison, not one modulo the lattice: 0.999 and 0.0 along one axis do
        // not match although they are close across the cell edge. Hence the need for positions
        // inside the cell.
        if (std::fabs(x[0] - y[0]) + std::fabs(x[1] - y[1]) + std::fabs(x[2] - y[2]) >= 0.002f) continue;
        assigned[j] = true;
        ++count;
        atoms[j].Op_Label =
            Pad("(" + Trim_Right_String(gk.Gk_Op_Symbol[gi]) + ")" + " + " + Trim_Right_String(orbelin::text::Vector_Fraction_Text(total)), 60);
        atoms[j].Op_Text = orbelin::text::Remove_Blanks(
            orbelin::symmetry::SymOp_To_Text(gk.Gk_Op_Rot[gi], Plus(gk.Gk_Op_Trans[gi], total)));
        break;
      }
      // Later pairs could only repeat positions that already have a label.
      if (count == atoms.size()) return;
    }
  }
}

}  // namespace tools::somneth
