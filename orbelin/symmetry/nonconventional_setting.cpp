#include "orbelin/symmetry/nonconventional_setting.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/setting_change.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

constexpr std::size_t setting_text_length = 180;

Mat3F Real(const Mat3I& m) {
  Mat3F r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

// True when v is a translation of the group: integral, or a centring
// vector plus an integral vector.
bool Group_Translation(const Vec3F& v, const Spg_Record& g) {
  if (math::Integral_Vector(std::span<const float>(v))) return true;
  for (const Vec3F& c : g.Centring_Vectors) {
    const Vec3F d{v[0] - c[0], v[1] - c[1], v[2] - c[2]};
    if (math::Integral_Vector(std::span<const float>(d))) return true;
  }
  return false;
}

// The operators 0..n-1 of the record in the new cell (rotations P^-1 R P),
// each rotation once.
std::vector<Sym_Operator_R> Reduced_Operators(const Spg_Record& in, int n, const Mat3F& p,
                                              const Mat3F& pinv, const Vec3F& origin) {
  std::vector<Sym_Operator_R> ops;
  if (n >= 1) ops.push_back(Sym_Operator_R{Real(in.Sym_Op[0].Rot), in.Sym_Op[0].Tr});
  for (int k = 1; k < n; ++k) {
    const Sym_Operator& op = in.Sym_Op[static_cast<std::size_t>(k)];
    const Mat3F s = math::Matrix_Product_R(math::Matrix_Product_R(pinv, Real(op.Rot)), p);
    bool repeated = false;
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
      if (math::Same_Matrix_R(s, it->Rot)) {
        repeated = true;
        break;
      }
    if (repeated) continue;
    ops.push_back(Sym_Operator_R{s, Setting_Translation(pinv, op.Rot, op.Tr, origin)});
  }
  return ops;
}

// The whole operator list from the reduced one: with a centre, the products
// with the inversion (-I, 2 centre), then every operator with each centring
// translation of the lattice after the null one.
void Expand_Operators(bool centric, const Vec3F& centre, int nlat,
                      std::vector<Sym_Operator_R>& ops) {
  const int nred = static_cast<int>(ops.size());
  if (centric)
    for (int j = 0; j < nred; ++j) {
      Sym_Operator_R op;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) op.Rot[r][c] = -ops[static_cast<std::size_t>(j)].Rot[r][c];
      const Vec3F& tj = ops[static_cast<std::size_t>(j)].Tr;
      op.Tr = Reduce_Setting_Vector(
          Vec3F{2.0f * centre[0] - tj[0], 2.0f * centre[1] - tj[1], 2.0f * centre[2] - tj[2]});
      ops.push_back(op);
    }
  const int m_base = static_cast<int>(ops.size());
  for (int i = 1; i < nlat; ++i) {
    const Vec3F& v = Current_Lattice.Vectors[static_cast<std::size_t>(i)];
    for (int j = 0; j < m_base; ++j) {
      Sym_Operator_R op = ops[static_cast<std::size_t>(j)];
      op.Tr = Reduce_Setting_Vector(Vec3F{op.Tr[0] + v[0], op.Tr[1] + v[1], op.Tr[2] + v[2]});
      ops.push_back(op);
    }
  }
}

// The symbols of the new record: Hall and Hermann-Mauguin symbols marked as
// derived from the old ones (the bare symbol for an unchanged cell), and
// the generator symbol from the lattice, the inversion and the first two
// operators.
void Name_Setting(const Spg_Record& in, bool is_unit, const std::string& letter, int nred,
                  SpgN_Record& out) {
  const std::string hall = std::string(text::Trim_Right(in.Hall_Symbol));
  out.Hall_Symbol = ("From:" + hall).substr(0, 16);
  const std::string bare = text::Remove_Blanks(in.HM_Symbol);
  if (is_unit)
    out.HM_Symbol = bare;
  else if (in.Number == 0)
    out.HM_Symbol = "From:" + bare;
  else
    out.HM_Symbol = "From:" + std::string(text::Trim_Right(in.HM_Symbol));
  out.HM_Symbol = out.HM_Symbol.substr(0, 20);

  std::vector<std::string> gen;
  if (out.Centre_Code == 1)
    gen.push_back(letter);
  else if (out.Centre_Code == 2)
    gen.push_back("-" + letter);
  else {
    gen.push_back(letter);
    gen.push_back(out.Sym_Op_Text[static_cast<std::size_t>(nred)]);
  }
  if (out.Multiplicity >= 2) gen.push_back(out.Sym_Op_Text[1]);
  if (nred > 3) gen.push_back(out.Sym_Op_Text[2]);
  std::string symbol;
  Symbol_From_Generators(gen, static_cast<int>(gen.size()), symbol);
  out.Gen_Symbol = symbol.substr(0, 90);
}

}  // namespace

void Setting_Change_NonConv(const Mat3F& m, const Vec3F& origin, const Spg_Record& in,
                            SpgN_Record& out, std::string_view convention) {
  out = SpgN_Record{};
  Init_Err_Symm();

  // Setting text: new axes, origin and determinant.
  std::string t =
      std::string(text::Trim_Right(Transformation_Text(m, origin, convention))) + " det:";
  const float det = math::Det3_R(m);
  t += " " + text::Write_F(det, 6, 1);
  if (t.size() > setting_text_length) t.resize(setting_text_length);

  const std::string_view two = convention.substr(0, std::min<std::size_t>(2, convention.size()));
  Mat3F p = m;
  if (two != "IT" && two != "it")
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) p[i][j] = m[j][i];
  const Mat3F unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const bool is_unit = math::Same_Matrix_R(p, unit);

  Mat3F pinv{};
  int ifail = 0;
  math::Invert_Matrix3(p, pinv, ifail);
  if (ifail != 0) {
    Symm_Error.set("Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }
  // The new cell edges must be translations of the group, or its operators
  // could not be reduced into the new cell.
  for (int j = 0; j < 3; ++j)
    if (!Group_Translation(Vec3F{p[0][j], p[1][j], p[2][j]}, in)) {
      Symm_Error.set(
          "The new cell edges are not lattice translations of the group: Setting_Change_NonConv");
      return;
    }

  // Candidate centring translations of the new cell.
  std::vector<Vec3F> cand;
  if (!Setting_Centring_Candidates(pinv, in, det, cand)) {
    Symm_Error.set("Too many centring vectors for a lattice: Setting_Change_NonConv");
    return;
  }
  int count = static_cast<int>(cand.size());
  std::string letter;
  Status lattice = detail::Lattice_Letter_From_Vectors(count, cand, letter);
  if (lattice.ok())
    lattice = detail::Lattice_Centring_Vectors(
        letter, std::span<const Vec3F>(cand.data(), static_cast<std::size_t>(count)));
  if (lattice.failed()) {
    Symm_Error.set(lattice.message());
    return;
  }
  const int nlat = Current_Lattice.Count;

  // Reduced operators, without repeated rotations.
  const int n = std::min<int>(in.Num_Ops, static_cast<int>(in.Sym_Op.size()));
  std::vector<Sym_Operator_R> ops = Reduced_Operators(in, n, p, pinv, origin);
  const int nred = static_cast<int>(ops.size());

  // Centre of symmetry: at the origin when the inversion's translation in
  // the new cell is one of its lattice translations.
  int code = in.Centre_Code;
  Vec3F centre = in.Centre_Coord;
  bool centric = false;
  if (code != 1 && n < static_cast<int>(in.Sym_Op.size())) {
    const Sym_Operator& inv = in.Sym_Op[static_cast<std::size_t>(n)];
    const Vec3F u = Setting_Translation(pinv, inv.Rot, inv.Tr, origin);
    code = Centre_From_Inversion(
        u, std::span<const Vec3F>(Current_Lattice.Vectors.data(), static_cast<std::size_t>(nlat)),
        centre);
    centric = true;
  } else if (code != 1) {
    code = 1;  // a centric record without its inversion operator
  }
  Expand_Operators(centric, centre, nlat, ops);

  out.Number = in.Number;
  out.Crystal_System = in.Crystal_System;
  out.Laue_Class = in.Laue_Class;
  out.Point_Group = in.Point_Group;
  out.Num_Gen = in.Num_Gen;
  out.Setting_Type = t.substr(0, 90);
  out.Lattice_Letter = letter;
  out.Lattice_Symbol =
      (in.Lattice_Symbol.empty() ? std::string(" ") : in.Lattice_Symbol.substr(0, 1)) + letter;
  out.Num_Lattice = nlat;
  out.Centring_Vectors.assign(Current_Lattice.Vectors.begin(),
                              Current_Lattice.Vectors.begin() + nlat);
  out.Centring_Info = text::Adjust_Left(
      Lattice_Description_Texts[static_cast<std::size_t>(Current_Lattice.Kind - 1)]);
  out.Centre_Code = code;
  out.Centre_Coord = centre;
  out.Centrosymmetry =
      code == 1 ? std::string("Acentric")
                : "Centric, -1 at " + text::Adjust_Left(text::Vector_Fraction_Text10(centre));
  out.Num_Ops = nred;
  out.Multiplicity = static_cast<int>(ops.size());
  out.Sym_Op = ops;
  for (const Sym_Operator_R& op : ops)
    out.Sym_Op_Text.push_back(Coord_Text(op.Rot, op.Tr).substr(0, 50));

  Name_Setting(in, is_unit, letter, nred, out);
}

}  // namespace orbelin::symmetry
