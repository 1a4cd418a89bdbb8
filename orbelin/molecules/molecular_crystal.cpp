/*
 * Sizes a crystal record and writes it out as text. The full report joins the cell, the space
 * group, the free-atom table and one report per molecule, in that order, with lines holding a
 * single blank between them. N_Free and N_Mol decide how much is shown, limited to what the
 * vectors hold.
 */
#include "orbelin/molecules/molecular_crystal.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "orbelin/molecules/molecule_report.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::molecules {

void Init_Molecular_Crystal(Molecular_Crystal& c, int n_free, int n_mol) {
  // This also drops the cell and the space group, so they have to be set after the call.
  c = Molecular_Crystal{};
  if (n_mol > 0) {
    c.N_Mol = n_mol;
    c.Mol.resize(static_cast<std::size_t>(n_mol));
  }
  if (n_free > 0) {
    c.N_Free = n_free;
    c.Free_Atom.resize(static_cast<std::size_t>(n_free));
    for (crystal::Atom_Record& a : c.Free_Atom) crystal::Clear_Atom_Record(a);
  }
}

void Write_Free_Atoms(std::span<const crystal::Atom_Record> atoms, int n, std::ostream& out) {
  out << " \n => Number of Free Atoms: " << text::Write_I(n, 4) << "\n \n";
  out << "     Atom      Chem        x/a        y/b        z/c       Occ     Biso\n";
  out << "    " << std::string(68, '=') << '\n';
  // The heading prints n as given while the rows are limited to the span: n = 5 with two atoms
  // prints 5 and two rows.
  const int shown = std::clamp(n, 0, static_cast<int>(atoms.size()));
  for (int i = 0; i < shown; ++i) {
    const crystal::Atom_Record& a = atoms[static_cast<std::size_t>(i)];
    // The label in its 20 columns, overwritten from column 16 by the
    // symbol's two and from column 21 by the numbers.
    std::string label = a.Label, symbol = a.Chem_Symbol;
    label.resize(20, ' ');
    // Padding makes a one-letter symbol cover column 17 as well, where a character of a long label
    // would otherwise show.
    symbol.resize(2, ' ');
    out << text::Write_Formatted("(t5,a,t16,a,t21,5f11.4)",
                                 {label, symbol, a.X[0], a.X[1], a.X[2], a.Occ, a.Biso})
        << '\n';
  }
}

void Write_Molecular_Crystal(const Molecular_Crystal& c, std::ostream& out) {
  out << "\n\n      Molecular Crystal Information  \n";
  out << "      ----------------------------- \n \n";
  crystal::Report_Cell_Metric(c.Cell, out);
  out << " \n \n";
  symmetry::Report_SpaceGroup(c.Space_Group, out);
  out << " \n";
  const int n_free = std::min(c.N_Free, static_cast<int>(c.Free_Atom.size()));
  // Without free atoms the heading is left out too, whereas Write_Free_Atoms called with 0 still
  // prints it.
  if (n_free > 0) {
    out << " \n";
    Write_Free_Atoms(c.Free_Atom, n_free, out);
    out << " \n";
  }
  const int n_mol = std::min(c.N_Mol, static_cast<int>(c.Mol.size()));
  for (int i = 0; i < n_mol; ++i) {
    out << " \n";
    Write_Molecule_Info(c.Mol[static_cast<std::size_t>(i)], out);
    out << " \n";
  }
}

}  // namespace orbelin::molecules
