/*
 * Turns a cell, a space group and atoms into QRL text on a stream, each public function falling
 * back to standard output when its stream pointer is null. Write_QRL and Write_QRL_Molecular emit
 * the header block first; the atom table follows, and for a molecular crystal the molecule blocks
 * come after the table of free atoms. Values with an uncertainty pass through Value_Field, which
 * keeps neighbouring fields apart, while molecule values and refinement codes use fixed-width
 * numbers. Nothing is kept between calls, so the output depends only on the arguments.
 */
#include "orbelin/formats/qrl_writer.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/template_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// A value with its uncertainty in a field of `width` columns: the compact
// text padded with blanks, or, when it does not fit, whole and followed by
// one blank so that the next field stays apart.
std::string Value_Field(float value, float sigma, std::size_t width) {
  const std::string t = text::Value_Sigma_Text(value, sigma, 30);
  // The comparison is strict so that at least one blank remains as separator. In 12 columns the
  // text " 5.00000" (8 characters) gets four blanks; a text of exactly 14 characters in a
  // 14-column field goes to the branch below and takes 15.
  if (t.size() < width) return Padded(t, width);
  return t + " ";
}

// The head carries its own trailing blanks and, for a comment line, its leading "!". Six fields of
// 14 columns follow, and the padding of the last one is trimmed off.
std::string Tensor_Line(std::string_view head, const crystal::Tensor6& v,
                        const crystal::Tensor6& s) {
  std::string line(head);
  for (int k = 0; k < 6; ++k) line += Value_Field(v[k], s[k], 14);
  return std::string(text::Trim_Right(line));
}

void Header(std::ostream& out, const crystal::Cell_Type& cell, const symmetry::Spg_Record& spg,
            std::optional<std::string_view> title) {
  // Only the right end is trimmed, so leading blanks of the title survive a round trip.
  if (title) out << "TITLE " << text::Trim_Right(*title) << '\n';
  out << "!  Automatically generated QRL file (Write_QRL)\n";
  out << "!        a           b           c         alpha        beta        gamma\n";
  std::string line = "Cell ";
  for (int k = 0; k < 3; ++k) line += Value_Field(cell.Lengths[k], cell.Lengths_Sigma[k], 12);
  for (int k = 0; k < 3; ++k) line += Value_Field(cell.Angles[k], cell.Angles_Sigma[k], 12);
  out << text::Trim_Right(line) << '\n';
  out << "!     Space Group # " << text::Write_I(spg.Number, 3) << '\n';
  // Both conditions are needed: a symbol left in the record of a group numbered 0 must not be
  // written, because the reader would then look up a symbol instead of using the operators.
  if (spg.Number > 0 && !spg.HM_Symbol.empty()) {
    out << "Spgr  " << Padded(spg.HM_Symbol, 20) << '\n';
  } else {
    // No symbol the reader could rebuild the group from: its operators.
    out << "!  The complete list of operators of the group\n";
    // Multiplicity and the list of texts are separate members, so the loop stops at the smaller of
    // the two and never indexes past the texts.
    for (int k = 0; k < spg.Multiplicity && k < static_cast<int>(spg.Sym_Op_Text.size()); ++k)
      out << "Symm  " << spg.Sym_Op_Text[static_cast<std::size_t>(k)] << '\n';
  }
}

void Atom_Table(std::ostream& out, const crystal::Atom_List& atoms,
                const crystal::Cell_Type& cell) {
  if (atoms.Atoms.empty()) {
    out << "!  No atoms ...\n";
    return;
  }
  // The label column is sized in a first pass over the atoms, with a minimum of 4, so that the
  // numbers line up whatever the longest label is.
  std::size_t longest = 0;
  for (const auto& a : atoms.Atoms) longest = std::max(longest, text::Trim_Right(a.Label).size());
  const std::size_t k = std::max<std::size_t>(longest, 4);
  // With the minimum k of 4 this gives 6 blanks after the "!", which puts the word Atom above the
  // labels. Since k is at least 4, the unsigned arithmetic cannot wrap.
  out << "!" << std::string(5 + k - 3, ' ')
      << "Atom  Type     x/a           y/b           z/c           Biso          Occ           "
         "Spin    Charge    Info\n";
  for (const auto& a : atoms.Atoms) {
    // The label is trimmed exactly as in the measuring pass, so its size is at most k and the
    // blank count k + 1 - size below is at least 1. For k = 4, "O1" gets three blanks in front.
    const std::string label(text::Trim_Right(a.Label));
    const std::string species = a.Sfac_Symbol.empty() ? a.Chem_Symbol : a.Sfac_Symbol;
    std::string line = "Atom   " + std::string(k + 1 - label.size(), ' ') + label + "  " +
                       (species.size() <= 4 ? Padded(species, 5) : species + " ");
    for (int c = 0; c < 3; ++c) line += Value_Field(a.X[c], a.X_Sigma[c], 14);
    line += Value_Field(a.Biso, a.Biso_Sigma, 14);
    line += Value_Field(a.Occ, a.Occ_Sigma, 14);
    // Moment and charge have no uncertainties and use plain 8-column numbers. The "#" is written
    // even when the information text is empty.
    line += text::Write_F(a.Moment, 8, 2) + text::Write_F(a.Charge, 8, 2) + "   #" + a.Info;
    out << text::Trim_Right(line) << '\n';
    // An isotropic atom is complete with its one line; a tensor line after it would make the
    // reader take it as anisotropic.
    if (a.Thermal_Kind != "aniso") continue;
    if (a.Tensor_Kind == "beta") {
      out << Tensor_Line("Beta   ", a.Aniso, a.Aniso_Sigma) << '\n';
      // The uncertainties go through the same conversion as the components. The line starts with
      // "!", so it informs a person while the line above remains the one that is read back.
      out << Tensor_Line("!U_ij  ", crystal::Beta_To_U(a.Aniso, cell),
                         crystal::Beta_To_U(a.Aniso_Sigma, cell))
          << '\n';
    } else if (a.Tensor_Kind == "u_ij") {
      out << Tensor_Line("U_ij  ", a.Aniso, a.Aniso_Sigma) << '\n';
      out << Tensor_Line("!Beta  ", crystal::U_To_Beta(a.Aniso, cell),
                         crystal::U_To_Beta(a.Aniso_Sigma, cell))
          << '\n';
    } else if (a.Tensor_Kind == "b_ij") {
      out << Tensor_Line("B_ij  ", a.Aniso, a.Aniso_Sigma) << '\n';
      out << Tensor_Line("!Beta  ", crystal::B_To_Beta(a.Aniso, cell),
                         crystal::B_To_Beta(a.Aniso_Sigma, cell))
          << '\n';
    }
  }
}

// The atom table works on an Atom_List, so the free atoms are copied into one whose Count agrees
// with its vector.
crystal::Atom_List Free_Atoms(const molecules::Molecular_Crystal& crystal) {
  crystal::Atom_List list;
  // The declared number is limited to 0 and to the atoms really held: N_Free = 5 with three atoms
  // gives 3, and -1 gives 0. The maximum is taken before the cast, as a negative int would become
  // a huge unsigned number.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(crystal.N_Free, 0)),
                                              crystal.Free_Atom.size());
  list.Atoms.assign(crystal.Free_Atom.begin(), crystal.Free_Atom.begin() + static_cast<long>(n));
  list.Count = static_cast<int>(n);
  return list;
}

// Refinement codes in 10 columns with two decimals each; the caller fixes how many there are and
// their order.
std::string Codes_Line(std::initializer_list<float> codes) {
  std::string line;
  for (float c : codes) line += text::Write_F(c, 10, 2);
  return line;
}

std::string Tensor_Values(const crystal::Tensor6& t) {
  std::string line;
  for (float v : t) line += text::Write_F(v, 11, 5);
  return line;
}

void Molecule_Block(std::ostream& out, const molecules::Molecule_Type& m) {
  out << '\n';
  // Without the quotes a name such as "ring A" would be read as two words and shift the coordinate
  // type that follows it.
  const std::string name = m.Name.find(' ') != std::string::npos ? "\"" + m.Name + "\"" : m.Name;
  // "MOLE " has a trailing blank to be as wide as "MOLEX", so the atom count starts in the same
  // column for both.
  out << (m.In_Crystal ? "MOLEX" : "MOLE ") << "  " << text::Write_I(m.Natoms, 3) << "  " << name
      << "  " << m.Coor_Type << '\n';
  if (m.In_Crystal) {
    std::string therm = m.Therm_Type;
    // The code is brought to exactly three characters, which makes the three index tests below
    // valid for a shorter text: "T" becomes "T--" and " L" becomes "-L-".
    therm.resize(3, ' ');
    std::replace(therm.begin(), therm.end(), ' ', '-');
    out << "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles "
           "TypeThermal\n";
    std::string line;
    for (int k = 0; k < 3; ++k) line += text::Write_F(m.Centre[k], 11, 5);
    for (int k = 0; k < 3; ++k) line += text::Write_F(m.Orient[k], 11, 5);
    // Any rotation code other than 'E' is written as 'P', including a blank one.
    out << line << std::string(6, ' ') << (m.Rot_Code == 'E' ? 'E' : 'P') << std::string(10, ' ')
        << therm << '\n';
    out << Codes_Line({m.Centre_Vary[0], m.Centre_Vary[1], m.Centre_Vary[2], m.Orient_Vary[0],
                       m.Orient_Vary[1], m.Orient_Vary[2]})
        << "   ! Refinemencodes\n";
    // Each letter counts only in its own position, and the tensors follow in the order T, L, S
    // that the thermal code announces; leaving out an announced one would make the reader take the
    // next line for it.
    if (therm[0] == 'T') {
      out << Tensor_Values(m.T_Tensor) << "   ! T tensor\n";
      out << Codes_Line(
                 {m.T_Vary[0], m.T_Vary[1], m.T_Vary[2], m.T_Vary[3], m.T_Vary[4], m.T_Vary[5]})
          << '\n';
    }
    if (therm[1] == 'L') {
      out << Tensor_Values(m.L_Tensor) << "   ! L tensor\n";
      out << Codes_Line(
                 {m.L_Vary[0], m.L_Vary[1], m.L_Vary[2], m.L_Vary[3], m.L_Vary[4], m.L_Vary[5]})
          << '\n';
    }
    // The S tensor has nine independent entries, written row by row on one line, with its codes in
    // the same order on the next.
    if (therm[2] == 'S') {
      std::string values, codes;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          values += text::Write_F(m.S_Tensor[i][j], 11, 5);
          codes += text::Write_F(m.S_Vary[i][j], 10, 2);
        }
      out << values << "   ! S tensor\n" << codes << '\n';
    }
  }
  // The cast to unsigned char comes first because toupper is undefined for negative char values.
  // The type only selects the column heading; the coordinates are written as stored.
  const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(m.Coor_Type)));
  switch (type) {
    case 'C':
      out << "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ \n";
      break;
    case 'F':
      out << "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ \n";
      break;
    case 'S':
      out << "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ \n";
      break;
    case 'Z':
      out << "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ \n";
      break;
    default:
      out << "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ \n";
  }
  const std::size_t n = static_cast<std::size_t>(std::max(m.Natoms, 0));
  // The loop is bounded by the declared count and by the labels held, so a too large Natoms does
  // not run past the label list.
  for (std::size_t i = 0; i < n && i < m.Atom_Label.size(); ++i) {
    std::string line = Padded(m.Atom_Label[i], 20) + "  " + Padded(m.Atom_Type[i], 4);
    for (int k = 0; k < 3; ++k) line += text::Write_F(m.Coor[i][k], 12, 5);
    for (int k = 0; k < 3; ++k) line += text::Write_I(m.Conn[i][k], 4);
    line += text::Write_F(m.Biso[i], 12, 5) + text::Write_F(m.Occ[i], 12, 5);
    // One non-zero code is enough to mark the atom. All five codes are then written, zeros
    // included, because the reader finds them by position.
    const bool vary = m.Coor_Vary[i] != Vec3F{} || m.Biso_Vary[i] != 0.0f || m.Occ_Vary[i] != 0.0f;
    out << line << (vary ? "  VARY" : "") << '\n';
    if (vary)
      out << Codes_Line({m.Coor_Vary[i][0], m.Coor_Vary[i][1], m.Coor_Vary[i][2], m.Biso_Vary[i],
                         m.Occ_Vary[i]})
          << '\n';
  }
}

}  // namespace

void Write_QRL(std::ostream* out, const crystal::Cell_Type& cell, const symmetry::Spg_Record& spg,
               const crystal::Atom_List& atoms, std::optional<std::string_view> title) {
  std::ostream& o = out ? *out : std::cout;
  Header(o, cell, spg, title);
  Atom_Table(o, atoms, cell);
}

void Write_QRL_Atoms(const crystal::Atom_List& atoms, std::ostream* out,
                     const crystal::Cell_Type& cell) {
  Atom_Table(out ? *out : std::cout, atoms, cell);
}

void Write_QRL_Molecular(std::ostream* out, const molecules::Molecular_Crystal& crystal,
                         std::optional<std::string_view> title) {
  std::ostream& o = out ? *out : std::cout;
  Header(o, crystal.Cell, crystal.Space_Group, title);
  // The resolved stream is passed on, so a null argument sends both parts to standard output.
  Write_QRL_Atoms_Molecules(crystal, &o);
}

void Write_QRL_Atoms_Molecules(const molecules::Molecular_Crystal& crystal, std::ostream* out) {
  std::ostream& o = out ? *out : std::cout;
  const crystal::Atom_List free = Free_Atoms(crystal);
  // The count is tested here because Atom_Table would write its "No atoms" comment for an empty
  // list; Write_QRL_Free_Atoms has no such test and does write it.
  if (free.Count > 0) Atom_Table(o, free, crystal.Cell);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(crystal.N_Mol, 0)),
                                              crystal.Mol.size());
  for (std::size_t k = 0; k < n; ++k) Molecule_Block(o, crystal.Mol[k]);
}

void Write_QRL_Free_Atoms(const molecules::Molecular_Crystal& crystal, std::ostream* out) {
  Atom_Table(out ? *out : std::cout, Free_Atoms(crystal), crystal.Cell);
}

}  // namespace orbelin::formats
