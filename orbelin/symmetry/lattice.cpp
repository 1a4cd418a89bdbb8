/*
 * Converts between centring translations, lattice letters and lists of symmetry operators, and
 * builds generator symbols and multiplication tables on top of that. Setting a centring fills the
 * shared Current_Lattice, which the translation test reads back for the letter "Z"; the Z vectors
 * must therefore be set before any comparison modulo such a lattice. The routines in detail report
 * through a returned Status, and their public counterparts carry it over to the global Symm_Error.
 * Naming works in two ways: by nearness to the conventional vectors, or exactly in integers after
 * closing the set under addition.
 */
#include "orbelin/symmetry/lattice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// Measures how far a translation is from null. Nothing is reduced modulo 1, so (1, 0, 0) gives 1
// and does not count as null.
float Abs_Sum(const Vec3F& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }
// Denominators of the centring translations a lattice can have.
constexpr int kMaxDenominator = Lattice_State::capacity;

// The smallest n (1..192) with n c within 1e-3 of a whole number, 0 when
// there is none (c is no fraction of the cell edge).  Single-precision
// errors stay far below it; decimals of four places (0.3333) still read.
int Denominator_Of(float c) {
  // Infinity and NaN have no fractional part; 0 makes the caller give up.
  if (!std::isfinite(c)) return 0;
  // Taking the floor off also brings negative values into range: -1/3 becomes 2/3 and has
  // denominator 3.
  const double f = static_cast<double>(c) - std::floor(static_cast<double>(c));
  for (int d = 1; d <= kMaxDenominator; ++d) {
    const double u = f * d;
    // The tolerance applies to the multiple, not to c itself. For 0.3333 the products are 0.3333,
    // 0.6666 and 0.9999, and the last is within 1e-3 of 1, so the result is 3.
    if (std::fabs(u - std::nearbyint(u)) <= 1.0e-3) return d;
  }
  return 0;
}

// Leaves the refused letter in Current_Lattice for the caller to see. Kind keeps its earlier
// value, so the Status has to be checked before Kind is used.
Status Lattice_Failure(char letter, std::string_view message) {
  Current_Lattice.Letter = std::string(1, letter);
  return Status::Failure(message);
}

// The flag `given` tells a call without a list from one with an empty list: Z fails in the first
// case, and in the second it succeeds with the null vector alone.
Status Set_Centring(std::string_view lat, std::span<const Vec3F> vectors, bool given) {
  // Reset before any check, so a refused call leaves a lattice with just the null vector and not
  // the previous centring.
  Current_Lattice.Count = 1;
  Current_Lattice.Vectors[0] = Vec3F{};
  char letter = ' ';
  for (char c : lat)
    if (c != '-' && c != ' ') {
      letter = c;
      break;
    }
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const std::size_t kind = Lattice_Kind_Letters.find(up);
  // Tested before the table lookup because these letters take their vectors from the caller. X is
  // stored as Z.
  if (up == 'Z' || up == 'X') {
    if (!given)
      return Lattice_Failure('Z', "Unconventional Lattice Symbol Z needs centring vectors");
    // Slot 0 belongs to the null vector, which leaves capacity - 1 places for the copy below.
    if (vectors.size() > static_cast<std::size_t>(Lattice_State::capacity - 1))
      return Lattice_Failure(
          'Z', "Too many centring vectors: a lattice holds at most 191 besides the null vector");
    Current_Lattice.Letter = "Z";
    Current_Lattice.Kind = 8;
    Current_Lattice.Count = static_cast<int>(vectors.size()) + 1;
    std::copy(vectors.begin(), vectors.end(), Current_Lattice.Vectors.begin() + 1);
    return {};
  }
  // A blank means that lat held nothing but blanks and minus signs. The message quotes the letter
  // in the case it was given.
  if (kind == std::string_view::npos || letter == ' ')
    return Lattice_Failure(letter, std::string("Wrong Lattice Symbol ") + letter);
  // Kinds are 1-based positions in the letter table. The list does not contain the null vector,
  // hence the extra one in Count and the copy from slot 1 on.
  const std::span<const Vec3F> list = Centring_Reals(static_cast<int>(kind) + 1);
  Current_Lattice.Letter = std::string(1, up);
  Current_Lattice.Kind = static_cast<int>(kind) + 1;
  Current_Lattice.Count = static_cast<int>(list.size()) + 1;
  std::copy(list.begin(), list.end(), Current_Lattice.Vectors.begin() + 1);
  return {};
}

}  // namespace

Status detail::Lattice_Centring_Vectors(std::string_view lat) {
  return Set_Centring(lat, {}, false);
}

Status detail::Lattice_Centring_Vectors(std::string_view lat, std::span<const Vec3F> vectors) {
  return Set_Centring(lat, vectors, true);
}

void Lattice_Centring_Vectors(std::string_view lat) {
  Set_From(Symm_Error, detail::Lattice_Centring_Vectors(lat));
}

void Lattice_Centring_Vectors(std::string_view lat, std::span<const Vec3F> vectors) {
  Set_From(Symm_Error, detail::Lattice_Centring_Vectors(lat, vectors));
}

void Lattice_Type_From_Ops(int& kind_cs, int& centre_code, int& kind_lat, int n,
                           std::span<const Mat3I> rot, std::span<const Vec3F> tr,
                           std::string& lat_symbol, Vec3F& centre, std::string& letter,
                           std::string_view given) {
  Set_From(Symm_Error, detail::Lattice_Type_From_Ops(kind_cs, centre_code, kind_lat, n, rot, tr,
                                                     lat_symbol, centre, letter, given));
}

// Finds the letter from the pure translations, then the centre from the inversions, then the
// crystal system from all rotations. The outputs get their defaults first, since either of the two
// inner calls can end the routine early.
Status detail::Lattice_Type_From_Ops(int& kind_cs, int& centre_code, int& kind_lat, int n,
                                     std::span<const Mat3I> rot, std::span<const Vec3F> tr,
                                     std::string& lat_symbol, Vec3F& centre, std::string& letter,
                                     std::string_view given) {
  kind_cs = 0;
  lat_symbol = "  ";
  centre_code = 1;
  kind_lat = 0;
  centre = Vec3F{};
  letter.clear();
  // The loops index both lists with the same k, so n may not pass the shorter one. A negative n
  // must become 0 before it is converted to an unsigned size further down.
  n = std::min<int>({n, static_cast<int>(rot.size()), static_cast<int>(tr.size())});
  if (n < 0) n = 0;
  if (!given.empty() && given[0] != ' ' && given[0] != 'P' && given[0] != 'p')
    letter = std::string(1, given[0]);

  static constexpr Mat3I identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  static constexpr Mat3I inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  std::vector<Vec3F> kept;
  if (letter.empty()) {
    bool found_a = false, found_b = false, found_c = false, found_i = false, found_r = false;
    bool unmatched = false;
    for (int k = 0; k < n; ++k) {
      if (rot[k] != identity) continue;
      const int kind = Centring_Kind_Near(tr[k]);
      // Kind 1 counts as no centring, so it must not reach the default branch and turn the lattice
      // into Z.
      if (kind == 1) continue;
      kept.push_back(tr[k]);
      switch (kind) {
        case 2: found_a = true; break;
        case 3: found_b = true; break;
        case 4: found_c = true; break;
        case 5: found_i = true; break;
        case 6: found_r = true; break;
        default: unmatched = true; break;
      }
    }
    // Later tests override earlier ones. Two of A, B and C are enough for F, because their sum is
    // the third: (1/2,1/2,0) + (0,1/2,1/2) is (1/2,0,1/2) modulo 1. One vector that fits no letter
    // makes the whole set Z.
    char l = 'P';
    if (found_a) l = 'A';
    if (found_b) l = 'B';
    if (found_c) l = 'C';
    if (found_i) l = 'I';
    if (found_r) l = 'R';
    if (static_cast<int>(found_a) + static_cast<int>(found_b) + static_cast<int>(found_c) >= 2) l = 'F';
    if (unmatched) l = 'Z';
    letter = std::string(1, l);
  }
  // The kept vectors matter for Z alone; other letters take theirs from the table. This has to
  // come before Kind is read, as it is the call that sets it.
  if (Status s = detail::Lattice_Centring_Vectors(letter, kept); s.failed()) return s;
  kind_lat = Current_Lattice.Kind;

  for (int k = 0; k < n; ++k) {
    if (rot[k] != inversion) continue;
    if (Centring_Kind_Near(tr[k]) != 1) {
      centre_code = 0;
      // The point fixed by -x + t is t/2: a translation of (1/2, 0, 0) puts the centre at (1/4, 0,
      // 0). Code 0 marks such a centre off the origin, 2 one at the origin, and 1 remains when no
      // inversion is found.
      centre = Vec3F{0.5f * tr[k][0], 0.5f * tr[k][1], 0.5f * tr[k][2]};
    } else {
      centre_code = 2;
    }
  }
  char family = ' ';
  if (Status s = detail::Crystal_System_From_Rotations(rot.first(static_cast<std::size_t>(n)),
                                                       kind_cs, family);
      s.failed())
    return s;
  lat_symbol =
      std::string(1, family) + Lattice_Kind_Letters[static_cast<std::size_t>(kind_lat - 1)];
  return {};
}

void Lattice_Letter_From_Vectors(int& n, std::vector<Vec3F>& vec, std::string& letter) {
  const Status status = detail::Lattice_Letter_From_Vectors(n, vec, letter);
  // Unlike the wrappers above, success leaves Symm_Error untouched, so an error from an earlier
  // call stays visible unless the caller clears it.
  if (status.failed()) Symm_Error.set(status.message());
}

// Brings all vectors to one denominator, closes the set in integers and then looks for its letter.
// The vectors are written back after the closure has succeeded, so on failure vec still holds the
// caller's values, cut to n.
Status detail::Lattice_Letter_From_Vectors(int& n, std::vector<Vec3F>& vec, std::string& letter) {
  letter = "P";
  n = std::min<int>(n, static_cast<int>(vec.size()));
  if (n <= 0) {
    n = 0;
    vec.clear();
    return {};
  }
  vec.resize(static_cast<std::size_t>(n));
  // The vectors as fractions k/N of the cell edges with one denominator N.
  // A lattice that a cell holds at most 192 times has such translations with
  // N at most 192, and every comparison below is exact: a sum 1/3 + 2/3 that
  // single precision makes 0.99999905 is the null vector, and a grid point
  // reduced to 0.9999995 is no new vector.
  int den = 1;
  for (const Vec3F& v : vec)
    for (float c : v) {
      const int d = Denominator_Of(c);
      // The bound is tested before den changes. Both factors are at most 192, so the multiple
      // cannot overflow. Components 1/2 and 1/3 give den = 6.
      if (d == 0 || std::lcm(den, d) > kMaxDenominator) {
        letter = "Z";
        return Status::Failure(
            "Centring vectors that are no fractions 1/n (n up to 192) of the cell edges");
      }
      den = std::lcm(den, d);
    }
  auto exact = [den](const Vec3F& v) {
    Vec3I k{};
    for (int i = 0; i < 3; ++i) {
      const double f = static_cast<double>(v[i]) - std::floor(static_cast<double>(v[i]));
      // The remainder is needed because a fraction just below 1 rounds up to den, which is the
      // same point as 0. With den = 4, -1/4 becomes 3.
      k[i] = static_cast<int>(std::nearbyint(f * den)) % den;
    }
    return k;
  };
  std::vector<Vec3I> set;
  for (const Vec3F& v : vec) {
    const Vec3I k = exact(v);
    if (k != Vec3I{0, 0, 0} && std::find(set.begin(), set.end(), k) == set.end()) set.push_back(k);
  }
  // Close the set under addition modulo 1.
  const std::size_t room = static_cast<std::size_t>(Lattice_State::capacity - 1);
  // The set grows while it is walked, so the loops use indices: push_back may move the elements.
  // Taking b up to a itself includes doubling, and each new vector is later paired with all before
  // it. From (1/4,0,0) with den = 4, k = 1 yields 1+1 = 2, then 2+1 = 3, and further sums are null
  // or known: three vectors.
  for (std::size_t a = 0; a < set.size(); ++a)
    for (std::size_t b = 0; b <= a; ++b) {
      Vec3I s{};
      for (int i = 0; i < 3; ++i) s[i] = (set[a][i] + set[b][i]) % den;
      if (s == Vec3I{0, 0, 0} || std::find(set.begin(), set.end(), s) != set.end()) continue;
      if (set.size() >= room) {
        letter = "Z";
        return Status::Failure(
            "Too many centring vectors: a lattice holds at most 191 besides the null vector");
      }
      set.push_back(s);
    }
  vec.clear();
  for (const Vec3I& k : set)
    vec.push_back({static_cast<float>(k[0]) / static_cast<float>(den),
                   static_cast<float>(k[1]) / static_cast<float>(den),
                   static_cast<float>(k[2]) / static_cast<float>(den)});
  n = static_cast<int>(vec.size());
  if (n == 0) return {};

  // The letter of the closed set: the conventional sets compared exactly.
  auto is_kind = [&](int kind) {
    const std::span<const Vec3I> ref = Centring_24ths(kind);
    if (ref.size() != set.size()) return false;
    return std::all_of(set.begin(), set.end(), [&](const Vec3I& k) {
      return std::any_of(ref.begin(), ref.end(), [&](const Vec3I& c) {
        for (int i = 0; i < 3; ++i)
          if (k[i] * Translation_Unit != c[i] * den) return false;
        return true;
      });
    });
  };
  letter = "Z";
  // Kind 1 needs no test, as the set is not empty here; whatever matches none of the others stays
  // Z.
  for (int kind = 2; kind <= 7; ++kind)
    if (is_kind(kind)) {
      letter = std::string(1, Lattice_Kind_Letters[static_cast<std::size_t>(kind - 1)]);
      break;
    }
  return {};
}

// The first generator may be a lattice token such as "-C" or "I"; if it is not, the letter comes
// from the generators with identity rotation. One inversion then becomes a leading minus or a
// trailing "-1(...)", and each remaining operator adds one element.
void Symbol_From_Generators(std::span<const std::string> gen, int ngen, std::string& symbol) {
  // The symbol reports nothing: texts that the operator reader refuses
  // (real rotations such as "-5x/3") give what was read.
  symbol.clear();
  ngen = std::min<int>(ngen, static_cast<int>(gen.size()));
  if (ngen <= 0) return;
  std::size_t first_op = 0;
  char lattice = ' ';
  {
    const std::string& g = gen[0];
    static constexpr std::array<std::string_view, 8> centred = {"-I", "-A", "-B", "-C",
                                                                "-R", "-F", "-Z", "-P"};
    // Signed tokens are tried first because "-I" also contains "I", and the minus would be lost.
    for (std::string_view c : centred)
      if (g.find(c) != std::string::npos) {
        symbol = std::string(c);
        lattice = c[1];
        break;
      }
    if (lattice == ' ') {
      for (char c : std::string_view("IABCRFPZ"))
        if (g.find(c) != std::string::npos) {
          symbol = std::string(1, c);
          lattice = c;
          break;
        }
    }
    // The token is no operator, so it must not reach the operator reader.
    if (lattice != ' ') first_op = 1;
  }
  struct Op {
    Mat3I rot;
    Vec3F tr;
    bool removed = false;
  };
  std::vector<Op> ops;
  for (std::size_t i = first_op; i < static_cast<std::size_t>(ngen); ++i) {
    Op op{};
    int start = 1;
    (void)detail::Parse_SymOp_Text(gen[i], start, op.rot, &op.tr);
    ops.push_back(op);
  }
  static constexpr Mat3I identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  static constexpr Mat3I inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  char letter = lattice;
  if (letter == ' ') {
    std::vector<Vec3F> centring;
    // A plain "x,y,z" is collected here too; the closure drops its null vector, and being marked
    // as removed it adds nothing to the symbol.
    for (Op& op : ops)
      if (op.rot == identity) {
        centring.push_back(op.tr);
        op.removed = true;
      }
    std::string found = "P";
    int n = static_cast<int>(centring.size());
    if (n > 0) (void)detail::Lattice_Letter_From_Vectors(n, centring, found);
    letter = found[0];
  }
  std::string inversion_part;
  bool has_inversion = false;
  for (Op& op : ops) {
    if (op.removed || op.rot != inversion) continue;
    op.removed = true;
    has_inversion = true;
    if (Abs_Sum(op.tr) < 2.0e-4f) {
      // Replaces a token read earlier, so "C" followed by an inversion at the origin becomes "-C".
      symbol = std::string("-") + letter;
    } else {
      const Vec3F c{0.5f * op.tr[0], 0.5f * op.tr[1], 0.5f * op.tr[2]};
      inversion_part = "-1" + text::Vector_Fraction_Text10(c);
    }
    break;
  }
  // Without a lattice generator the symbol starts with the letter found from
  // the translations, also when an inversion off the origin follows.
  if (lattice == ' ' && (!has_inversion || !inversion_part.empty())) symbol = std::string(1, letter);
  for (const Op& op : ops) {
    if (op.removed) continue;
    std::string element = detail::Symmetry_Element_Symbol(op.rot, op.tr);
    std::string part;
    const std::size_t close = element.find(')');
    // A part with a vector in parentheses is kept up to the closing one, with its first plus sign
    // and all blanks taken out: "4+ (0,0,1/4) 0,0,z" would give "4(0,0,1/4)". Otherwise the first
    // word is kept, up to a plus sign.
    if (close != std::string::npos) {
      part = element.substr(0, close + 1);
      const std::size_t plus = part.find('+');
      if (plus != std::string::npos) part[plus] = ' ';
      std::erase(part, ' ');
    } else {
      part = element.substr(0, element.find(' '));
      const std::size_t plus = part.find('+');
      if (plus != std::string::npos) part.erase(plus);
    }
    if (element.empty()) part = std::to_string(Rotation_Matrix_Kind(op.rot)) + "[]";
    symbol += " " + part;
  }
  if (!inversion_part.empty()) symbol += " " + inversion_part;
}

bool Sym_Op_Equal_Mod_Lattice(const Sym_Operator& a, const Sym_Operator& b,
                              std::string_view lattice) {
  if (a.Rot != b.Rot) return false;
  Vec3F d{a.Tr[0] - b.Tr[0], a.Tr[1] - b.Tr[1], a.Tr[2] - b.Tr[2]};
  return Is_Lattice_Translation(d, lattice);
}

std::string Lattice_Symbol_From_Vectors(int n, std::span<const Vec3F> vectors) {
  n = std::min<int>(n, static_cast<int>(vectors.size()));
  if (n <= 0) return "P";
  std::array<bool, 5> mark{};  // A B C I R
  for (int k = 0; k < n; ++k) {
    const int kind = Centring_Kind_Near(vectors[static_cast<std::size_t>(k)]);
    if (kind >= 2) mark[static_cast<std::size_t>(kind - 2)] = true;
  }
  if (static_cast<int>(mark[0]) + static_cast<int>(mark[1]) + static_cast<int>(mark[2]) >= 2) return "F";
  static constexpr char letters[] = "ABCIR";
  for (int r = 4; r >= 0; --r)
    if (mark[r]) return std::string(1, letters[r]);
  return "P";
}

// Without `full`, products are compared modulo the centring, and the first n operators must
// represent the group without it. Success does not clear Symm_Error, so callers who test the flag
// clear it first.
void Spg_Multiplication_Table(const Spg_Record& group, std::vector<std::vector<int>>& table,
                              bool full) {
  std::string letter = group.Lattice_Letter;
  // The inversion doubles the list unless the centre code is 1: two operators with code 2 give n =
  // 4.
  int n = group.Centre_Code == 1 ? group.Num_Ops : 2 * group.Num_Ops;
  if (full) {
    letter = "P";
    n = group.Multiplicity;
  }
  table.assign(static_cast<std::size_t>(std::max(n, 0)),
               std::vector<int>(static_cast<std::size_t>(std::max(n, 0)), 0));
  if (n < 1) return;
  const std::string failure =
      " Problems constructing the multiplication Table of the space group: " +
      std::string(text::Trim_Right(group.HM_Symbol));
  // A record whose operator list is shorter than the operators counted
  // cannot give a table.
  if (static_cast<int>(group.Sym_Op.size()) < n) {
    Symm_Error.set(failure);
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Sym_Operator& a = group.Sym_Op[static_cast<std::size_t>(i)];
      const Sym_Operator& b = group.Sym_Op[static_cast<std::size_t>(j)];
      Mat3I r{};
      Vec3F t{};
      for (int p = 0; p < 3; ++p) {
        // The product a after b has rotation Ra Rb and translation Ra tb + ta. For -x,y,-z after
        // x+1/2,y+1/2,z the translation is (-1/2,1/2,0); it differs from that of -x+1/2,y+1/2,-z
        // by (-1,0,0), an integer vector, so the two match.
        for (int q = 0; q < 3; ++q)
          for (int s = 0; s < 3; ++s) r[p][q] += a.Rot[p][s] * b.Rot[s][q];
        t[p] = static_cast<float>(a.Rot[p][0]) * b.Tr[0] + static_cast<float>(a.Rot[p][1]) * b.Tr[1] +
               static_cast<float>(a.Rot[p][2]) * b.Tr[2] + a.Tr[p];
      }
      int found = 0;
      for (int k = 0; k < n; ++k) {
        const Sym_Operator& c = group.Sym_Op[static_cast<std::size_t>(k)];
        const Vec3F d{t[0] - c.Tr[0], t[1] - c.Tr[1], t[2] - c.Tr[2]};
        if (c.Rot == r && Is_Lattice_Translation(d, letter)) {
          found = k + 1;
          break;
        }
      }
      if (found == 0) {
        // The table is left partly filled here; entries not reached stay 0, which is no valid
        // operator number.
        Symm_Error.set(failure);
        return;
      }
      table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = found;
    }
}

bool Is_Lattice_Translation(const Vec3F& v, std::string_view letter) {
  // Comes before the letter is looked at, so integer vectors pass for any letter, even an unknown
  // one.
  if (math::Integral_Vector(std::span<const float>(v))) return true;
  letter = text::Trim_Right(letter);
  if (letter.size() != 1) return false;
  std::span<const Vec3F> list;
  if (letter[0] == 'Z') {
    // Count includes the null vector, so below 2 there is nothing to compare.
    if (Current_Lattice.Count < 2) return false;
    list = std::span<const Vec3F>(Current_Lattice.Vectors.data() + 1, Current_Lattice.Count - 1);
  } else {
    const int kind = Lattice_Kind_Of(letter[0]);
    if (kind >= 2 && kind <= 7) list = Centring_Reals(kind);
  }
  for (const Vec3F& l : list) {
    // The sign of the difference does not matter. For v = (1/2,-1/2,1) and the C vector
    // (1/2,1/2,0) it is (0,1,-1), so v is a lattice translation.
    Vec3F w{l[0] - v[0], l[1] - v[1], l[2] - v[2]};
    if (math::Integral_Vector(std::span<const float>(w))) return true;
  }
  return false;
}

}  // namespace orbelin::symmetry
