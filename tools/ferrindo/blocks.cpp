#include "tools/ferrindo/blocks.h"

#include <algorithm>
#include <string>

#include "orbelin/text/edit_descriptors.h"

namespace tools::ferrindo {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

bool Failed(const std::vector<int>& failed, int description) {
  return std::find(failed.begin(), failed.end(), description) != failed.end();
}

namespace {

std::string Column(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

std::string Zeros(int n, int width = 9) {
  std::string s;
  for (int k = 0; k < n; ++k) s += Write_F(0.0, width, 2);
  return s;
}

struct Block {
  const orbelin::molecules::Molecule_Type* d;
  const char* title;
  const char* comment;
  float p6;
  int kind;
  bool zmatrix;
};

void Write_Block(const Block& b, const orbelin::molecules::Molecule_Type& frac, std::ostream& out) {
  const auto& d = *b.d;
  out << '\n' << b.title << "\n\n";
  out << "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n";
  out << b.comment << '\n';
  const int n = std::min(d.Natoms, frac.Natoms);
  for (int k = 0; k < n; ++k) {
    const std::size_t a = static_cast<std::size_t>(k);
    out << Column(d.Atom_Label[a], 4) << ' ' << Column(d.Atom_Type[a], 4) << "  ";
    for (int c = 0; c < 3; ++c) out << Write_F(frac.Coor[a][c], 9, 5);
    const std::vector<float>& biso = k == 0 ? frac.Biso : d.Biso;
    const std::vector<float>& occ = k == 0 ? frac.Occ : d.Occ;
    out << Write_F(biso[a], 9, 5) << Write_F(occ[a], 9, 5);
    const auto& x = d.Coor[a];
    if (k == 0) {
      out << Write_F(b.p6, 9, 5) << Write_F(d.Orient[1], 9, 3) << Write_F(d.Orient[0], 9, 3)
          << Write_I(0, 3) << '\n';
      out << std::string(11, ' ') << Zeros(8) << '\n';
      out << "  " << Write_F(x[0], 9, 5) << Write_F(x[1], 9, 3) << Write_F(x[2], 9, 3);
      for (int c = 0; c < 3; ++c) out << Write_F(d.Centre[c], 9, 5);
      out << Write_F(d.Orient[2], 9, 3) << Write_F(0.0, 9, 3) << Write_I(1, 6) << Write_I(b.kind, 6)
          << '\n';
      out << "  " << Zeros(7) << '\n';
    } else {
      if (b.zmatrix) {
        out << std::string(8, ' ');
        for (int c = 0; c < 3; ++c) out << Write_I(d.Conn[a][c], 4);
        out << std::string(7, ' ') << Write_I(0, 3) << '\n';
      } else {
        out << std::string(20, ' ') << " 0 0 0 " << Write_I(0, 3) << '\n';
      }
      out << std::string(11, ' ') << Zeros(5) << '\n';
      out << "  " << Write_F(x[0], 9, 5) << Write_F(x[1], 9, 3) << Write_F(x[2], 9, 3) << '\n';
      out << "  " << Zeros(3) << '\n';
    }
  }
}

}  // namespace

void Write_Rigid_Body_Lines(const Work_Molecules& work, const std::vector<int>& failed,
                            std::ostream& out) {
  if (Failed(failed, Fractional)) {
    out << "\n => No rigid-body block: the fractional coordinates of the molecule could not be "
           "obtained\n";
    return;
  }
  const char* internal =
      "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND";
  const Block blocks[] = {
      {&work.spherical, " => Spherical internal coordinates r,the,phi", internal, 1.0f, 0, false},
      {&work.cartesian, " => Cartesian internal coordinates xc,yc,zc", internal, 1.0f, 1, false},
      {&work.zmatrix, " => Z-matrix type: distance - bond angle - torsion angle",
       "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND",
       4.0f, 3, true}};
  const int description[] = {Spherical, Cartesian, Zmatrix};
  for (int b = 0; b < 3; ++b)
    if (!Failed(failed, description[b])) Write_Block(blocks[b], work.fractional, out);
}

}  // namespace tools::ferrindo
