/*
 * Turns the symmetry of an atom's site into ties between its codewords: which places are fixed,
 * which are free and which follow another with a factor. The site's operators are found first, or
 * passed in so that both entry points can share them. Each entry point numbers the codewords that
 * have a multiplier but no number, derives relations from the symbols or the table, tests them on
 * the site's rotations and falls back on an exact solution when the test fails. The caller's
 * number counter is raised along the way, so it must already stand at the highest number in use.
 */
#include "engine/refine/site_constraints.h"

#include <cmath>
#include <string>

#include "engine/refine/codewords.h"
#include "orbelin/crystal/tensor_constraints.h"
#include "orbelin/math/rational.h"
#include "orbelin/symmetry/adp_constraints.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/positions.h"

namespace engine::refine {

using orbelin::Mat3I;
using orbelin::Vec3F;
using orbelin::math::Make_Rational;
using orbelin::math::Rational;
using orbelin::symmetry::Spg_Record;

namespace {

// How a coordinate (or a beta) is constrained: fixed, free, or following a
// free one with a factor.  `keep_own` marks the symbol rule that gives z the
// number of y but leaves it its own multiplier.
struct Relation {
  enum Kind { Fixed, Free, Follows } kind = Free;
  // Index 0 to 2 of the coordinate followed; it has a meaning for Follows alone, as has the
  // factor.
  int of = 0;
  float factor = 1.0f;
  bool keep_own = false;
};

// Starts at 1 because entry 0 is the identity, which constrains nothing. A general position
// therefore gives an empty list, and the tests built on it then find every direction invariant.
std::vector<Mat3I> site_rotations(const Spg_Record& spg, const Site_Operators& site) {
  std::vector<Mat3I> r;
  for (std::size_t s = 1; s < site.ops.size(); ++s) {
    const int k = site.ops[s] - 1;
    if (k >= 0 && k < static_cast<int>(spg.Sym_Op.size())) r.push_back(spg.Sym_Op[static_cast<std::size_t>(k)].Rot);
  }
  return r;
}

// ---------------------------------------------------------------------------
// Positions from the symmetry-element symbols.

std::string right3(std::string t) {
  // Patterns are compared as whole strings of three characters, so each text is cut to three and
  // padded on the left: "x" becomes "  x" and "2x" becomes " 2x".
  t = t.substr(0, 3);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return std::string(3 - t.size(), ' ') + t;
}

bool has(const std::string& s, std::string_view p) { return s.find(p) != std::string::npos; }

// The component texts of the element's location.
std::array<std::string, 3> location_components(const std::string& symbol) {
  const std::size_t paren = symbol.find(')');
  // The search starts at the closing parenthesis so that blanks inside a translation part are not
  // taken for the start of the location. A symbol without a blank gives three empty texts, which
  // the caller reads as fixed coordinates.
  const std::size_t from = symbol.find(' ', paren == std::string::npos ? 0 : paren);
  std::array<std::string, 3> c;
  if (from == std::string::npos) return c;
  const std::string loc = symbol.substr(from + 1);
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = i < 2 ? loc.find(',', start) : std::string::npos;
    c[static_cast<std::size_t>(i)] = loc.substr(start, comma == std::string::npos ? std::string::npos : comma - start).substr(0, 10);
    if (comma == std::string::npos) {
      // With no comma left, start moves to the end of the text, where substr is still valid and
      // gives empty components.
      start = loc.size();
    } else {
      start = comma + 1;
    }
  }
  return c;
}

// Keeps one three-character pattern per coordinate and lets each operator of the site narrow it.
// The letters x, y, z mark a pattern still open, a, b, c one already settled, and "  0" a fixed
// coordinate. The patterns are turned into relations at the end.
std::array<Relation, 3> position_relations_from_symbols(const Vec3F& x, const Spg_Record& spg,
                                                        const Site_Operators& site) {
  std::array<std::string, 3> pat;
  if (site.ops.size() <= 1) {
    pat = {"  a", "  b", "  c"};
  } else {
    pat = {"  x", "  y", "  z"};
    for (std::size_t s = 1; s < site.ops.size(); ++s) {
      const int k = site.ops[s] - 1;
      if (k < 0 || k >= static_cast<int>(spg.Sym_Op.size())) continue;
      const auto& op = spg.Sym_Op[static_cast<std::size_t>(k)];
      Vec3F t = op.Tr;
      // Adding the shift gives the operator that maps the position onto itself, so the symbol
      // describes the element through this very point and not a translated copy of it.
      for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] += site.shifts[s][static_cast<std::size_t>(i)];
      std::string symbol = orbelin::symmetry::SymOp_Text_To_Symbol(orbelin::symmetry::SymOp_To_Text(op.Rot, t));
      // A text after the semicolon is a point on the element. When the site lies on it all three
      // coordinates are fixed; otherwise it is cut off and the location before it is used.
      const std::size_t semi = symbol.find(';');
      if (semi != std::string::npos) {
        orbelin::symmetry::Sym_Operator point;
        orbelin::symmetry::Parse_SymOp_Text(symbol.substr(semi + 1), point, false);
        const float d = std::abs(x[0] - point.Tr[0]) + std::abs(x[1] - point.Tr[1]) +
                        std::abs(x[2] - point.Tr[2]);
        if (d < 0.001f) {
          pat = {"  0", "  0", "  0"};
          // Later operators are still read, but they cannot reopen a coordinate set to "  0".
          continue;
        }
        symbol = symbol.substr(0, semi);
      }
      std::array<std::string, 3> comp = location_components(symbol);
      std::array<bool, 3> zero{};
      for (std::size_t i = 0; i < 3; ++i) {
        std::string& c = comp[i];
        // Constant offsets are blanked so that the letter, its sign and a factor 2 remain. "x-1/2"
        // becomes "x-  2"; the steps below drop the trailing 2 and then the trailing minus,
        // leaving "x".
        for (char& ch : c)
          if (ch != ' ' && ch != '-' && ch != '2' && ch != 'x' && ch != 'y' && ch != 'z') ch = ' ';
        // A component without a letter is a constant, so this operator fixes the coordinate
        // whatever earlier ones allowed.
        if (c.find_first_of("xyz") == std::string::npos) {
          zero[i] = true;
          continue;
        }
        const std::size_t last = c.find_last_not_of(' ');
        if (c.find('2') == last) c = c.substr(0, last);
        const std::size_t last2 = c.find_last_not_of(' ');
        if (last2 != std::string::npos && c.find('-') == last2) c = c.substr(0, last2);
        const std::size_t first = c.find_first_not_of(' ');
        c = first == std::string::npos ? std::string() : c.substr(first);
      }
      for (std::size_t i = 0; i < 3; ++i)
        if (zero[i]) pat[i] = "  0";
      auto one_of = [](const std::string& p, std::initializer_list<std::string_view> l) {
        for (auto v : l)
          if (p == v) return true;
        return false;
      };
      // Settled patterns are kept and open ones take the text of this operator. The lists grow
      // from x to z because a later coordinate may already be tied to an earlier one.
      if (!zero[0] && !one_of(pat[0], {"  0", "  a"})) pat[0] = right3(comp[0]);
      if (!zero[1] && !one_of(pat[1], {"  0", "  a", "  b", " -a", " 2a"})) pat[1] = right3(comp[1]);
      if (!zero[2] && !one_of(pat[2], {"  0", "  a", "  b", "  c", " -a", " -b", " 2a", " 2b"}))
        pat[2] = right3(comp[2]);
      // Renaming the letters marks the patterns as settled for the next operator. A mirror x,-x,z
      // leaves "  a", " -a" and "  c".
      for (std::string& p : pat) {
        if (p.empty()) continue;
        char& e = p.back();
        if (e == 'x') e = 'a';
        if (e == 'y') e = 'b';
        if (e == 'z') e = 'c';
      }
    }
  }
  std::array<Relation, 3> r;
  for (std::size_t i = 0; i < 3; ++i)
    if (pat[i] == "  0") r[i].kind = Relation::Fixed;
  if (has(pat[0], "a")) {
    // With x free, a later coordinate written in a follows it.
    for (std::size_t i = 1; i < 3; ++i) {
      if (r[i].kind == Relation::Fixed) continue;
      if (has(pat[i], "-a")) {
        r[i] = {Relation::Follows, 0, -1.0f, false};
      } else if (has(pat[i], "a")) {
        // The factor is the ratio to x: x,2x,z gives y the factor 2, and 2x,x,z gives it 0.5.
        float f = 1.0f;
        if (has(pat[i], "2")) {
          f = 2.0f;
        } else if (has(pat[0], "2")) {
          f = 0.5f;
        }
        r[i] = {Relation::Follows, 0, f, false};
      }
    }
  } else if (has(pat[1], "b") && has(pat[2], "b") && r[1].kind != Relation::Fixed &&
             r[2].kind != Relation::Fixed) {
    // Reached when x does not carry a, while y and z share the letter b: z then follows y.
    if (pat[1] == pat[2]) {
      r[2] = {Relation::Follows, 1, 1.0f, false};
    } else if ((pat[1] == "  b" && pat[2] == " -b") || (pat[1] == " -b" && pat[2] == "  b")) {
      r[2] = {Relation::Follows, 1, -1.0f, false};
    } else {
      r[2] = {Relation::Follows, 1, 1.0f, true};
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// Exact relations: the displacements d with R d = d for every rotation of
// the site, solved with fractions; the earliest coordinates stay free.

struct Exact_Positions {
  // Number of independent displacement directions left by the site. A codeword holds a single
  // number, so encodable turns false when some coordinate depends on two free ones.
  int dimension = 0;
  bool encodable = true;
  std::array<Relation, 3> relations{};
};

// Gauss-Jordan elimination on (R - I) d = 0. For a mirror with y = -x, the rows in the order z, y,
// x reduce to (0, 1, 1): z and x have no pivot and stay free, y follows x with -1, and the
// dimension is 2.
Exact_Positions exact_position_relations(const std::vector<Mat3I>& rots) {
  // Rows of R - I, columns in the order z, y, x so that the pivots fall on
  // the later coordinates.
  std::vector<std::array<Rational, 3>> rows;
  for (const Mat3I& r : rots)
    for (int i = 0; i < 3; ++i) {
      std::array<Rational, 3> row;
      for (int c = 0; c < 3; ++c) {
        const int j = 2 - c;
        row[static_cast<std::size_t>(c)] = Make_Rational(r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] - (i == j ? 1 : 0));
      }
      rows.push_back(row);
    }
  std::array<int, 3> pivot_row = {-1, -1, -1};
  std::size_t rank = 0;
  for (int c = 0; c < 3 && rank < rows.size(); ++c) {
    std::size_t p = rank;
    while (p < rows.size() && rows[p][static_cast<std::size_t>(c)].n == 0) ++p;
    // A column without a pivot belongs to a free coordinate; its pivot_row stays -1.
    if (p == rows.size()) continue;
    std::swap(rows[p], rows[rank]);
    // Copied by value, as is f below, because the loops that follow overwrite the entry it comes
    // from.
    const Rational lead = rows[rank][static_cast<std::size_t>(c)];
    for (auto& v : rows[rank]) v = v / lead;
    // Rows above the pivot are cleared too, so a finished pivot row refers to free coordinates and
    // no other pivot.
    for (std::size_t q = 0; q < rows.size(); ++q) {
      if (q == rank || rows[q][static_cast<std::size_t>(c)].n == 0) continue;
      const Rational f = rows[q][static_cast<std::size_t>(c)];
      for (int k = 0; k < 3; ++k)
        rows[q][static_cast<std::size_t>(k)] = rows[q][static_cast<std::size_t>(k)] - f * rows[rank][static_cast<std::size_t>(k)];
    }
    pivot_row[static_cast<std::size_t>(c)] = static_cast<int>(rank);
    ++rank;
  }
  Exact_Positions e;
  e.dimension = 3 - static_cast<int>(rank);
  for (int c = 0; c < 3; ++c) {
    const int coord = 2 - c;
    Relation& rel = e.relations[static_cast<std::size_t>(coord)];
    if (pivot_row[static_cast<std::size_t>(c)] < 0) {
      rel.kind = Relation::Free;
      continue;
    }
    const auto& row = rows[static_cast<std::size_t>(pivot_row[static_cast<std::size_t>(c)])];
    int deps = 0;
    for (int f = 0; f < 3; ++f) {
      if (f == c || row[static_cast<std::size_t>(f)].n == 0) continue;
      ++deps;
      rel.kind = Relation::Follows;
      rel.of = 2 - f;
      // The row reads d(c) + v d(f) = 0, hence the minus sign.
      rel.factor = -static_cast<float>(row[static_cast<std::size_t>(f)].n) / static_cast<float>(row[static_cast<std::size_t>(f)].d);
    }
    if (deps == 0) rel.kind = Relation::Fixed;
    // The relation then holds just the last dependency, so the caller must test encodable before
    // using it.
    if (deps > 1) e.encodable = false;
  }
  return e;
}

// Whether relations describe the invariant displacements exactly: one
// direction per free coordinate, each invariant, as many as the dimension.
bool position_relations_hold(const std::array<Relation, 3>& rel, const std::vector<Mat3I>& rots,
                             int dimension) {
  int free_count = 0;
  for (int f = 0; f < 3; ++f) {
    if (rel[static_cast<std::size_t>(f)].kind != Relation::Free) continue;
    ++free_count;
    // The direction moved by one free parameter: 1 at its own place and the factor at its
    // followers, such as (1, -1, 0) for y = -x. Each rotation must return it unchanged.
    float v[3] = {0, 0, 0};
    v[f] = 1.0f;
    for (int i = 0; i < 3; ++i) {
      const Relation& r = rel[static_cast<std::size_t>(i)];
      // A follower that keeps its own multiplier is tested with the coefficient 1.
      if (r.kind == Relation::Follows && r.of == f) v[i] = r.keep_own ? 1.0f : r.factor;
    }
    for (const Mat3I& R : rots)
      for (int i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (int j = 0; j < 3; ++j) s += static_cast<float>(R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) * v[j];
        if (std::abs(s - v[i]) > 1e-4f) return false;
      }
  }
  // A coordinate that follows a fixed one, or another follower, is not a
  // relation of this form.
  for (const Relation& r : rel)
    if (r.kind == Relation::Follows && rel[static_cast<std::size_t>(r.of)].kind != Relation::Free) return false;
  // Relations that fix too much would pass the invariance test, since fewer directions are tried;
  // the count catches them.
  return free_count == dimension;
}

// A multiplier near zero gives the codeword 0 even when a number is present, so a fixed place
// never keeps one. Number 2 with multiplier -1 gives -21.
float encode(int n, float m) {
  return std::abs(m) < 0.001f ? 0.0f : model::Encode_Codeword(n, m, true);
}

}  // namespace

Site_Operators Site_Operators_Of(const Vec3F& x, const Spg_Record& spg) {
  Site_Operators s;
  int n = 0;
  orbelin::symmetry::Site_Symmetry_Ops(x, spg, n, s.ops, s.shifts);
  // The lists are cut to the operators found, with equal lengths, because ops and shifts are read
  // with one index.
  s.ops.resize(static_cast<std::size_t>(std::max(n, 0)));
  s.shifts.resize(s.ops.size());
  return s;
}

Site_Constraint_Outcome Get_atompos_ctr(const Vec3F& x, const Spg_Record& spg, int& lcode,
                                        std::array<float, 3>& codes, const Site_Operators* site) {
  Site_Constraint_Outcome out;
  const Site_Operators own = site != nullptr ? Site_Operators() : Site_Operators_Of(x, spg);
  const Site_Operators& s = site != nullptr ? *site : own;
  std::array<int, 3> n{};
  std::array<float, 3> m{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Codeword_Parts p = Split_Codeword(codes[i]);
    n[i] = p.number;
    m[i] = p.multiplier;
    // Numbers are handed out before the ties are known, so some may end up unused: codes 1, 1, 1
    // at x,x,x with lcode 0 take 1, 2 and 3, and all three places then carry number 1.
    if (n[i] == 0 && std::abs(m[i]) > 0.001f) n[i] = ++lcode;
  }
  const std::vector<Mat3I> rots = site_rotations(spg, s);
  std::array<Relation, 3> rel = position_relations_from_symbols(x, spg, s);
  const Exact_Positions exact = exact_position_relations(rots);
  // If the exact solution cannot be written as codewords, the relations of the symbols stay in
  // force.
  if (exact.encodable && !position_relations_hold(rel, rots, exact.dimension)) {
    rel = exact.relations;
    out.exact_relations = true;
  }
  // Results go into copies because followers must read the original number and multiplier of their
  // leader.
  std::array<int, 3> rn = n;
  std::array<float, 3> rm = m;
  for (std::size_t i = 0; i < 3; ++i) {
    const Relation& r = rel[i];
    if (r.kind == Relation::Fixed) {
      rn[i] = 0;
      rm[i] = 0.0f;
    } else if (r.kind == Relation::Follows) {
      const auto f = static_cast<std::size_t>(r.of);
      // What the follower carried is discarded: 21, 0, 31 on a mirror x,-x,z becomes 21, -21, 31.
      // If the leader is 0, the follower becomes 0 too.
      rn[i] = n[f];
      rm[i] = r.keep_own ? m[i] : r.factor * m[f];
    }
  }
  for (std::size_t i = 0; i < 3; ++i) codes[i] = encode(rn[i], rm[i]);
  return out;
}

Site_Constraint_Outcome get_atombet_ctr(const Vec3F& x, std::array<float, 6>& betas,
                                        const Spg_Record& spg, int& lcode,
                                        std::array<float, 6>& codes, const Site_Operators* site) {
  Site_Constraint_Outcome out;
  float total = 0.0f;
  for (float c : codes) total += std::abs(c);
  if (total < 0.01f) return out;
  const Site_Operators own = site != nullptr ? Site_Operators() : Site_Operators_Of(x, spg);
  const Site_Operators& s = site != nullptr ? *site : own;
  std::array<int, 6> n{};
  std::array<float, 6> m{};
  for (std::size_t k = 0; k < 6; ++k) {
    const Codeword_Parts p = Split_Codeword(codes[k]);
    n[k] = p.number;
    m[k] = p.multiplier;
    if (n[k] < 1 && std::abs(m[k]) > 0.01f) n[k] = ++lcode;
  }
  // The table's relations, first on distinct numbers to check them.
  std::array<float, 6> values{};
  // Six distinct numbers with factor 1 go through the table, so places that share a number
  // afterwards are tied. The separate counter and zero values keep the caller's data out of this
  // trial.
  std::array<int, 6> probe = {1, 2, 3, 4, 5, 6};
  std::array<float, 6> factors = {1, 1, 1, 1, 1, 1};
  int unused = 6;
  orbelin::crystal::Tensor_Site_Constraints(x, values, spg, unused, probe, factors, s.ops);
  // The exact relations over the site's rotations.
  const std::vector<Mat3I> rots = site_rotations(spg, s);
  std::array<int, 6> exact_codes{};
  std::array<float, 6> exact_mult{};
  orbelin::symmetry::Beta_Constraints_From_Rots(rots, exact_codes, exact_mult);
  // The library reports failure through a global flag, which is read at once and then reset so
  // that it does not reach later callers.
  const bool exact_ok = !orbelin::symmetry::Symm_Error;
  orbelin::symmetry::Init_Err_Symm();
  // Tensor components by index: 11 22 33 12 13 23.
  static constexpr int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  // Tests R b R^T = b for each rotation, with b the symmetric matrix of the six components.
  auto invariant = [&](const std::array<float, 6>& t) {
    float b[3][3];
    for (int k = 0; k < 6; ++k) b[ij[k][0]][ij[k][1]] = b[ij[k][1]][ij[k][0]] = t[static_cast<std::size_t>(k)];
    for (const Mat3I& R : rots)
      for (int k = 0; k < 6; ++k) {
        float sum = 0.0f;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q)
            sum += static_cast<float>(R[static_cast<std::size_t>(ij[k][0])][static_cast<std::size_t>(p)] *
                                      R[static_cast<std::size_t>(ij[k][1])][static_cast<std::size_t>(q)]) *
                   b[p][q];
        if (std::abs(sum - t[static_cast<std::size_t>(k)]) > 1e-4f) return false;
      }
    return true;
  };
  bool table_ok = true;
  int table_free = 0, exact_free = 0;
  for (int p = 1; p <= 6; ++p) {
    std::array<float, 6> t{};
    bool any = false;
    for (std::size_t k = 0; k < 6; ++k)
      if (probe[k] == p && factors[k] != 0.0f) {
        // Builds the tensor that one parameter moves. When beta22 follows beta11 with 1 and beta12
        // with 0.5, number 1 gives (1, 1, 0, 0.5, 0, 0).
        t[k] = factors[k];
        any = true;
      }
    if (!any) continue;
    ++table_free;
    table_ok = table_ok && invariant(t);
  }
  // A beta whose code is its own 1-based place is a leader, hence one free parameter.
  for (std::size_t k = 0; k < 6; ++k)
    if (exact_codes[k] == static_cast<int>(k) + 1 && exact_mult[k] != 0.0f) ++exact_free;
  // Equal counts are needed as well, since a table that fixes too much still gives invariant
  // tensors.
  const bool use_exact = exact_ok && (!table_ok || table_free != exact_free);
  out.exact_relations = use_exact;

  std::array<int, 6> rn = n;
  // Leaders keep the factor 1, so their own multiplier is not carried over.
  std::array<float, 6> f = {1, 1, 1, 1, 1, 1};
  if (use_exact) {
    for (std::size_t k = 0; k < 6; ++k) {
      const auto q = static_cast<std::size_t>(exact_codes[k] - 1);
      if (exact_mult[k] == 0.0f) {
        betas[k] = 0.0f;
        rn[k] = 0;
        f[k] = 0.0f;
      } else if (q != k) {
        betas[k] = exact_mult[k] * betas[q];
        rn[k] = n[q];
        f[k] = exact_mult[k];
      }
    }
  } else {
    std::array<float, 6> mult = m;
    // The second call works on the real betas, numbers and counter, and changes them in place.
    orbelin::crystal::Tensor_Site_Constraints(x, betas, spg, lcode, rn, mult, s.ops);
    f = mult;
  }
  // The original multiplier just decides whether a place is refined; the factor is what gets
  // encoded. A beta given as 0 stays 0 even when its leader is refined. A refined beta tied to a
  // leader without a number gets number 0 and its factor, so 31 tied to 0 with factor 1 becomes 1.
  for (std::size_t k = 0; k < 6; ++k)
    codes[k] = (std::abs(m[k]) < 0.01f || f[k] == 0.0f)
                   ? 0.0f
                   : model::Encode_Codeword(rn[k], f[k], true);
  return out;
}

}  // namespace engine::refine
