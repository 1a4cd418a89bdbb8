/*
 * Turns a molecule, or a whole molecular crystal, into a list of atom records. The molecule
 * version validates its input, converts a copy through the matching entry of a table of routes,
 * and fills the records from that copy. The crystal version copies the free atoms, then calls the
 * molecule version for each placed molecule with the crystal's cell and appends the result. Both
 * count the space they need before allocating, and both release the old list first.
 */
#include "orbelin/molecules/atom_lists.h"

#include <algorithm>
#include <string>

#include "orbelin/molecules/conversion_frame.h"
#include "orbelin/molecules/conversions.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::molecules {

namespace {

using detail::Fail;

// The conversion of a working copy from its own description to the target
// one; an empty function when the two are the same.
using Step = bool (*)(Molecule_Type&, const crystal::Cell_Type*);

// One conversion between two descriptions. needs_cell must be true wherever the step dereferences
// the cell pointer, since it is the check made before the call.
struct Route {
  char from, to;
  bool needs_cell;
  Step step;
};

// One entry for each ordered pair of different letters, 4 x 3 = 12. A molecule already in the
// target description matches none and passes through unconverted. The steps from C and S to Z hand
// on the pointer itself, which may be null, so they do not require a cell.
const Route routes[] = {
    {'F', 'C', true,
     [](Molecule_Type& m, const Cell_Type* c) { return Fractional_to_Cartesian(m, *c); }},
    {'S', 'C', false, [](Molecule_Type& m, const Cell_Type*) { return Spherical_to_Cartesian(m); }},
    {'Z', 'C', false, [](Molecule_Type& m, const Cell_Type*) { return Zmatrix_to_Cartesian(m); }},
    {'C', 'F', true,
     [](Molecule_Type& m, const Cell_Type* c) { return Cartesian_to_Fractional(m, *c); }},
    {'S', 'F', true,
     [](Molecule_Type& m, const Cell_Type* c) { return Spherical_to_Fractional(m, *c); }},
    {'Z', 'F', true,
     [](Molecule_Type& m, const Cell_Type* c) { return Zmatrix_to_Fractional(m, *c); }},
    {'C', 'S', false, [](Molecule_Type& m, const Cell_Type*) { return Cartesian_to_Spherical(m); }},
    {'F', 'S', true,
     [](Molecule_Type& m, const Cell_Type* c) { return Fractional_to_Spherical(m, *c); }},
    {'Z', 'S', false, [](Molecule_Type& m, const Cell_Type*) { return Zmatrix_to_Spherical(m); }},
    {'C', 'Z', false,
     [](Molecule_Type& m, const Cell_Type* c) { return Cartesian_to_Zmatrix(m, nullptr, c); }},
    {'F', 'Z', true,
     [](Molecule_Type& m, const Cell_Type* c) { return Fractional_to_Zmatrix(m, *c); }},
    {'S', 'Z', false,
     [](Molecule_Type& m, const Cell_Type* c) { return Spherical_to_ZMatrix(m, nullptr, c); }},
};

// Case matters here: the target is put in upper case before this test, the stored Coor_Type is
// not, so a stored 'c' is refused.
bool known(char letter) { return std::string_view("CFSZ").find(letter) != std::string_view::npos; }

}  // namespace

bool Molecule_to_Atom_List(const Molecule_Type& molecule, crystal::Atom_List& atoms,
                           std::string_view type, const crystal::Cell_Type* cell) {
  crystal::Release_Atom_List(atoms);
  const int n = molecule.Natoms;
  // Comes before the checks, so a molecule without atoms succeeds whatever the target.
  if (n <= 0) return true;
  const std::string adjusted = text::Adjust_Left(type);
  // "  Z-matrix" gives 'Z' and "cartesian" gives 'C'; an empty text becomes a blank, which known()
  // refuses.
  const char target = adjusted.empty() ? ' ' : text::Upper_Case(adjusted.substr(0, 1))[0];
  if (!known(target))
    return Fail("Error in Molecule_to_Atom_List: unknown coordinates type to convert to: \"" +
                std::string(1, target) + "\"");
  if (!known(molecule.Coor_Type))
    return Fail("Error in Molecule_to_Atom_List: the molecule's coordinates type is unknown: \"" +
                std::string(1, molecule.Coor_Type) + "\"");
  // The loop below indexes each per-atom array up to Natoms - 1.
  if (!detail::Atom_Arrays_Consistent(molecule))
    return Fail("Error in Molecule_to_Atom_List: the atom arrays do not hold Natoms atoms");

  // The steps convert in place, so they get a copy and the caller's molecule stays as it was.
  Molecule_Type work = molecule;
  for (const Route& r : routes) {
    if (r.from != molecule.Coor_Type || r.to != target) continue;
    if (r.needs_cell && !cell) return Fail("You need the Cell_Type on this routine");
    if (!r.step(work, cell)) return false;
  }

  // Allocated after the conversion, so a failing step leaves the list empty.
  crystal::Allocate_Atom_List(n, atoms);
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    crystal::Atom_Record& a = atoms.Atoms[i];
    a.Label = work.Atom_Label[i];
    a.Sfac_Symbol = work.Atom_Type[i];
    a.Chem_Symbol = std::string(text::Trim_Right(tables::Chem_Symbol_From_Label(a.Sfac_Symbol)));
    a.Active = true;
    a.Int_Tag = work.Atom_Tag[i];
    a.Mult = 1;
    a.X = work.Coor[i];
    a.X_Mult = work.Coor_Vary[i];
    a.X_Code = work.Coor_Icode[i];
    a.Occ = work.Occ[i];
    a.Occ_Mult = work.Occ_Vary[i];
    a.Occ_Code = work.Occ_Icode[i];
    a.Biso = work.Biso[i];
    a.Biso_Mult = work.Biso_Vary[i];
    a.Biso_Code = work.Biso_Icode[i];
  }
  return true;
}

bool Molecular_Crystal_to_Atom_List(const Molecular_Crystal& c, crystal::Atom_List& atoms) {
  crystal::Release_Atom_List(atoms);
  // The counts are held to the sizes of their vectors, and a negative count is taken as 0, so the
  // indexing below stays in range.
  const int n_free = std::clamp(c.N_Free, 0, static_cast<int>(c.Free_Atom.size()));
  const int n_mol = std::clamp(c.N_Mol, 0, static_cast<int>(c.Mol.size()));
  // Used for both sizing and filling: the two loops must choose the same molecules, or the copies
  // would not match the room allocated.
  auto placed = [&](int m) {
    const Molecule_Type& mol = c.Mol[static_cast<std::size_t>(m)];
    return mol.Natoms > 0 && mol.In_Crystal;
  };
  // Room for the free atoms and the molecules that are converted only.
  int size = n_free;
  for (int m = 0; m < n_mol; ++m)
    if (placed(m)) size += c.Mol[static_cast<std::size_t>(m)].Natoms;
  if (size <= 0) return true;
  crystal::Allocate_Atom_List(size, atoms);
  std::copy_n(c.Free_Atom.begin(), n_free, atoms.Atoms.begin());
  int filled = n_free;
  crystal::Atom_List one;
  for (int m = 0; m < n_mol; ++m) {
    if (!placed(m)) continue;
    if (!Molecule_to_Atom_List(c.Mol[static_cast<std::size_t>(m)], one, "F", &c.Cell)) {
      // The atoms done so far stay; no record is left at its defaults.
      atoms.Atoms.resize(static_cast<std::size_t>(filled));
      // Count is kept apart from the vector's size and must follow it. With 2 free atoms, a
      // molecule of 3 done and the next one failing, both become 5.
      atoms.Count = filled;
      return false;
    }
    // Each molecule starts where the last one ended: after 2 free atoms, molecules of 3 and 4
    // atoms start at records 2 and 5.
    std::copy(one.Atoms.begin(), one.Atoms.end(), atoms.Atoms.begin() + filled);
    filled += one.Count;
  }
  return true;
}

}  // namespace orbelin::molecules
