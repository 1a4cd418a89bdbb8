/*
 * Turns a Shubnikov symbol into a space group and a time-reversal sign, +1 or -1, for its
 * operators. The builder strips the primes, has the plain symbol build the group, and marks the
 * rotations that match each symbol element. It then multiplies marked rotations until no new mark
 * appears, and fails if two marks disagree or a rotation stays unmarked. The helpers before it
 * recognise rotations from determinant, trace and axis alone, so translations play no part in the
 * matching.
 */
#include "orbelin/magnetic/shubnikov.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

namespace {

using symmetry::Identity_Rotation;
using symmetry::Inversion_Rotation;

// One symmetry element of the symbol: its kind, the place (1..3) of its field
// and whether it is primed.
struct Element {
  std::string text;  // "4", "21", "-4", "m", "-1" ...
  enum Kind { identity, inversion, rotation, rotoinversion, mirror } kind = identity;
  int order = 1;  // of the rotation, or of the proper part of a rotoinversion
  int place = 0;
  bool primed = false;
};

// Reads one part of a field, the text between slashes. The prime is noted and removed first, so
// "4'" becomes a rotation of order 4 with primed set. An empty or unknown part returns false.
bool parse_element(const std::string& part, int place, Element& e) {
  e = Element{};
  e.place = place;
  e.primed = part.find('\'') != std::string::npos;
  for (char c : part)
    if (c != '\'') e.text += c;
  const std::string& t = e.text;
  if (t.empty()) return false;
  if (t == "1") {
    e.kind = Element::identity;
  } else if (t == "-1") {
    e.kind = Element::inversion;
  } else if (std::string_view("mabcnde").find(t[0]) != std::string_view::npos && t.size() == 1) {
    // Glide letters count as mirrors, because only the rotation part is compared later.
    e.kind = Element::mirror;
    e.order = 2;
  } else if (t[0] == '-' && t.size() == 2 && std::string_view("2346").find(t[1]) != std::string_view::npos) {
    e.order = t[1] - '0';
    // A two-fold rotoinversion is a mirror, so "-2" and "m" match the same operators.
    e.kind = e.order == 2 ? Element::mirror : Element::rotoinversion;
  } else if (std::string_view("2346").find(t[0]) != std::string_view::npos &&
             t.find_first_not_of("0123456789", 1) == std::string::npos && t.size() <= 2) {
    // The first digit gives the order and a second one is the screw part, which is dropped: "21"
    // is of order 2 and "63" of order 6.
    e.kind = Element::rotation;
    e.order = t[0] - '0';
  } else {
    return false;
  }
  return true;
}

// Trace of a proper rotation of order 2, 3, 4, 6.
int proper_trace(int order) { return order == 2 ? -1 : order == 3 ? 0 : order == 4 ? 1 : 2; }

// Determinant and trace identify the kind in any basis. A mirror across z has determinant -1 and
// trace 1; its negative has trace -1, the trace of a two-fold rotation.
bool kind_matches(const Element& e, const Mat3I& r) {
  const int det = math::Det3_I(r);
  const int tr = r[0][0] + r[1][1] + r[2][2];
  switch (e.kind) {
    case Element::identity: return r == Identity_Rotation;
    case Element::inversion: return r == Inversion_Rotation;
    case Element::rotation: return det == 1 && r != Identity_Rotation && tr == proper_trace(e.order);
    case Element::rotoinversion:
    case Element::mirror: return det == -1 && r != Inversion_Rotation && -tr == proper_trace(e.order);
  }
  return false;
}

// The axis of the proper part of a rotation (of -r for an improper one), as
// a coprime integer vector; zero for the identity and the inversion.
Vec3I axis_of(const Mat3I& r) {
  // The axis is left unchanged by the rotation, so it is perpendicular to the rows of p - 1, and
  // the cross product of two independent rows gives it. For a four-fold rotation about z the rows
  // -1 -1 0 and 1 -1 0 give 0 0 2, reduced to 0 0 1.
  Mat3I p = math::Det3_I(r) < 0 ? symmetry::Negated(r) : r;
  for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] -= 1;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      Vec3I u = math::Vector_Cross_I(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
      // Parallel or zero rows determine no direction; another pair is tried.
      if (u[0] == 0 && u[1] == 0 && u[2] == 0) continue;
      const int g = std::abs(math::Gcd_Int(math::Gcd_Int(u[0], u[1]), u[2]));
      for (int& x : u) x /= g;
      return u;
    }
  return {0, 0, 0};
}

// The sign of a computed axis depends on the rows it came from, so opposite vectors count as one
// direction.
bool same_direction(const Vec3I& u, const Vec3I& v) {
  return u == v || u == Vec3I{-v[0], -v[1], -v[2]};
}

// The directions of the place of a field in the symbol, by crystal system;
// empty: every direction (a system whose symbol names one axis).
std::vector<Vec3I> place_directions(const std::string& system, int place, int fields, bool rhombohedral_axes) {
  using V = std::vector<Vec3I>;
  const std::string s = system.substr(0, std::min<std::size_t>(system.size(), 4));
  if (s == "Mono") {
    // With fewer than three fields, as in "P 2/m", the symbol does not say which cell axis is
    // unique, so no direction is imposed.
    if (fields < 3) return {};
    return place == 1 ? V{{1, 0, 0}} : place == 2 ? V{{0, 1, 0}} : V{{0, 0, 1}};
  }
  if (s == "Orth") return place == 1 ? V{{1, 0, 0}} : place == 2 ? V{{0, 1, 0}} : V{{0, 0, 1}};
  if (s == "Tetr") {
    if (place == 1) return {{0, 0, 1}};
    if (place == 2) return {{1, 0, 0}, {0, 1, 0}};
    return {{1, 1, 0}, {1, -1, 0}};
  }
  if (s == "Trig" && rhombohedral_axes) {
    if (place == 1) return {{1, 1, 1}};
    return {{1, -1, 0}, {0, 1, -1}, {-1, 0, 1}};
  }
  if (s == "Trig" || s == "Hexa") {
    if (place == 1) return {{0, 0, 1}};
    // The hexagonal axes make 110 equivalent to 100 and 010, so it belongs to the second place;
    // the directions between them form the third.
    if (place == 2) return {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    return {{1, -1, 0}, {1, 2, 0}, {2, 1, 0}};
  }
  if (s == "Cubi") {
    if (place == 1) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (place == 2) return {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    return {{1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};
  }
  return {};
}

}  // namespace

// Resets both outputs before anything can fail. The k-vector symmetry is only reset here, never
// filled, so a caller loses what it held.
Status detail::Build_Shubnikov_Group(std::string_view text, Shubnikov_Group& shub,
                                     Magnetic_K_Symmetry& symmetry) {
  shub = Shubnikov_Group{};
  Init_Magnetic_K_Symmetry(symmetry);
  std::string sym(text::Trim(text.substr(0, std::min<std::size_t>(text.size(), 30))));
  // All but the lattice part is read in lower case.
  if (const std::size_t blank = sym.find(' '); blank != std::string::npos)
    sym = sym.substr(0, blank) + text::Lower_Case(sym.substr(blank));
  // Copied before the setting is split off, so the stored symbol keeps both primes and setting.
  shub.symbol = sym;
  // A setting choice (":1", ":2", ":H", ":R") goes with the unprimed symbol.
  std::string setting;
  if (const std::size_t colon = sym.find(':'); colon != std::string::npos) {
    setting = sym.substr(colon);
    sym.resize(colon);
  }
  // Fields: the lattice part, then the directions.
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < sym.size();) {
    while (i < sym.size() && sym[i] == ' ') ++i;
    std::size_t j = i;
    while (j < sym.size() && sym[j] != ' ') ++j;
    // Blanks left before a colon would otherwise add an empty last field.
    if (j > i) fields.push_back(sym.substr(i, j - i));
    i = j;
  }
  if (fields.empty() || fields.size() > 4) {
    return Status::Failure(" Error in the Shubnikov symbol: " + sym);
  }
  std::string unprimed(1, fields[0][0]);
  std::vector<Element> elements;
  // Builds the plain symbol and the element list together: "P 4' 2 2'" gives "P 4 2 2" and
  // elements at places 1, 2 and 3, the first and last primed. A field such as "4/m'" gives two
  // elements with the same place.
  for (std::size_t f = 1; f < fields.size(); ++f) {
    std::string plain;
    for (char c : fields[f])
      if (c != '\'') plain += c;
    unprimed += " " + plain;
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = fields[f].find('/', start);
      const std::string part =
          fields[f].substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      Element e;
      if (!parse_element(part, static_cast<int>(f), e)) {
        return Status::Failure(" Error in the Shubnikov symbol: " + sym + " (element " + part + ")");
      }
      elements.push_back(e);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  unprimed += setting;
  sym += setting;
  const Status built = symmetry::detail::Set_SpaceGroup(unprimed, shub.group);
  if (built.failed() || shub.group.Multiplicity < 1) {
    Error_State why;  // the group's message as its error state holds it
    if (built.failed()) why.set(built.message());
    return Status::Failure(" Error building the Shubnikov group " + sym + ": " + why.message);
  }
  // The default is no reversal; it remains for entries that the last loop does not reach.
  shub.time_inversion.fill(1);

  // The distinct rotations of the group and their time reversals (0 while
  // not known): operators with one rotation differ by a centring
  // translation, which carries none.
  const symmetry::Spg_Record& g = shub.group;
  // Keeps the loops within the operators actually stored, whatever the multiplicity says.
  const int m = std::min<int>(g.Multiplicity, static_cast<int>(g.Sym_Op.size()));
  std::vector<Mat3I> rots;
  for (int o = 0; o < m; ++o) {
    const Mat3I& r = g.Sym_Op[static_cast<std::size_t>(o)].Rot;
    if (std::find(rots.begin(), rots.end(), r) == rots.end()) rots.push_back(r);
  }
  std::vector<int> flag(rots.size(), 0);
  // Returns the size of the list for a rotation that is not in it, so a caller must test for that
  // before using the result as an index.
  const auto index_of = [&](const Mat3I& r) {
    return static_cast<int>(std::find(rots.begin(), rots.end(), r) - rots.begin());
  };
  bool clash = false;
  // The first mark stays; a different one later only raises clash, and an equal one changes
  // nothing.
  auto assign = [&](int k, int f) {
    if (flag[static_cast<std::size_t>(k)] == 0) flag[static_cast<std::size_t>(k)] = f;
    else if (flag[static_cast<std::size_t>(k)] != f) clash = true;
  };
  // The identity is the square of a two-fold rotation and so cannot reverse time. Fixing it first
  // makes a primed "1'" clash and the symbol fail.
  assign(index_of(Identity_Rotation), 1);

  // Rhombohedral axes: the three-fold axis along [111].
  bool rhombohedral_axes = false;
  // Three-fold rotations have determinant 1 and trace 0. Cubic groups also set this flag, but it
  // is consulted for trigonal ones only.
  for (const Mat3I& r : rots)
    if (math::Det3_I(r) == 1 && r[0][0] + r[1][1] + r[2][2] == 0 && same_direction(axis_of(r), {1, 1, 1}))
      rhombohedral_axes = true;
  const int places = static_cast<int>(fields.size()) - 1;
  for (const Element& e : elements) {
    // An unprimed 1 merely fills a place, as in "P 1 21/c 1", and says nothing about time
    // reversal.
    if (e.kind == Element::identity && !e.primed) continue;
    const std::vector<Vec3I> dirs = place_directions(g.Crystal_System, e.place, places, rhombohedral_axes);
    bool matched = false;
    for (std::size_t k = 0; k < rots.size(); ++k) {
      if (!kind_matches(e, rots[k])) continue;
      // The identity and the inversion have no axis to compare with the directions.
      if (e.kind != Element::identity && e.kind != Element::inversion && !dirs.empty()) {
        const Vec3I u = axis_of(rots[k]);
        if (std::none_of(dirs.begin(), dirs.end(), [&](const Vec3I& d) { return same_direction(u, d); }))
          continue;
      }
      // One element marks its equivalents too: a primed 2 at the second place of a tetragonal
      // symbol marks the axes along both 100 and 010.
      assign(static_cast<int>(k), e.primed ? -1 : 1);
      matched = true;
    }
    if (!matched) {
      return Status::Failure(" The element " + e.text + " of the Shubnikov symbol " + sym +
                         " matches no operator of " + std::string(text::Trim(g.HM_Symbol)));
    }
  }
  // Products carry the product of the time reversals.
  for (bool changed = true; changed && !clash;) {
    // Another pass is needed only when a rotation got its first mark, so the loop ends. In "P 4' 2
    // 2'" the two-fold axis along z is not named by the symbol; it gets (-1) x (-1) = 1 from the
    // four-fold rotation applied twice.
    changed = false;
    for (std::size_t a = 0; a < rots.size() && !clash; ++a) {
      if (flag[a] == 0) continue;
      for (std::size_t b = 0; b < rots.size() && !clash; ++b) {
        if (flag[b] == 0) continue;
        const int c = index_of(math::Matrix_Product_I(rots[a], rots[b]));
        if (c >= static_cast<int>(rots.size())) continue;
        if (flag[static_cast<std::size_t>(c)] == 0) changed = true;
        // Rotations already marked are checked again here. In "P 4 2 2'" the product of the
        // four-fold and the 100 axis is a diagonal axis that would need 1 but carries -1, so it
        // clashes.
        assign(c, flag[a] * flag[b]);
      }
    }
  }
  if (clash || std::find(flag.begin(), flag.end(), 0) != flag.end()) {
    return Status::Failure(" The primes of the Shubnikov symbol " + sym + " do not fit one magnetic group");
  }
  // Operators that differ by a centring translation share a rotation and so get the same sign.
  for (int o = 0; o < m && o < Shubnikov_Group::max_ops; ++o)
    shub.time_inversion[static_cast<std::size_t>(o)] =
        flag[static_cast<std::size_t>(index_of(g.Sym_Op[static_cast<std::size_t>(o)].Rot))];
  return {};
}

// Records the outcome in Magnetic_Error for callers that do not take a Status.
void Build_Shubnikov_Group(std::string_view text, Shubnikov_Group& shub, Magnetic_K_Symmetry& symmetry) {
  Set_From(Magnetic_Error, detail::Build_Shubnikov_Group(text, shub, symmetry));
}

// The group was built from the plain symbol, so the primes appear only in the symbol line.
void Report_Shubnikov_Group(const Shubnikov_Group& shub, std::ostream& out) {
  out << "\n\n";
  out << "        Information on Space Group: \n";
  out << "        --------------------------- \n";
  out << '\n';
  out << " =>       Shubnikov Symbol: " << text::Trim_Right(shub.symbol) << '\n';
  symmetry::Write_Space_Group_Fields(shub.group, out);
  symmetry::Write_Centring_Vector_Lines(shub.group, out);
  symmetry::Write_Operator_Symbol_Lines(shub.group, out);
}

}  // namespace orbelin::magnetic
