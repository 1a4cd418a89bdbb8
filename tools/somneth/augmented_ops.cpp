/*
 * Turns a space group, given as a generator list, a tabulated symbol or free text, into generators
 * with translations in 24ths, and closes them into one operator per distinct rotation.
 * Coset_Representatives drives the work: Space_Group_Generators fills cd.Gen_Ops,
 * Close_Group_From_Generators grows the group by one Extend_Group_Chain call per generator, and
 * the texts and the listing are made from the result. Failures are stored in Group_Setup_Error, so
 * error.failed has to be tested before the operators in Coset_Data are used.
 */
#include "tools/somneth/augmented_ops.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/symmetry/operator_text.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace sym = orbelin::symmetry;

Seitz_Operator Seitz_From_Operator(const Mat3I& rot, const Vec3F& tr) {
  Seitz_Operator a;
  a.rot = rot;
  // Rounding absorbs the inexact decimals of thirds and sixths: 0.333333 gives 7.999992, stored as
  // 8.
  for (int i = 0; i < 3; ++i) a.tr[i] = orbelin::math::Nint(24.0f * tr[i]);
  return a;
}

std::string Seitz_Text(const Seitz_Operator& a) { return sym::SymOp_To_Text(a.rot, From_24ths(a.tr)); }

// Gives k.(ta - tb) in 24ths of a turn, in the range from 0 up to but not including 24. With k =
// (0.5,0,0) and a difference of -12 along x the sum is -6, returned as 18.
float Translation_Phase24(const Vec3F& k, const Seitz_Operator& a, const Seitz_Operator& b) {
  long double x = 0.0L;
  for (int i = 0; i < 3; ++i)
    x += static_cast<long double>(static_cast<float>(a.tr[i] - b.tr[i])) *
         static_cast<long double>(k[i]);
  // fmod keeps the sign of its first argument, so a negative remainder still needs the 24 added
  // below.
  float p = static_cast<float>(std::fmod(x, 24.0L));
  if (p < 0.0f) p += 24.0f;
  // A value just under a whole turn counts as none. This also catches a tiny negative remainder
  // that rounds to exactly 24 once 24 has been added.
  if (24.0f - p < 1.0e-4f) return 0.0f;
  return p;
}

// Enlarges the group h by the blocks g.h, g^2.h and so on, until the rotation of a power of g is
// already present. h must start with the identity, since the inner loop leaves out h[0]. Only
// rotations are compared, so an operator that differs from a known one just by its translation
// adds nothing. On failure h is cut back to its size on entry.
bool Extend_Group_Chain(const Seitz_Operator& g, std::vector<Seitz_Operator>& h, int capacity) {
  // Stays at the order of the incoming group while h grows, so each block multiplies the original
  // elements only.
  const std::size_t order_k = h.size();
  const std::size_t start = h.size();
  Seitz_Operator power = g;
  for (;;) {
    bool known = false;
    for (const Seitz_Operator& e : h)
      if (Same_Rotation(e.rot, power.rot)) {
        known = true;
        break;
      }
    // On the first pass this means that g is redundant and h stays as it was; later it means that
    // the powers of g have run back into the group.
    if (known) return true;
    // Tested for the whole block before anything is added, so h never grows past the capacity. It
    // also ends the loop for a matrix of infinite order, whose powers never repeat.
    if (h.size() + order_k > static_cast<std::size_t>(capacity)) {
      h.resize(start);
      return false;
    }
    const std::size_t first = h.size();
    h.push_back(power);
    // The power itself was pushed as the product with the identity, hence the start at 1.
    for (std::size_t l = 1; l < order_k; ++l) h.push_back(Seitz_Product_Unreduced(h[first], h[l]));
    power = Seitz_Product_Unreduced(g, h[first]);
  }
}

// Builds the group from the identity, one generator after another. positions[i] is the index where
// the block of generator i begins; two independent twofold generators give 1 and 2, and a group of
// 4. A redundant generator adds no operators, so the next one gets the same position.
bool Close_Group_From_Generators(const std::vector<Seitz_Operator>& generators,
                                 std::vector<Seitz_Operator>& group, std::vector<int>& positions,
                                 int capacity) {
  group.assign(1, Identity_Operator);
  positions.clear();
  for (const Seitz_Operator& g : generators) {
    // Must be taken before the extension, which puts the generator itself at this index.
    positions.push_back(static_cast<int>(group.size()));
    if (!Extend_Group_Chain(g, group, capacity)) return false;
  }
  return true;
}

namespace {

// The pieces of a generator list cut at every ";" (an empty piece after a
// trailing ";" included), each held in 30 characters.
std::vector<std::string> Cut_Generator_List(std::string_view text) {
  std::vector<std::string> pieces;
  const std::string trimmed = Trim_Right_String(text);
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = trimmed.find(';', from);
    if (p == std::string::npos) break;
    pieces.push_back(Pad(std::string_view(trimmed).substr(from, p - from), 30));
    from = p + 1;
  }
  // After a trailing ";" from equals the length, which substr accepts, giving the empty last
  // piece.
  pieces.push_back(Pad(std::string_view(trimmed).substr(std::min(from, trimmed.size())), 30));
  return pieces;
}

void Fail(Group_Setup_Error& error, std::string_view group_text, std::string_view reason) {
  error.failed = true;
  error.lines = {" => Generators of the Space group: " + Adjust_Left(group_text) + " not determined!",
                 " => Please provide the generators in a XX.in file"};
  if (!reason.empty()) error.lines.push_back(" => " + Adjust_Left(reason));
}

}  // namespace

// A generator list takes precedence over standard_symbol, and group_text is parsed as a symbol
// only when neither is given. Gen_Ops receives the non-identity generators in the order of Sym_Op,
// with the inversion of a centric group last.
void Space_Group_Generators(Coset_Data& cd, std::ostream& out, std::string_view group_text,
                            bool generator_list, const std::optional<std::string>& standard_symbol,
                            Group_Setup_Error& error) {
  error = {};
  cd.Gen_Texts.clear();
  cd.Gen_Ops.clear();
  sym::Spg_Record& spg = cd.Spg;
  if (generator_list) {
    cd.Gen_Texts = Cut_Generator_List(group_text);
    // Blank pieces count here too, although they are dropped before the group is built.
    if (static_cast<int>(cd.Gen_Texts.size()) > Max_Generator_Texts) {
      Fail(error, group_text,
           "Too many generators in the list: at most " + std::to_string(Max_Generator_Texts));
      return;
    }
    // Blank pieces (a list ending with ";") name no operator.
    std::vector<std::string> texts;
    for (const std::string& t : cd.Gen_Texts)
      if (!Trim_Right_String(t).empty()) texts.push_back(Adjust_Left(t));
    sym::Set_SpaceGroup("", spg, texts, static_cast<int>(texts.size()), "GEN");
  } else if (standard_symbol) {
    sym::Set_SpaceGroup(Trim_Right_String(*standard_symbol), spg, {}, -1, "ITC");
  } else {
    sym::Set_SpaceGroup(Adjust_Left(group_text), spg, {}, -1, "", true);
  }
  if (sym::Symm_Error || spg.Multiplicity < 1 || spg.Sym_Op.empty()) {
    Fail(error, group_text, sym::Symm_Error ? sym::Symm_Error.message : std::string());
    return;
  }
  sym::Report_SpaceGroup(spg, out, true);

  // The generators lie in the reduced set (operators 2 .. Num_Ops).
  const int n = std::clamp(spg.Num_Gen, 0, std::min(spg.Num_Ops, static_cast<int>(spg.Sym_Op.size())) - 1);
  const bool centric = spg.Centre_Code == 0 || spg.Centre_Code == 2;
  const int total = n + (centric ? 1 : 0);
  if (total > Max_Space_Group_Generators) {
    Fail(error, group_text,
         "Too many generators of the space group: at most " +
             std::to_string(Max_Space_Group_Generators));
    return;
  }
  // A group built from a Hall symbol may count its identity or its
  // inversion as a generator (P 1, P -1): only the others are kept.
  std::vector<std::size_t> kept;
  // kept remembers the index in Sym_Op, so that the listing finds the right text after an identity
  // has been skipped.
  for (int j = 1; j <= n; ++j) {
    const sym::Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(j)];
    const Seitz_Operator a = Seitz_From_Operator(op.Rot, op.Tr);
    if (a == Identity_Operator) continue;
    cd.Gen_Ops.push_back(a);
    kept.push_back(static_cast<std::size_t>(j));
  }
  // The first operator after the reduced set; in a centric group it stands for the inversion.
  const std::size_t inv = static_cast<std::size_t>(spg.Num_Ops);
  if (spg.Centre_Code == 2) {
    Seitz_Operator a;
    for (int i = 0; i < 3; ++i) a.rot[i][i] = -1;
    cd.Gen_Ops.push_back(a);
  } else if (spg.Centre_Code == 0) {
    // With code 0 the inversion lies away from the origin, so its translation has to be read from
    // the operator list: (6,6,6) for F d -3 m in origin choice 1.
    if (inv >= spg.Sym_Op.size()) {
      Fail(error, group_text, "The inversion of the group is missing from its operators");
      return;
    }
    Seitz_Operator a = Seitz_From_Operator(spg.Sym_Op[inv].Rot, spg.Sym_Op[inv].Tr);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a.rot[i][j] = i == j ? -1 : 0;
    cd.Gen_Ops.push_back(a);
  }

  out << "\n => Number of generators of space group: " << I(static_cast<long long>(cd.Gen_Ops.size()), 3)
      << "\n\n";
  // The inversion is not in kept; it is written afterwards under the last number.
  for (std::size_t j = 0; j < kept.size(); ++j)
    out << " GEN(" << I(static_cast<long long>(j + 1), 1) << "): " << Pad(spg.Sym_Op_Text[kept[j]], 50) << "\n";
  if (centric)
    out << " GEN(" << I(static_cast<long long>(cd.Gen_Ops.size()), 1)
        << "): " << Pad(spg.Sym_Op_Text[inv], 50) << "\n";
}

void Coset_Representatives(Coset_Data& cd, std::ostream& out, std::string_view group_text,
                           bool generator_list, const std::optional<std::string>& standard_symbol,
                           Group_Setup_Error& error) {
  Space_Group_Generators(cd, out, group_text, generator_list, standard_symbol, error);
  // Cleared before the failure test, so that a failed setup leaves no representatives of an
  // earlier group.
  cd.Cosets.clear();
  cd.Coset_Texts.clear();
  if (error.failed) return;
  if (!Close_Group_From_Generators(cd.Gen_Ops, cd.Cosets, cd.Chain_Pos)) {
    Fail(error, group_text,
         "Too many coset representatives: at most " + std::to_string(Max_Group_Order));
    return;
  }
  for (const Seitz_Operator& a : cd.Cosets) cd.Coset_Texts.push_back(Seitz_Text(a));

  out << "\n  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: "
      << Pad(group_text, generator_list ? 120 : 20) << "\n\n";
  out << "  Num          Symmetry-Element                  Eqv. Positions \n";
  out << " " << Rule('-', 62) << " \n";
  for (std::size_t i = 0; i < cd.Cosets.size(); ++i)
    out << " (" << I(static_cast<long long>(i + 1), 3) << ")   "
        << Pad(sym::SymOp_Text_To_Symbol(cd.Coset_Texts[i]), 40) << Trim_Right_String(cd.Coset_Texts[i]) << "\n";
  out << "\n";
}

}  // namespace tools::somneth
