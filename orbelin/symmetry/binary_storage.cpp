/*
 * Writes a space-group record to a binary stream as a fixed sequence of fields, reads it back, and
 * converts an SpgN_Record into an Spg_Record. The stream carries no field names, so the writer and
 * the reader must keep the same order, text widths and loop nesting; a change in one needs the
 * same change in the other. Each variable-length part is preceded by its count, which the reader
 * checks before sizing or indexing anything with it. Failures are reported through ok when reading
 * and through Symm_Error when converting.
 */
#include "orbelin/symmetry/binary_storage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/binary_records.h"

namespace orbelin::symmetry {

namespace {

using text::binary::Get_Int32;
using text::binary::Get_Logical;
using text::binary::Get_Real32;
using text::binary::Get_Text;
using text::binary::Put_Int32;
using text::binary::Put_Logical;
using text::binary::Put_Real32;
using text::binary::Put_Text;

// Returns false in every case, so a range check can record the failure and leave Read_All in one
// statement. The message in Symm_Error tells a bad count from a read that merely failed.
bool Damaged(bool& ok, std::string_view what) {
  ok = false;
  Symm_Error.set(std::string("Damaged space-group record: ") + std::string(what) + " out of range");
  return false;
}

// Stops at the first field that cannot be read or accepted. Fields read before that point stay in
// spg, so a false result means a partly filled record.
bool Read_All(Spg_Record& spg, std::istream& in, bool& ok) {
  if (!Get_Int32(in, spg.Number) || !Get_Text(in, spg.HM_Symbol, 20) ||
      !Get_Text(in, spg.Hall_Symbol, 16) || !Get_Text(in, spg.Crystal_System, 12) ||
      !Get_Text(in, spg.Laue_Class, 5) || !Get_Text(in, spg.Point_Group, 5) ||
      !Get_Text(in, spg.Setting_Choice, 5) || !Get_Text(in, spg.Setting_Type, 90) ||
      !Get_Logical(in, spg.Hexagonal_Axes) || !Get_Text(in, spg.Lattice_Letter, 1) ||
      !Get_Text(in, spg.Lattice_Symbol, 2) || !Get_Int32(in, spg.Num_Lattice))
    return false;
  // The Hall symbol is stored in 16 characters, which it fills when it
  // carries an origin shift; only the closing parenthesis may be cut.
  if (spg.Hall_Symbol.find('(') != std::string::npos &&
      spg.Hall_Symbol.find(')') == std::string::npos)
    spg.Hall_Symbol += ')';
  // The count comes from the stream and sizes the vector below, so it is bounded before the
  // allocation. Zero is refused as well.
  if (spg.Num_Lattice < 1 || spg.Num_Lattice > Max_Stored_Lattice) {
    spg.Num_Lattice = 0;  // the count no longer promises vectors that are not there
    return Damaged(ok, "number of centring vectors");
  }
  spg.Centring_Vectors.assign(static_cast<std::size_t>(spg.Num_Lattice), Vec3F{});
  for (Vec3F& v : spg.Centring_Vectors)
    for (float& c : v)
      if (!Get_Real32(in, c)) return false;
  if (!Get_Text(in, spg.Centring_Info, 51) || !Get_Text(in, spg.Centrosymmetry, 80) ||
      !Get_Int32(in, spg.Centre_Code))
    return false;
  for (float& c : spg.Centre_Coord)
    if (!Get_Real32(in, c)) return false;
  if (!Get_Int32(in, spg.Num_Ops) || !Get_Int32(in, spg.Multiplicity) ||
      !Get_Int32(in, spg.Num_Gen))
    return false;
  // Multiplicity, not Num_Ops, says how many operators follow. It is set to zero on refusal
  // because Sym_Op has not been sized for it.
  if (spg.Multiplicity < 1 || spg.Multiplicity > Max_Stored_Operators) {
    spg.Multiplicity = 0;
    return Damaged(ok, "number of operators");
  }
  spg.Sym_Op.assign(static_cast<std::size_t>(spg.Multiplicity), Sym_Operator{});
  spg.Sym_Op_Text.assign(static_cast<std::size_t>(spg.Multiplicity), std::string());
  for (int i = 0; i < spg.Multiplicity; ++i) {
    Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(i)];
    // Rotations are stored column by column: the second of the nine integers is Rot[1][0], not
    // Rot[0][1]. Swapping the loops would transpose the matrix.
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row)
        if (!Get_Int32(in, op.Rot[row][col])) return false;
    for (float& c : op.Tr)
      if (!Get_Real32(in, c)) return false;
    if (!Get_Text(in, spg.Sym_Op_Text[static_cast<std::size_t>(i)], 50)) return false;
  }
  // Bound 0 of the three axes comes first, then bound 1 of the three, although the array is
  // indexed by axis first.
  for (int bound = 0; bound < 2; ++bound)
    for (int i = 0; i < 3; ++i)
      if (!Get_Real32(in,
                      spg.Asym_Unit[static_cast<std::size_t>(i)][static_cast<std::size_t>(bound)]))
        return false;
  // The count is held in a local until it passes the check, so Num_Wyckoff never takes a value
  // beyond max_wyckoff from the stream.
  int w = 0;
  if (!Get_Int32(in, w)) return false;
  if (w < 0 || w > Spg_Record::max_wyckoff) return Damaged(ok, "number of Wyckoff orbits");
  spg.Num_Wyckoff = w;
  for (int j = 0; j < w; ++j) {
    Wyckoff_Position& orbit = spg.Wyckoff[static_cast<std::size_t>(j)];
    if (!Get_Int32(in, orbit.Num_Orbit)) return false;
    if (orbit.Num_Orbit < 0 || orbit.Num_Orbit > Wyckoff_Position::max_orbit) {
      orbit.Num_Orbit = 0;
      return Damaged(ok, "number of orbit positions");
    }
    if (!Get_Text(in, orbit.Orig_Text, 40)) return false;
    for (int k = 0; k < orbit.Num_Orbit; ++k)
      if (!Get_Text(in, orbit.Orbit_Text[static_cast<std::size_t>(k)], 40)) return false;
  }
  return true;
}

}  // namespace

void Write_Spg_Record_Bin(const Spg_Record& spg, std::ostream& out) {
  Put_Int32(out, spg.Number);
  Put_Text(out, spg.HM_Symbol, 20);
  Put_Text(out, spg.Hall_Symbol, 16);
  Put_Text(out, spg.Crystal_System, 12);
  Put_Text(out, spg.Laue_Class, 5);
  Put_Text(out, spg.Point_Group, 5);
  Put_Text(out, spg.Setting_Choice, 5);
  Put_Text(out, spg.Setting_Type, 90);
  Put_Logical(out, spg.Hexagonal_Axes);
  Put_Text(out, spg.Lattice_Letter, 1);
  Put_Text(out, spg.Lattice_Symbol, 2);
  Put_Int32(out, spg.Num_Lattice);
  for (int i = 0; i < spg.Num_Lattice; ++i) {
    // The count has already been written, so exactly that many vectors must follow. With a count
    // of 4 and three vectors held, the fourth goes out as a default Vec3F; leaving it out would
    // shift every later field.
    const Vec3F v = static_cast<std::size_t>(i) < spg.Centring_Vectors.size()
                        ? spg.Centring_Vectors[static_cast<std::size_t>(i)]
                        : Vec3F{};
    for (float c : v) Put_Real32(out, c);
  }
  Put_Text(out, spg.Centring_Info, 51);
  Put_Text(out, spg.Centrosymmetry, 80);
  Put_Int32(out, spg.Centre_Code);
  for (float c : spg.Centre_Coord) Put_Real32(out, c);
  Put_Int32(out, spg.Num_Ops);
  Put_Int32(out, spg.Multiplicity);
  Put_Int32(out, spg.Num_Gen);
  for (int i = 0; i < spg.Multiplicity; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // Missing operators and texts are padded for the same reason: the reader expects Multiplicity
    // full entries.
    const Sym_Operator op = k < spg.Sym_Op.size() ? spg.Sym_Op[k] : Sym_Operator{};
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) Put_Int32(out, op.Rot[row][col]);
    for (float c : op.Tr) Put_Real32(out, c);
    Put_Text(out,
             k < spg.Sym_Op_Text.size() ? std::string_view(spg.Sym_Op_Text[k]) : std::string_view(),
             50);
  }
  for (int bound = 0; bound < 2; ++bound)
    for (int i = 0; i < 3; ++i)
      Put_Real32(out, spg.Asym_Unit[static_cast<std::size_t>(i)][static_cast<std::size_t>(bound)]);
  // Clamping keeps the indexing within bounds and the written count within the range the reader
  // accepts; a negative count is written as 0.
  const int w = std::clamp(spg.Num_Wyckoff, 0, Spg_Record::max_wyckoff);
  Put_Int32(out, w);
  for (int j = 0; j < w; ++j) {
    const Wyckoff_Position& orbit = spg.Wyckoff[static_cast<std::size_t>(j)];
    const int c = std::clamp(orbit.Num_Orbit, 0, Wyckoff_Position::max_orbit);
    Put_Int32(out, c);
    Put_Text(out, orbit.Orig_Text, 40);
    for (int k = 0; k < c; ++k) Put_Text(out, orbit.Orbit_Text[static_cast<std::size_t>(k)], 40);
  }
}

void Read_Spg_Record_Bin(Spg_Record& spg, std::istream& in, bool& ok) {
  // Starting from a fresh record keeps old contents out of fields the stream does not carry, such
  // as Gen_Symbol.
  spg = Spg_Record{};
  ok = true;
  if (!Read_All(spg, in, ok)) ok = false;
  // The file does not say whether the setting's positions are tabulated.
  if (ok) spg.Wyckoff_Tabulated = spg.Num_Wyckoff > 0 || Wyckoff_Positions_Tabulated(spg);
}

// Converts only when every rotation element is close to an integer; otherwise spg stays a default
// record and Symm_Error is set. Fields not assigned here, such as the Wyckoff orbits, keep their
// defaults.
void Copy_SpgN_To_Spg(const SpgN_Record& spgn, Spg_Record& spg) {
  spg = Spg_Record{};
  Init_Err_Symm();
  const int m = spgn.Multiplicity;
  // A list shorter than the multiplicity fails at once, which also keeps the loop below from
  // indexing past its end.
  bool integral = static_cast<int>(spgn.Sym_Op.size()) >= m;
  for (int i = 0; integral && i < m; ++i)
    for (const auto& row : spgn.Sym_Op[static_cast<std::size_t>(i)].Rot)
      for (float r : row)
        if (!(std::fabs(r - std::round(r)) <= 0.005f)) integral = false;
  // The tolerance is 0.005: an element of 0.996 passes and becomes 1, while 0.99 is refused. The
  // negated comparison above also refuses NaN.
  if (!integral) {
    Symm_Error.set("No copy was possible for SpgN to Spg");
    return;
  }
  spg.Number = spgn.Number;
  spg.HM_Symbol = spgn.HM_Symbol;
  spg.Hall_Symbol = spgn.Hall_Symbol;
  spg.Gen_Symbol = spgn.Gen_Symbol;
  spg.Crystal_System = spgn.Crystal_System;
  spg.Laue_Class = spgn.Laue_Class;
  spg.Point_Group = spgn.Point_Group;
  spg.Setting_Choice = spgn.Setting_Choice;
  spg.Setting_Type = spgn.Setting_Type;
  spg.Lattice_Letter = spgn.Lattice_Letter;
  spg.Lattice_Symbol = spgn.Lattice_Symbol;
  spg.Num_Lattice = spgn.Num_Lattice;
  spg.Centring_Vectors = spgn.Centring_Vectors;
  spg.Centring_Info = spgn.Centring_Info;
  spg.Centrosymmetry = spgn.Centrosymmetry;
  spg.Centre_Code = spgn.Centre_Code;
  spg.Centre_Coord = spgn.Centre_Coord;
  spg.Num_Ops = spgn.Num_Ops;
  spg.Multiplicity = m;
  spg.Num_Gen = spgn.Num_Gen;
  if (!spgn.Sym_Op_Text.empty()) spg.Sym_Op_Text = spgn.Sym_Op_Text;
  // The guard keeps a negative multiplicity from turning into a huge unsigned size.
  if (m > 0) spg.Sym_Op.assign(static_cast<std::size_t>(m), Sym_Operator{});
  for (int i = 0; i < m; ++i) {
    const Sym_Operator_R& in = spgn.Sym_Op[static_cast<std::size_t>(i)];
    Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(i)];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) op.Rot[r][c] = math::Nint(in.Rot[r][c]);
    // Translations are copied as they are; only the rotations are tested and rounded.
    op.Tr = in.Tr;
  }
}

}  // namespace orbelin::symmetry
