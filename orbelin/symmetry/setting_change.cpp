#include "orbelin/symmetry/setting_change.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/rational.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_products.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/tables/setting_transf_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// Exact fractions for the conjugations: the table's transformations have
// determinants up to 4, so their inverses and the carried translations are
// rational with small denominators.
using math::Rational;

Rational Make(std::int64_t n, std::int64_t d) { return math::Make_Rational(n, d); }
bool Is_Integer(Rational a) { return a.d == 1; }
// a modulo 1, in [0, 1).
Rational Reduce(Rational a) {
  std::int64_t r = a.n % a.d;
  if (r < 0) r += a.d;
  return Make(r, a.d);
}
float To_Float(Rational a) {
  return static_cast<float>(static_cast<double>(a.n) / static_cast<double>(a.d));
}
// The nearest multiple of 1/24 of a real translation.
Rational From_Float(float x) { return Make(math::Nint(24.0f * x), 24); }

using RVec = std::array<Rational, 3>;
using RMat = std::array<RVec, 3>;

// The map x -> m x + t.
struct Affine {
  RMat m{};
  RVec t{};
};

RVec Apply_Linear(const RMat& m, const RVec& v) {
  RVec r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
RVec Reduce(const RVec& v) { return {Reduce(v[0]), Reduce(v[1]), Reduce(v[2])}; }
bool Same(const RVec& a, const RVec& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool Is_Integer(const RVec& v) { return Is_Integer(v[0]) && Is_Integer(v[1]) && Is_Integer(v[2]); }

// a after b.
Affine Compose(const Affine& a, const Affine& b) {
  Affine c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  const RVec at = Apply_Linear(a.m, b.t);
  for (int i = 0; i < 3; ++i) c.t[i] = at[i] + a.t[i];
  return c;
}

Rational Det(const RMat& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// False for a singular map.
bool Invert(const Affine& a, Affine& inv) {
  const Rational det = Det(a.m);
  if (det.n == 0) return false;
  const Rational rdet = Make(det.d, det.n);
  const RMat& m = a.m;
  auto cof = [&](int r0, int c0, int r1, int c1) {
    return m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
  };
  inv.m[0][0] = cof(1, 1, 2, 2) * rdet;
  inv.m[0][1] = cof(0, 2, 2, 1) * rdet;
  inv.m[0][2] = cof(0, 1, 1, 2) * rdet;
  inv.m[1][0] = cof(1, 2, 2, 0) * rdet;
  inv.m[1][1] = cof(0, 0, 2, 2) * rdet;
  inv.m[1][2] = cof(0, 2, 1, 0) * rdet;
  inv.m[2][0] = cof(1, 0, 2, 1) * rdet;
  inv.m[2][1] = cof(0, 1, 2, 0) * rdet;
  inv.m[2][2] = cof(0, 0, 1, 1) * rdet;
  const RVec it = Apply_Linear(inv.m, a.t);
  for (int i = 0; i < 3; ++i) inv.t[i] = Make(0, 1) - it[i];
  return true;
}

Affine From_Operator(const Sym_Operator& op) {
  Affine a;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a.m[i][j] = Make(op.Rot[i][j], 1);
    a.t[i] = From_Float(op.Tr[i]);
  }
  return a;
}

bool In_Lattice(const RVec& v, const std::vector<RVec>& centrings) {
  for (const RVec& c : centrings) {
    const RVec d{v[0] - c[0], v[1] - c[1], v[2] - c[2]};
    if (Is_Integer(d)) return true;
  }
  return false;
}

std::string Table_Text(const tables::Setting_Transf_Type& row, std::string_view code) {
  if (code == "ML") return std::string(row.ML_Transf);
  if (code == "KO") return std::string(row.KO_Transf);
  if (code == "BC") return std::string(row.BC_Transf);
  return std::string(row.ZA_Transf);
}

std::string Centrosymmetry_Name(int code) {
  switch (code) {
    case 0:
      return "Centric (-1 not at origin)";
    case 2:
      return "Centric (-1 at origin)";
    default:
      return "Acentric";
  }
}

// The map q from old to new coordinates, from the table's maps from the
// standard setting to conventions f and w; table_text is left holding the
// last table text read.  False (Symm_Error set) when a text does not read or
// a map is singular.
bool Setting_Map(const tables::Setting_Transf_Type& row, const std::string& f, const std::string& w,
                 std::string& table_text, Affine& q) {
  auto read = [&](const std::string& code, Affine& a) {
    table_text = Table_Text(row, code);
    Sym_Operator op;
    if (Status s = detail::Parse_SymOp_Text(text::Adjust_Left(table_text), op); s.failed()) {
      Symm_Error.set(s.message());
      return false;
    }
    a = From_Operator(op);
    return true;
  };
  if (f == "IT") return read(w, q);
  Affine tx, tx_inv;
  if (!read(f, tx)) return false;
  if (!Invert(tx, tx_inv)) {
    Symm_Error.set("Inversion Matrix Failed");
    return false;
  }
  if (w == "IT") {
    q = tx_inv;
    return true;
  }
  Affine ty;
  if (!read(w, ty)) return false;
  q = Compose(ty, tx_inv);
  return true;
}

// The failure of the change from convention f to w, the text after the names.
void Set_Change_Error(const std::string& f, const std::string& w, std::string_view what) {
  Symm_Error.set(" Setting change " + f + " to " + w + std::string(what));
}

// The group of a record carried into the new setting of a conventional
// setting change.
struct Conjugated_Group {
  Affine q;                        // old coordinates -> new coordinates
  Affine q_inv;                    // new coordinates -> old coordinates
  int nrep = 0;                    // operators without centring translation
  std::vector<Sym_Operator> reps;  // their rotations in the new setting
  std::vector<RVec> rep_t;         // and translations, modulo 1
  std::vector<RVec> centrings;     // centring translations of the new cell, the null one first
  int centre_code = 1;
  Vec3F centre{};
};

// The record's centring translations, exact; false (Symm_Error set) when
// its operator and centring lists do not agree or the edges of the new cell
// are no translations of the group, whose operators then cannot be reduced
// into that cell.
bool Old_Centrings(const Spg_Record& spg, const Affine& q_inv, const std::string& f,
                   const std::string& w, std::vector<RVec>& old_centrings) {
  const int nlat = spg.Num_Lattice;
  if (nlat < 1 || static_cast<int>(spg.Centring_Vectors.size()) < nlat ||
      spg.Multiplicity % nlat != 0 || static_cast<int>(spg.Sym_Op.size()) < spg.Multiplicity) {
    Symm_Error.set(" Setting change: the record's operator and centring lists do not agree");
    return false;
  }
  for (int i = 0; i < nlat; ++i) {
    const Vec3F& c = spg.Centring_Vectors[static_cast<std::size_t>(i)];
    old_centrings.push_back({From_Float(c[0]), From_Float(c[1]), From_Float(c[2])});
  }
  for (int j = 0; j < 3; ++j) {
    const RVec edge{q_inv.m[0][j], q_inv.m[1][j], q_inv.m[2][j]};
    if (!In_Lattice(edge, old_centrings)) {
      Set_Change_Error(f, w, ": the new cell edges are not lattice translations of the group");
      return false;
    }
  }
  return true;
}

// The operators without centring translation, conjugated into the new
// setting; false (Symm_Error set) when a rotation turns non-integral.
bool Conjugate_Representatives(const Spg_Record& spg, const std::string& f, const std::string& w,
                               Conjugated_Group& g) {
  g.nrep = spg.Multiplicity / spg.Num_Lattice;
  for (int k = 0; k < g.nrep; ++k) {
    const Affine a =
        Compose(Compose(g.q, From_Operator(spg.Sym_Op[static_cast<std::size_t>(k)])), g.q_inv);
    Sym_Operator op;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (!Is_Integer(a.m[i][j])) {
          Set_Change_Error(f, w, " gives non-integral rotations");
          return false;
        }
        op.Rot[i][j] = static_cast<int>(a.m[i][j].n);
      }
    g.reps.push_back(op);
    g.rep_t.push_back(Reduce(a.t));
  }
  return true;
}

// Centring translations of the new cell: the images of the old ones and of
// the old cell edges, completed under addition modulo 1; false (Symm_Error
// set) when they outgrow a lattice or the operators outgrow a group.
bool New_Centrings(const std::vector<RVec>& old_centrings, const std::string& f,
                   const std::string& w, Conjugated_Group& g) {
  std::vector<RVec>& centrings = g.centrings;
  centrings.assign(1, RVec{Make(0, 1), Make(0, 1), Make(0, 1)});
  auto add = [&](const RVec& v) {
    const RVec r = Reduce(v);
    for (const RVec& c : centrings)
      if (Same(c, r)) return true;
    if (static_cast<int>(centrings.size()) >= Lattice_State::capacity) return false;
    centrings.push_back(r);
    return true;
  };
  bool fits = true;
  for (const RVec& c : old_centrings) fits = fits && add(Apply_Linear(g.q.m, c));
  for (int j = 0; j < 3; ++j) fits = fits && add(RVec{g.q.m[0][j], g.q.m[1][j], g.q.m[2][j]});
  for (std::size_t a = 1; fits && a < centrings.size(); ++a)
    for (std::size_t b = 1; fits && b <= a; ++b) {
      const RVec s{centrings[a][0] + centrings[b][0], centrings[a][1] + centrings[b][1],
                   centrings[a][2] + centrings[b][2]};
      fits = add(s);
    }
  if (!fits || g.nrep * static_cast<int>(centrings.size()) > 192) {
    Set_Change_Error(f, w, ": too many centring translations");
    return false;
  }
  return true;
}

// Centre of symmetry: the conjugated inversion; when it is a lattice
// translation away from the origin, the inversion at the origin stands for
// it and the products with it are formed anew.
void Conjugate_Centre(const Spg_Record& spg, Conjugated_Group& g) {
  g.centre_code = spg.Centre_Code;
  g.centre = Vec3F{};
  const int nops = spg.Num_Ops;
  if (g.centre_code == 1 || nops < 1 || 2 * nops > g.nrep) return;
  const RVec& u = g.rep_t[static_cast<std::size_t>(nops)];
  std::vector<Vec3F> centring_reals;
  for (const RVec& c : g.centrings)
    centring_reals.push_back({To_Float(c[0]), To_Float(c[1]), To_Float(c[2])});
  g.centre_code = Centre_From_Inversion({To_Float(u[0]), To_Float(u[1]), To_Float(u[2])},
                                        centring_reals, g.centre);
  if (g.centre_code != 2) return;
  const RVec origin{Make(0, 1), Make(0, 1), Make(0, 1)};
  g.rep_t[static_cast<std::size_t>(nops)] = origin;
  for (int j = 1; j < nops; ++j) {
    const RVec& t = g.rep_t[static_cast<std::size_t>(j)];
    g.rep_t[static_cast<std::size_t>(nops + j)] =
        Reduce(RVec{Make(0, 1) - t[0], Make(0, 1) - t[1], Make(0, 1) - t[2]});
  }
}

// Writes the conjugated group into the record, every operator with every
// centring translation; false (Symm_Error set, the record unchanged) when
// the centring translations name no lattice.
bool Store_Conjugated_Group(const Conjugated_Group& g, const std::string& changed,
                            Spg_Record& spg) {
  std::vector<Sym_Operator> ops;
  for (const RVec& c : g.centrings)
    for (int k = 0; k < g.nrep; ++k) {
      Sym_Operator op = g.reps[static_cast<std::size_t>(k)];
      const RVec& rt = g.rep_t[static_cast<std::size_t>(k)];
      const RVec t = Reduce(RVec{rt[0] + c[0], rt[1] + c[1], rt[2] + c[2]});
      for (int i = 0; i < 3; ++i) op.Tr[i] = To_Float(t[i]);
      ops.push_back(op);
    }
  std::vector<Vec3F> vectors;
  for (const RVec& c : g.centrings)
    vectors.push_back({To_Float(c[0]), To_Float(c[1]), To_Float(c[2])});
  int nvec = static_cast<int>(vectors.size()) - 1;
  std::vector<Vec3F> extra(vectors.begin() + 1, vectors.end());
  std::string letter;
  if (Status s = detail::Lattice_Letter_From_Vectors(nvec, extra, letter); s.failed()) {
    Symm_Error.set(s.message());
    return false;
  }

  if (g.centre_code != spg.Centre_Code) spg.Centrosymmetry = Centrosymmetry_Name(g.centre_code);
  spg.Centre_Code = g.centre_code;
  spg.Centre_Coord = g.centre;
  spg.Num_Lattice = static_cast<int>(vectors.size());
  spg.Centring_Vectors = vectors;
  spg.Lattice_Letter = letter;
  spg.Lattice_Symbol =
      (spg.Lattice_Symbol.empty() ? std::string(" ") : spg.Lattice_Symbol.substr(0, 1)) + letter;
  static constexpr std::string_view kinds = "PABCIRFZ";
  spg.Centring_Info = text::Adjust_Left(Lattice_Description_Texts[kinds.find(letter[0])]);
  spg.Multiplicity = static_cast<int>(ops.size());
  spg.Sym_Op = ops;
  spg.Sym_Op_Text.clear();
  for (const Sym_Operator& op : ops) spg.Sym_Op_Text.push_back(SymOp_To_Text(op).substr(0, 50));
  std::vector<Mat3I> rots;
  for (const Sym_Operator& op : ops) rots.push_back(op.Rot);
  spg.Hexagonal_Axes = Is_Hexagonal_Axes(static_cast<int>(rots.size()), rots);
  spg.Setting_Type = changed;
  return true;
}

}  // namespace

void Invert_Setting_Operator(const Mat3I& rot, const Vec3F& tr, Mat3F& inv_rot, Vec3F& inv_tr) {
  Init_Err_Symm();
  inv_rot = Mat3F{};
  inv_tr = Vec3F{};
  Affine a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a.m[i][j] = Make(rot[i][j], 1);
  Affine inv;
  if (!Invert(a, inv)) {
    Symm_Error.set("Inversion Matrix Failed");
    return;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv_rot[i][j] = To_Float(inv.m[i][j]);
  for (int i = 0; i < 3; ++i)
    inv_tr[i] = -(inv_rot[i][0] * tr[0] + inv_rot[i][1] * tr[1] + inv_rot[i][2] * tr[2]);
}

std::string Transformation_Text(const Mat3F& m, const Vec3F& origin, std::string_view convention) {
  Mat3F v = m;
  const std::string_view two = convention.substr(0, std::min<std::size_t>(2, convention.size()));
  if (two == "IT" || two == "it")
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) v[i][j] = m[j][i];
  std::string text = Coord_Text(v, Vec3F{});
  const std::size_t i1 = text.find(',');
  if (i1 != std::string::npos) text = "a'=" + text.substr(0, i1 + 1) + " b'=" + text.substr(i1 + 1);
  const std::size_t i2 = text.rfind(',');
  if (i2 != std::string::npos) text = text.substr(0, i2 + 1) + " c'=" + text.substr(i2 + 1);
  for (char& c : text) {
    if (c == 'x')
      c = 'a';
    else if (c == 'y')
      c = 'b';
    else if (c == 'z')
      c = 'c';
  }
  return text::Adjust_Left(text) +
         "  -> Origin: " + text::Adjust_Left(text::Vector_Fraction_Text10(origin));
}

void Setting_Change_Conv(std::string_view from, std::string_view to, Spg_Record& spg,
                         std::string& table_text, std::string& inverse_text) {
  Init_Err_Symm();
  tables::Build_Setting_Transf_Table();
  table_text.clear();
  inverse_text.clear();
  std::string f(from.substr(0, std::min<std::size_t>(2, from.size())));
  std::string w(to.substr(0, std::min<std::size_t>(2, to.size())));
  text::Upper_Case_InPlace(f);
  text::Upper_Case_InPlace(w);
  if (text::Adjust_Left(f).empty() || text::Adjust_Left(w).empty()) {
    Symm_Error.set(" Blank Option");
    return;
  }
  if (spg.Number < 1 || spg.Number > 230) {
    Symm_Error.set(" Space Group Not Defined...");
    return;
  }
  auto known = [](const std::string& c) {
    return c == "IT" || c == "ML" || c == "KO" || c == "BC" || c == "ZA";
  };
  for (const std::string& c : {f, w})
    if (!known(c)) {
      Symm_Error.set(" Unknown setting convention: " + c);
      return;
    }
  const std::string changed = "Changed from " + f + " to " + w;
  if (f == w) {
    spg.Setting_Type = changed;
    return;
  }

  // The maps from the standard setting to each convention involved.
  const tables::Setting_Transf_Type& row =
      tables::Setting_Transf_Table[static_cast<std::size_t>(spg.Number - 1)];
  Conjugated_Group g;
  if (!Setting_Map(row, f, w, table_text, g.q)) return;
  if (!Invert(g.q, g.q_inv)) {
    Symm_Error.set("Inversion Matrix Failed");
    return;
  }
  std::vector<RVec> old_centrings;
  if (!Old_Centrings(spg, g.q_inv, f, w, old_centrings) ||
      !Conjugate_Representatives(spg, f, w, g) || !New_Centrings(old_centrings, f, w, g))
    return;
  Conjugate_Centre(spg, g);
  if (!Store_Conjugated_Group(g, changed, spg)) return;

  Mat3F mi{};
  Vec3F ti{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) mi[i][j] = To_Float(g.q_inv.m[i][j]);
    ti[i] = To_Float(g.q_inv.t[i]);
  }
  inverse_text = Coord_Text(mi, ti);
}

Vec3F Reduce_Setting_Vector(const Vec3F& v) {
  Vec3F r{};
  for (int i = 0; i < 3; ++i) {
    const float y = v[i] + 10.0f;
    r[i] = y - std::trunc(y);
  }
  return r;
}

Vec3F Setting_Translation(const Mat3F& pinv, const Mat3I& rot, const Vec3F& tr,
                          const Vec3F& origin) {
  Vec3F w{};
  for (int i = 0; i < 3; ++i)
    w[i] = tr[i] + static_cast<float>(rot[i][0]) * origin[0] +
           static_cast<float>(rot[i][1]) * origin[1] + static_cast<float>(rot[i][2]) * origin[2] -
           origin[i];
  return Reduce_Setting_Vector(math::Matrix_Vector_R(pinv, w));
}

bool Setting_Centring_Candidates(const Mat3F& pinv, const Spg_Record& spg, float det,
                                 std::vector<Vec3F>& out) {
  out.clear();
  const int nlat =
      std::max(1, std::min<int>(spg.Num_Lattice, static_cast<int>(spg.Centring_Vectors.size())));
  // A cell d times larger holds d times the lattice translations; the test
  // comes before any work, whatever the size of d.
  if (!(std::fabs(det) * static_cast<float>(nlat) <=
        static_cast<float>(Lattice_State::capacity) + 0.5f))
    return false;
  auto sum = [](const Vec3F& w) { return w[0] + w[1] + w[2]; };
  for (int i = 1; i < nlat; ++i) {
    const Vec3F w = Reduce_Setting_Vector(
        math::Matrix_Vector_R(pinv, spg.Centring_Vectors[static_cast<std::size_t>(i)]));
    if (sum(w) >= 2.0e-4f) out.push_back(w);
  }
  for (int j = 0; j < 3; ++j) {
    const Vec3F w = Reduce_Setting_Vector(Vec3F{pinv[0][j], pinv[1][j], pinv[2][j]});
    if (sum(w) >= 2.0e-4f) out.push_back(w);
  }
  return true;
}

int Centre_From_Inversion(const Vec3F& u, std::span<const Vec3F> centring, Vec3F& centre) {
  for (const Vec3F& c : centring) {
    const Vec3F d{u[0] - c[0], u[1] - c[1], u[2] - c[2]};
    if (math::Integral_Vector(std::span<const float>(d))) {
      centre = Vec3F{};
      return 2;
    }
  }
  centre = {0.5f * u[0], 0.5f * u[1], 0.5f * u[2]};
  return 0;
}

}  // namespace orbelin::symmetry
