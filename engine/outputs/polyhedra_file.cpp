// The polyhedra-drawing input file (.sch) of a phase, in one of two keyword
// formats: atoms with labels, every operator as numbers and the centring and
// inversion as duplication lines (Jvi 1); or fixed drawing parameters with
// the atoms named by element and number and the group by its symbol (Jvi 2).
#include <fstream>
#include <string>

#include "engine/outputs/outputs.h"
#include "engine/run/boxes.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// Cuts a longer text as well as padding a shorter one, so the columns after it stay in place.
std::string fixed(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The first character that is neither blank nor minus, in upper case, so "-I 4 2" gives I. An
// empty symbol gives P, which adds no centring lines.
char Lattice_Letter(std::string_view symbol) {
  for (char c : symbol)
    if (c != ' ' && c != '-') return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 'P';
}

// One line for each centring translation beyond the identity: three for F, two for R (obverse
// setting on hexagonal axes), none for a letter not listed.
std::vector<std::string> Centring_Duplication_Lines(char letter) {
  switch (letter) {
    case 'A': return {"DUPL X, 1/2+Y, 1/2+Z    "};
    case 'B': return {"DUPL 1/2+X, Y, 1/2+Z    "};
    case 'C': return {"DUPL 1/2+X, 1/2+Y, Z    "};
    case 'I': return {"DUPL 1/2+X, 1/2+Y, 1/2+Z"};
    case 'R': return {"DUPL 1/3+X, 2/3+Y, 2/3+Z", "DUPL 2/3+X, 1/3+Y, 1/3+Z"};
    case 'F': return {"DUPL X, 1/2+Y, 1/2+Z    ", "DUPL 1/2+X, Y, 1/2+Z    ", "DUPL 1/2+X, 1/2+Y, Z    "};
    default: return {};
  }
}

// The padding to six characters keeps the indexing and substr calls in range for short labels.
// "O12" gives "O" and "12 ", "Fe1" gives "Fe" and "1 "; a label with no digit in its second or
// third place, such as "Cu", gets number 1. Element and number together fill four columns, so the
// coordinates line up.
std::pair<std::string, std::string> Element_And_Number(std::string_view label) {
  std::string L = fixed(std::string(label), 6);
  if (digit(L[1])) return {L.substr(0, 1), L.substr(1, 3)};
  if (digit(L[2])) return {L.substr(0, 2), L.substr(2, 2)};
  return {L.substr(0, 2), " 1"};
}

void Write_Polyhedra_File(Run_Context& rc, std::ostream& out, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  const std::array<float, 6> cell = m.phase_pattern(p, 1).Phase_Cell;
  const std::string name = fixed(ph.Name, 70), symbol = fixed(ph.Symbol, 20);
  std::string cell_text = "CELL ";
  for (float v : cell) cell_text += Write_F(v, 10, 4);
  // The atoms of all phases stand in one list counted from 1, so those of phase p start after the
  // atoms of the phases before it.
  const int first = m.atoms_before(p) + 1;
  auto xyz = [&](const model::Atom_Record& a) {
    return Write_F(a.P(model::Atom_Column::X), 10, 5) + Write_F(a.P(model::Atom_Column::Y), 10, 5) +
           Write_F(a.P(model::Atom_Column::Z), 10, 5);
  };
  // The sign of Jvi does not matter here, and any value other than 1 or -1 takes the drawing form
  // below.
  if (std::abs(ph.Jvi) == 1) {
    out << "TITL " << name << '\n';
    out << "Remark: " << symbol << '\n';
    out << cell_text << '\n';
    // The atom lines are one record: a phase without atoms leaves it empty.
    if (ph.Nat < 1) out << '\n';
    for (int i = first; i < first + ph.Nat; ++i)
      out << "ATOM " << fixed(m.atom(i).Label, 6) << ' ' << xyz(m.atom(i)) << '\n';
    // Nsym is capped by the operators held, so the loop cannot read past the list.
    const int nsym = std::min(ph.Nsym, static_cast<int>(ph.Spg.Sym_Op.size()));
    for (int s = 0; s < nsym; ++s) {
      const auto& op = ph.Spg.Sym_Op[static_cast<std::size_t>(s)];
      out << "SYMM ";
      // Each row of the operator puts its translation before its three rotation terms.
      for (std::size_t i = 0; i < 3; ++i) {
        out << Write_F(op.Tr[i], 12, 6);
        for (std::size_t j = 0; j < 3; ++j) out << Write_I(op.Rot[i][j], 4);
      }
      out << '\n';
    }
    // 1-X,1-Y,1-Z is the inversion at the origin moved by one whole cell along each axis.
    if (ph.Cen == 2) out << "DUPL  1-X,1-Y,1-Z\n";
    for (const std::string& l : Centring_Duplication_Lines(Lattice_Letter(ph.Symbol))) out << l << '\n';
    out << "BOX    0.05  0.05  0.05\nADD\nEND\n";
    return;
  }
  out << "TITL " << name << "   " << Lattice_Letter(ph.Symbol) << '\n';
  out << cell_text << '\n';
  out << "SPGR " << symbol << '\n';
  for (const char* l : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                        "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                        "PARA 1 1 1 1 1 1 1 3.3", "END"})
    out << l << '\n';
  // In this form the atom lines come after the END keyword.
  for (int i = first; i < first + ph.Nat; ++i) {
    const auto [element, number] = Element_And_Number(m.atom(i).Label);
    out << element << ' ' << number << xyz(m.atom(i)) << '\n';
  }
}

void Write_Polyhedra_File(Run_Context& rc, int p) {
  run::Open_Run_File(rc, 15, 0, p);
  // A failed opening is told in a warning box and ends the call before anything is written.
  if (rc.Engine_Error.flag) {
    run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
    return;
  }
  if (std::fstream* out = run::Channel_Stream(rc, run::Polyhedra_Channel)) Write_Polyhedra_File(rc, *out, p);
  run::Close_Channel(rc, run::Polyhedra_Channel);
}

}  // namespace engine::outputs
