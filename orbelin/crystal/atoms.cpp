/*
 * Manages the storage of atom lists, their binary form, the exchange of atoms with a cell-atom set
 * and the label-pair keys. Functions that refill a list set Count only once the records are in
 * place, so a failed allocation or read leaves an empty list and not a half-filled one. The two
 * conversions between list and set report through Atoms_Error and a false result, whereas
 * allocation and reading use flags. The binary records carry no field tags, so write_atom and
 * read_atom must name the same fields in the same order.
 */
#include "orbelin/crystal/atoms.h"

#include <cmath>
#include <istream>
#include <new>
#include <ostream>

#include "orbelin/math/tolerance.h"
#include "orbelin/text/binary_records.h"

namespace orbelin::crystal {

void Init_Err_Atoms() { Atoms_Error.clear(); }

// A fresh record restores the member defaults, such as Mult 1 and Tensor_Kind "none", and not
// plain zeros.
void Clear_Atom_Record(Atom_Record& atom) { atom = Atom_Record{}; }

void Allocate_Atom_List(int n, Atom_List& list, bool* failed) {
  if (failed) *failed = false;
  list.Atoms.clear();
  // clear keeps the capacity. Asking for its release here lets the old block go before the new one
  // is requested.
  list.Atoms.shrink_to_fit();
  list.Count = 0;
  // Asking for no atoms is not a failure: *failed stays false.
  if (n <= 0) return;
  try {
    list.Atoms.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    list.Atoms.clear();
    if (failed) *failed = true;
    return;
  }
  list.Count = n;
}

void Release_Atom_List(Atom_List& list) {
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
  list.Count = 0;
}

void Copy_Atom_List(const Atom_List& source, Atom_List& destination) {
  // Releasing the destination first would destroy the source when both are the same list.
  if (&source == &destination) return;
  Release_Atom_List(destination);
  try {
    // Only the counted records are copied; the source must hold at least Count of them.
    destination.Atoms.assign(source.Atoms.begin(), source.Atoms.begin() + source.Count);
  } catch (const std::bad_alloc&) {
    // There is no flag for this failure: the caller sees an empty destination.
    destination.Atoms.clear();
    return;
  }
  destination.Count = source.Count;
}

void Set_U_Equiv_Of_List(const Cell_Type& cell, Atom_List& list) {
  for (int i = 0; i < list.Count; ++i)
    list.Atoms[i].U_Equiv = Isotropic_From_Aniso(cell, list.Atoms[i].Aniso);
}

namespace {

using namespace text::binary;

// One record is 339 bytes: 75 of text (20 + 2 + 4 + 4 + 5 + 40) and 66 values of 4 bytes, 264.
// Atom_Record_Bytes must change with any field added here, because the reader checks the count
// against it.
void write_atom(const Atom_Record& a, std::ostream& out) {
  Put_Text(out, a.Label, 20);
  Put_Text(out, a.Chem_Symbol, 2);
  Put_Text(out, a.Sfac_Symbol, 4);
  Put_Logical(out, a.Active);
  Put_Int32(out, a.Int_Tag);
  Put_Int32(out, a.Mult);
  Put_Real32s(out, a.X);
  Put_Real32s(out, a.X_Sigma);
  Put_Real32s(out, a.X_Mult);
  Put_Int32s(out, a.X_Code);
  Put_Real32(out, a.Occ);
  Put_Real32(out, a.Occ_Sigma);
  Put_Real32(out, a.Occ_Mult);
  Put_Int32(out, a.Occ_Code);
  Put_Real32(out, a.Biso);
  Put_Real32(out, a.Biso_Sigma);
  Put_Real32(out, a.Biso_Mult);
  Put_Int32(out, a.Biso_Code);
  Put_Text(out, a.Tensor_Kind, 4);
  Put_Text(out, a.Thermal_Kind, 5);
  Put_Real32s(out, a.Aniso);
  Put_Real32s(out, a.Aniso_Sigma);
  Put_Real32(out, a.U_Equiv);
  Put_Real32s(out, a.Aniso_Mult);
  Put_Int32s(out, a.Aniso_Code);
  Put_Real32(out, a.Charge);
  Put_Real32(out, a.Moment);
  Put_Int32s(out, a.Int_Vars);
  Put_Int32(out, a.Aux_Int);
  Put_Real32s(out, a.Free_Vars);
  Put_Text(out, a.Info, 40);
}

// The chain stops at the first field that cannot be read and leaves the record partly filled, so
// the caller must drop it.
bool read_atom(Atom_Record& a, std::istream& in) {
  return Get_Text(in, a.Label, 20) && Get_Text(in, a.Chem_Symbol, 2) &&
         Get_Text(in, a.Sfac_Symbol, 4) && Get_Logical(in, a.Active) && Get_Int32(in, a.Int_Tag) &&
         Get_Int32(in, a.Mult) && Get_Real32s(in, a.X) && Get_Real32s(in, a.X_Sigma) &&
         Get_Real32s(in, a.X_Mult) && Get_Int32s(in, a.X_Code) && Get_Real32(in, a.Occ) &&
         Get_Real32(in, a.Occ_Sigma) && Get_Real32(in, a.Occ_Mult) && Get_Int32(in, a.Occ_Code) &&
         Get_Real32(in, a.Biso) && Get_Real32(in, a.Biso_Sigma) && Get_Real32(in, a.Biso_Mult) &&
         Get_Int32(in, a.Biso_Code) && Get_Text(in, a.Tensor_Kind, 4) &&
         Get_Text(in, a.Thermal_Kind, 5) && Get_Real32s(in, a.Aniso) &&
         Get_Real32s(in, a.Aniso_Sigma) && Get_Real32(in, a.U_Equiv) &&
         Get_Real32s(in, a.Aniso_Mult) && Get_Int32s(in, a.Aniso_Code) &&
         Get_Real32(in, a.Charge) && Get_Real32(in, a.Moment) && Get_Int32s(in, a.Int_Vars) &&
         Get_Int32(in, a.Aux_Int) && Get_Real32s(in, a.Free_Vars) && Get_Text(in, a.Info, 40);
}

// Bytes left in the stream from the current position, -1 when it cannot tell.
std::streamoff remaining_bytes(std::istream& in) {
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  // The size is found by going to the end and back, so the reader carries on where it was.
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  if (end == std::streampos(-1) || !in) {
    // A stream in a failed state ignores seekg, so the state is cleared before the position is
    // restored.
    in.clear();
    in.seekg(here);
    return -1;
  }
  return end - here;
}

}  // namespace

void Write_Atom_List_Bin(const Atom_List& list, std::ostream& out) {
  Put_Int32(out, list.Count);
  for (int i = 0; i < list.Count; ++i) write_atom(list.Atoms[i], out);
}

void Read_Atom_List_Bin(Atom_List& list, std::istream& in, bool& ok) {
  ok = true;
  int count = 0;
  // The list is released only after this read succeeds, which is why an unreadable count leaves it
  // as it was.
  if (!Get_Int32(in, count)) {
    ok = false;
    return;
  }
  Release_Atom_List(list);
  if (count == 0) return;
  const std::streamoff left = remaining_bytes(in);
  // Count is widened before the product: 10,000,000 records need 3.39e9 bytes, more than a 32-bit
  // int holds. Three records need 1017 bytes, so with 1000 left the count is refused. Bytes beyond
  // the records are accepted, since other data may follow the list.
  if (count < 0 ||
      (left >= 0 && static_cast<std::streamoff>(count) * Atom_Record_Bytes > left)) {
    ok = false;
    return;
  }
  // Records are appended as they are read, so a stream that cannot be sized
  // still allocates no more than it holds.
  std::vector<Atom_Record> atoms;
  // Reserved in one go only when the stream's size has confirmed the count.
  if (left >= 0) atoms.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Atom_Record a;
    // The records read so far are in the local vector and vanish with it; the list has already
    // been emptied.
    if (!read_atom(a, in)) {
      ok = false;
      return;
    }
    atoms.push_back(std::move(a));
  }
  list.Atoms = std::move(atoms);
  list.Count = count;
}

// For n = 4, k = 8 and dmax = 5.5, r is 5 and g = nint(0.74048 * 125) = 93. That gives 32 atoms
// with room for 93 neighbours each, and 93 * 32 = 2976 entries in the neighbour and distance
// arrays. When n * k is the larger number, it sets the room instead.
void Allocate_Cell_Atom_Set(int n, int k, float dmax, Cell_Atom_Set& set) {
  const float r = dmax / 1.1f;
  const int g = math::Nint(0.74048f * r * r * r);
  // A negative product counts as no atoms, because converted to std::size_t it would ask for a
  // huge array.
  const int m = std::max(n * k, 0);
  const int lmax = std::max(std::max(g, n * k), 0);
  const auto sm = static_cast<std::size_t>(m);
  const auto sl = static_cast<std::size_t>(lmax) * sm;
  set.Max_Neighbours = lmax;
  set.Labels.assign(sm, std::string());
  set.Coords.assign(sm, Vec3F{});
  set.Charges.assign(sm, 0.0f);
  set.Moments.assign(sm, 0.0f);
  set.Free_Vars.assign(sm, std::array<float, 10>{});
  set.Neighbour_Count.assign(sm, 0);
  set.Neighbour_Index.assign(sl, 0);
  set.Neighbour_Dist.assign(sl, 0.0f);
  set.Neighbour_Trans.assign(sl, Vec3F{});
  set.Dist_List.assign(sl, 0.0f);
  set.Dist_Keys.assign(sl, std::string());
  set.Count = m;
}

void Release_Cell_Atom_Set(Cell_Atom_Set& set) {
  set = Cell_Atom_Set{};
}

bool Cell_Atom_Set_To_Atom_List(const Cell_Atom_Set& set, Atom_List& list) {
  const int n = std::max(set.Count, 0);
  // Both sizes are checked before anything is written. The list must already hold enough records,
  // as this function does not make room for more.
  if (n > set.Capacity() || n > static_cast<int>(list.Atoms.size())) {
    Atoms_Error.set(" The atom list or the cell-atom set is too small for the set's " +
                    std::to_string(n) + " atoms");
    return false;
  }
  // After the check above this can only shorten the list, so the kept records retain the fields
  // that are not assigned below.
  list.Atoms.resize(static_cast<std::size_t>(n));
  list.Count = n;
  for (int i = 0; i < n; ++i) {
    Atom_Record& a = list.Atoms[i];
    a.Label = set.Labels[i];
    a.Chem_Symbol = set.Labels[i].substr(0, 2);
    a.X = set.Coords[i];
    a.Occ = 1.0f;
    a.Biso = 0.0f;
    a.Mult = 1;
    a.Int_Tag = 0;
    a.Free_Vars = set.Free_Vars[i];
    a.Charge = set.Charges[i];
    a.Moment = set.Moments[i];
  }
  return true;
}

bool Atom_List_To_Cell_Atom_Set(const Atom_List& list, Cell_Atom_Set& set) {
  const int n = std::max(list.Count, 0);
  // The limit is the allocated room, not the set's present Count, so a set that was filled with
  // fewer atoms can take more again.
  if (n > set.Capacity()) {
    Atoms_Error.set(" The cell-atom set has room for " + std::to_string(set.Capacity()) +
                    " atoms, the list holds " + std::to_string(n));
    return false;
  }
  // Entries from n up to the capacity keep their old contents; Count tells which ones are valid.
  set.Count = n;
  for (int i = 0; i < n; ++i) {
    set.Labels[i] = list.Atoms[i].Label;
    set.Coords[i] = list.Atoms[i].X;
    set.Free_Vars[i] = list.Atoms[i].Free_Vars;
  }
  return true;
}

namespace {

// The root of a label: the part before the first "_", at most 4 characters.
std::string_view root(std::string_view label) {
  // Without "_" find returns npos and the minimum is 4; substr stops at the end of a shorter
  // label. "Fe1_2" gives "Fe1", "Fe12345" gives "Fe12".
  return label.substr(0, std::min<std::size_t>(label.find('_'), 4));
}

}  // namespace

// "Fe1_2" and "O_7" give "Fe1 O   ": each root is blank-padded in its own half. The labels are not
// sorted, so swapping them gives another key.
std::string Label_Pair_Key(std::string_view label1, std::string_view label2) {
  std::string key(8, ' ');
  const std::string_view r1 = root(label1), r2 = root(label2);
  key.replace(0, r1.size(), r1);
  key.replace(4, r2.size(), r2);
  return key;
}

bool Same_Label_Pair(std::string_view label1, std::string_view label2, std::string_view key) {
  if (label1.find('_') == std::string_view::npos || label2.find('_') == std::string_view::npos)
    return false;
  // Cut or padded to exactly 8 characters, so that the second half exists even for a short key.
  std::string k(key.substr(0, 8));
  k.resize(8, ' ');
  const std::string_view h1 = std::string_view(k).substr(0, 4);
  const std::string_view h2 = std::string_view(k).substr(4, 4);
  const std::string_view r1 = root(label1), r2 = root(label2);
  // A prefix test and not equality: the root "Fe" opens the half "Fe1 " as well as "Fe  ".
  auto opens = [](std::string_view r, std::string_view half) { return half.substr(0, r.size()) == r; };
  // The roots must open different halves: for the key "Fe  O   ", "O_1" with "Fe_2" matches in the
  // second order, while "Fe_1" with "Fe_2" matches in neither.
  return (opens(r1, h1) && opens(r2, h2)) || (opens(r1, h2) && opens(r2, h1));
}

}  // namespace orbelin::crystal
