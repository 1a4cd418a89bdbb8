/*
 * Chooses atom labels that the engine reads as one rigid body and writes the body's blocks in up
 * to three internal descriptions. Rigid_Body_Labels cuts the molecule's labels to four characters,
 * lets Body_Fault judge them and numbers the atoms anew when they do not pass. Its labels are then
 * handed to Write_Rigid_Body_Lines, which writes one block for each internal description that did
 * not fail. A block mixes two sources: positions from the fractional description, internal
 * coordinates from its own.
 */
#include "tools/ferrindo/blocks.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "orbelin/text/edit_descriptors.h"

namespace tools::ferrindo {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

bool Failed(const std::vector<int>& failed, int description) {
  return std::find(failed.begin(), failed.end(), description) != failed.end();
}

namespace {

// How the engine reads a label of a rigid-body phase: the letters before
// its first digit and the number they are followed by.  `plain` when the
// label is one or two letters and a number, which every reader of the
// engine takes the same way.
struct Label_Reading {
  std::string letters;
  int number = 0;
  bool has_number = false, plain = false;
};

// Takes the leading non-digits as letters, then the digits after them. "Fe12" gives Fe and 12 and
// is plain; "Fe12a" gives the same parts but is not plain, because a character is left over.
Label_Reading Read_Label(const std::string& label) {
  Label_Reading r;
  std::size_t j = 0;
  while (j < label.size() && !std::isdigit(static_cast<unsigned char>(label[j]))) ++j;
  r.letters = label.substr(0, j);
  std::size_t k = j;
  // The bound stops the number before an int can overflow: the last digit is added to at most
  // 99999, so the result never exceeds 999999. Digits left unread make the label not plain.
  for (; k < label.size() && std::isdigit(static_cast<unsigned char>(label[k])) && r.number < 100000; ++k)
    r.number = r.number * 10 + (label[k] - '0');
  r.has_number = k > j;
  bool letters = !r.letters.empty() && r.letters.size() <= 2;
  // The letters were found only as "not digits", so a label such as "C_1" has to be refused here.
  for (char c : r.letters) letters = letters && std::isalpha(static_cast<unsigned char>(c));
  r.plain = letters && r.has_number && k == label.size();
  return r;
}

// Why the labels, cut to the block's four characters, are not read as one
// body (empty when they are).
std::string Body_Fault(const std::vector<std::string>& labels) {
  if (labels.empty()) return {};
  const Label_Reading first = Read_Label(labels[0]);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& l = labels[i];
    const Label_Reading r = Read_Label(l);
    // Comes first, as the number and letters tested below mean something only for a plain label.
    if (!r.plain)
      return l + " is not one or two letters and a number within the block's 4 characters";
    if (i == 0) {
      if (r.number != 1) return "the first atom, " + l + ", is not numbered 1, which starts a body";
      continue;
    }
    // Past the first atom the number has to be above 1 and the letters the same, upper and lower
    // case told apart. C1, C2, C1 fails at its third label; C1, C3 passes, since gaps do not
    // matter.
    if (r.number == 0) return l + " is numbered 0: the engine would read it as a free atom";
    if (r.number == 1) return l + " is numbered 1: the engine would start a second body there";
    if (r.letters != first.letters)
      return l + " has the letters " + r.letters + ", not the " + first.letters + " of " + labels[0] +
             ": the engine would stop with \"Atoms in a group must have the same label\"";
  }
  return {};
}

// Cuts or pads to exactly `width` characters, so that the columns after it keep their place.
std::string Column(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// Makes the refinement codes: n zeros in fields as wide as the values they stand under.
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

void Write_Block(const Block& b, const orbelin::molecules::Molecule_Type& frac,
                 const std::vector<std::string>& labels, std::ostream& out) {
  const auto& d = *b.d;
  out << '\n' << b.title << "\n\n";
  out << "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n";
  out << b.comment << '\n';
  // The smallest of the three counts, so no list is read past its end.
  const int n = std::min({d.Natoms, frac.Natoms, static_cast<int>(labels.size())});
  for (int k = 0; k < n; ++k) {
    const std::size_t a = static_cast<std::size_t>(k);
    out << Column(labels[a], 4) << ' ' << Column(d.Atom_Type[a], 4) << "  ";
    for (int c = 0; c < 3; ++c) out << Write_F(frac.Coor[a][c], 9, 5);
    // The first atom takes B and occupancy from the fractional description, the others from the
    // block's own.
    const std::vector<float>& biso = k == 0 ? frac.Biso : d.Biso;
    const std::vector<float>& occ = k == 0 ? frac.Occ : d.Occ;
    out << Write_F(biso[a], 9, 5) << Write_F(occ[a], 9, 5);
    const auto& x = d.Coor[a];
    if (k == 0) {
      // Orient holds phi, theta, chi in that order, while the heading wants THETA before PHI;
      // hence index 1 before index 0.
      out << Write_F(b.p6, 9, 5) << Write_F(d.Orient[1], 9, 3) << Write_F(d.Orient[0], 9, 3)
          << Write_I(0, 3) << '\n';
      // Eleven blanks are the width of label, type and gaps, which puts the codes under the x
      // column.
      out << std::string(11, ' ') << Zeros(8) << '\n';
      out << "  " << Write_F(x[0], 9, 5) << Write_F(x[1], 9, 3) << Write_F(x[2], 9, 3);
      for (int c = 0; c < 3; ++c) out << Write_F(d.Centre[c], 9, 5);
      out << Write_F(d.Orient[2], 9, 3) << Write_F(0.0, 9, 3) << Write_I(1, 6) << Write_I(b.kind, 6)
          << '\n';
      out << "  " << Zeros(7) << '\n';
    } else {
      if (b.zmatrix) {
        // Both forms fill 27 characters, the width of P6, THETA and PHI on the first atom's line,
        // so the last zero falls under Spc.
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

// `number` is the molecule's place counted from 1 and picks the second letter of new labels.
Body_Labels Rigid_Body_Labels(const orbelin::molecules::Molecule_Type& molecule, int number) {
  Body_Labels b;
  const auto n = static_cast<std::size_t>(std::max(molecule.Natoms, 0));
  for (std::size_t i = 0; i < n && i < molecule.Atom_Label.size(); ++i)
    b.labels.push_back(molecule.Atom_Label[i].substr(0, 4));
  // The cut labels are judged, not the full ones: "C1001" counts as C100.
  b.fault = Body_Fault(b.labels);
  if (b.fault.empty()) return b;
  if (n > 999) {
    b.labels.clear();
    b.fault = "its " + std::to_string(n) + " atoms are more than the 999 that labels of 4 characters number";
    return b;
  }
  // Letters and number have to fit in four characters, so three digits leave room for M alone.
  // Molecule 2 with 12 atoms gets MB1 to MB12; from molecule 26 on the second letter stays Z.
  const std::string letters =
      n > 99 ? std::string("M") : std::string("M") + static_cast<char>('A' + std::clamp(number, 1, 26) - 1);
  for (std::size_t i = 0; i < n; ++i) b.labels[i] = letters + std::to_string(i + 1);
  return b;
}

void Write_Rigid_Body_Lines(const Work_Molecules& work, const std::vector<int>& failed,
                            const std::vector<std::string>& labels, std::ostream& out) {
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
  // In the same order as `blocks`, since one index serves both arrays.
  const int description[] = {Spherical, Cartesian, Zmatrix};
  for (int b = 0; b < 3; ++b)
    if (!Failed(failed, description[b])) Write_Block(blocks[b], work.fractional, labels, out);
}

}  // namespace tools::ferrindo
