#include "orbelin/crystal/cell_atoms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <ostream>
#include <string_view>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_products.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::crystal {

using text::Write_F;

namespace {

float reduced(float c) { return (c + 10.0f) - std::floor(c + 10.0f); }
Vec3F reduced(const Vec3F& x) { return {reduced(x[0]), reduced(x[1]), reduced(x[2])}; }

// The difference a - b brought to the nearest lattice translation.
Vec3F periodic_difference(const Vec3F& a, const Vec3F& b) {
  Vec3F d{};
  for (int i = 0; i < 3; ++i) {
    d[i] = a[i] - b[i];
    d[i] -= std::nearbyint(d[i]);
  }
  return d;
}

std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  return t;
}

// label_k, cut to 20 characters.
std::string position_label(std::string_view label, int k) {
  std::string s = std::string(text::Trim_Right(label)) + "_" + std::to_string(k);
  if (s.size() > 20) s.resize(20);
  return s;
}

// The operators of the full set (centring copies included) or of the
// primitive one: the reduced operators and, in a centrosymmetric group, their
// products with the inversion, wherever the centre lies.
int operator_count(const symmetry::Spg_Record& g, bool conventional) {
  const int n = conventional ? g.Multiplicity : (g.Centre_Code == 1 ? g.Num_Ops : 2 * g.Num_Ops);
  return std::clamp(std::min(n, g.Multiplicity), 0, static_cast<int>(g.Sym_Op.size()));
}

// Products of the group's full operator set (centring copies included)
// modulo whole cell translations, looked up by rotation.  Empty when the set
// is not closed (an operator list given as it is, with operators missing).
class Group_Table {
 public:
  explicit Group_Table(const symmetry::Spg_Record& g) : ops_(g.Sym_Op) {
    const int n = std::min(g.Multiplicity, static_cast<int>(ops_.size()));
    ops_.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) by_rotation_[ops_[static_cast<std::size_t>(k)].Rot].push_back(k);
    if (n < 1 || index_of(ops_[0]) != 0 ||
        ops_[0].Rot != Mat3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) {
      ops_.clear();
      return;
    }
    // The inverse of each operator is its last power before the identity.
    inverse_.assign(ops_.size(), -1);
    for (int k = 0; k < n; ++k) {
      int power = k;
      for (int step = 0; step < 24 && power >= 0; ++step) {
        const int next = product(power, k);
        if (next == 0) {
          inverse_[static_cast<std::size_t>(k)] = power;
          break;
        }
        power = next;
      }
      if (inverse_[static_cast<std::size_t>(k)] < 0) {
        ops_.clear();
        return;
      }
    }
  }
  bool empty() const { return ops_.empty(); }
  int size() const { return static_cast<int>(ops_.size()); }
  const symmetry::Sym_Operator& op(int k) const { return ops_[static_cast<std::size_t>(k)]; }
  int inverse(int k) const { return inverse_[static_cast<std::size_t>(k)]; }
  // The index of a.b (b first), or -1 when the set does not hold it.
  int product(int a, int b) const {
    return index_of(symmetry::Sym_Op_Product(ops_[static_cast<std::size_t>(a)],
                                             ops_[static_cast<std::size_t>(b)]));
  }

 private:
  int index_of(const symmetry::Sym_Operator& op) const {
    const auto it = by_rotation_.find(op.Rot);
    if (it == by_rotation_.end()) return -1;
    for (int k : it->second) {
      const Vec3F& t = ops_[static_cast<std::size_t>(k)].Tr;
      const Vec3F d{op.Tr[0] - t[0], op.Tr[1] - t[1], op.Tr[2] - t[2]};
      if (math::Integral_Vector(std::span<const float>(d))) return k;
    }
    return -1;
  }
  std::vector<symmetry::Sym_Operator> ops_;
  std::vector<int> inverse_;
  std::map<Mat3I, std::vector<int>> by_rotation_;
};

// Sites of one atom: site[k] is the site (0, 1, ...) of the image under
// operator k of the chosen set, numbered in the order of the set.
//
// With the table, the sites are the cosets gH of the site group H of the
// atom's position x (images[0]): H holds every operator h = (R, t) that has
// a fixed point within the tolerance of x, and the operators a^-1 b of
// images a, b within the tolerance of one another (same(a, b)); it is closed
// under products.  A fixed point x - e of h moves x by h x - x = (R - I) e,
// so h is taken when x and x + (h x - x) / s are the same, s the largest
// row sum of |R - I| (how far R - I can stretch e).  Each site then holds the same number of
// images of the full set, and an atom within the tolerance of a special
// position has the orbit of that position, however its images straddle the
// tolerance.  Without a table the coinciding images are only joined
// transitively.
std::vector<int> orbit_sites(const std::vector<Vec3F>& images, int nset, const Group_Table& table,
                             const std::function<bool(const Vec3F&, const Vec3F&)>& same) {
  const int n = static_cast<int>(images.size());
  std::vector<int> site(static_cast<std::size_t>(nset), -1);
  std::vector<int> key(static_cast<std::size_t>(nset), 0);
  bool grouped = !table.empty() && table.size() == n;
  if (grouped) {
    std::vector<char> in_h(static_cast<std::size_t>(n), 0);
    std::vector<int> h{0};
    in_h[0] = 1;
    auto add = [&](int g) {
      if (g < 0) {
        grouped = false;
      } else if (!in_h[static_cast<std::size_t>(g)]) {
        in_h[static_cast<std::size_t>(g)] = 1;
        h.push_back(g);
      }
    };
    const Vec3F& x = images[0];
    for (int k = 1; k < n; ++k) {
      const Mat3I& r = table.op(k).Rot;
      int stretch = 0;
      for (int i = 0; i < 3; ++i)
        stretch = std::max(stretch, std::abs(r[i][0] - (i == 0)) + std::abs(r[i][1] - (i == 1)) +
                                        std::abs(r[i][2] - (i == 2)));
      if (stretch == 0) continue;  // a translation fixes no point
      const Vec3F d = periodic_difference(images[static_cast<std::size_t>(k)], x);
      const float s = static_cast<float>(stretch);
      if (same(x, {x[0] + d[0] / s, x[1] + d[1] / s, x[2] + d[2] / s})) add(k);
    }
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        if (same(images[static_cast<std::size_t>(a)], images[static_cast<std::size_t>(b)]))
          add(table.product(table.inverse(a), b));
    // Close H under products.
    for (std::size_t i = 0; i < h.size() && grouped; ++i)
      for (std::size_t j = 0; j <= i && grouped; ++j) {
        add(table.product(h[i], h[j]));
        add(table.product(h[j], h[i]));
      }
    for (int k = 0; k < nset && grouped; ++k) {
      int m = n;
      for (int e : h) {
        const int p = table.product(k, e);
        if (p < 0) grouped = false;
        m = std::min(m, p < 0 ? m : p);
      }
      key[static_cast<std::size_t>(k)] = m;
    }
  }
  if (!grouped) {
    std::vector<int> parent(static_cast<std::size_t>(nset));
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int k) {
      while (parent[static_cast<std::size_t>(k)] != k) k = parent[static_cast<std::size_t>(k)];
      return k;
    };
    for (int a = 0; a < nset; ++a)
      for (int b = a + 1; b < nset; ++b)
        if (same(images[static_cast<std::size_t>(a)], images[static_cast<std::size_t>(b)])) {
          const int ra = root(a), rb = root(b);
          parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
        }
    for (int k = 0; k < nset; ++k) key[static_cast<std::size_t>(k)] = root(k);
  }
  // Number the sites in the order of their first image.
  std::vector<int> number(static_cast<std::size_t>(n) + 1, -1);
  int count = 0;
  for (int k = 0; k < nset; ++k) {
    int& s = number[static_cast<std::size_t>(key[static_cast<std::size_t>(k)])];
    if (s < 0) s = count++;
    site[static_cast<std::size_t>(k)] = s;
  }
  return site;
}

// The images of x under every operator of the full set, reduced into [0, 1)
// except the first (the identity), which is x as given.
std::vector<Vec3F> all_images(const symmetry::Spg_Record& g, const Vec3F& x) {
  const int n = std::min(g.Multiplicity, static_cast<int>(g.Sym_Op.size()));
  std::vector<Vec3F> y(static_cast<std::size_t>(std::max(n, 1)), x);
  for (int k = 1; k < n; ++k)
    y[static_cast<std::size_t>(k)] =
        reduced(symmetry::Apply_Sym_Op(g.Sym_Op[static_cast<std::size_t>(k)], x));
  return y;
}

bool same_within_tolerance(const Vec3F& a, const Vec3F& b) {
  const Vec3F d = periodic_difference(a, b);
  return std::fabs(d[0]) <= math::Global_Tolerance && std::fabs(d[1]) <= math::Global_Tolerance &&
         std::fabs(d[2]) <= math::Global_Tolerance;
}

std::string coords(const Vec3F& x) {
  return Write_F(x[0], 10, 5) + Write_F(x[1], 10, 5) + Write_F(x[2], 10, 5);
}

}  // namespace

void Atoms_In_Cell(const symmetry::Spg_Record& group, const Atom_List& atoms, Atom_List& cell_atoms,
                   bool conventional) {
  Release_Atom_List(cell_atoms);
  const int nop = operator_count(group, conventional);
  const Group_Table table(group);
  std::vector<Atom_Record> out;
  for (int i = 0; i < atoms.Count; ++i) {
    const Atom_Record& atom = atoms.Atoms[i];
    if (!atom.Active) continue;
    const Vec3F x1 = reduced(atom.X);
    const std::vector<Vec3F> y = all_images(group, x1);
    const int nset = std::max(1, std::min(nop, static_cast<int>(y.size())));
    const std::vector<int> site = orbit_sites(y, nset, table, same_within_tolerance);
    std::vector<std::size_t> record;
    for (int k = 0; k < nset; ++k) {
      const std::size_t s = static_cast<std::size_t>(site[static_cast<std::size_t>(k)]);
      if (s < record.size()) {
        out[record[s]].Occ += atom.Occ;
        continue;
      }
      record.push_back(out.size());
      Atom_Record a = atom;
      a.X = y[static_cast<std::size_t>(k)];
      if (k > 0) {
        a.Label = position_label(atom.Label, static_cast<int>(record.size()));
        a.Active = true;
        a.Mult = 1;
      }
      out.push_back(std::move(a));
    }
  }
  cell_atoms.Count = static_cast<int>(out.size());
  cell_atoms.Atoms = std::move(out);
}

bool Fill_Cell_Atoms(std::ostream& out, bool print, bool conventional,
                     const symmetry::Spg_Record& group, Atom_List& atoms, Cell_Atom_Set& cell) {
  const int nop = operator_count(group, conventional);
  const std::string lattice = conventional ? std::string("P") : group.Lattice_Letter;
  if (print) {
    if (conventional)
      out << "\n     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL \n"
             "     =============================================== \n\n";
    else
      out << "\n     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL \n"
             "     =========================================== \n\n";
  }
  int t = 0;
  bool room = true;
  auto add = [&](const Atom_Record& atom, const std::string& label, const Vec3F& x) {
    if (t >= cell.Capacity()) {
      room = false;
      return;
    }
    cell.Labels[t] = label;
    cell.Coords[t] = x;
    cell.Charges[t] = atom.Charge;
    cell.Moments[t] = atom.Moment;
    ++t;
    if (print)
      out << "       " << padded(label, 5) << "  " << coords(x)
          << "   M = " << Write_F(atom.Moment, 6, 3) << " Q = " << Write_F(atom.Charge, 6, 3)
          << '\n';
  };
  const Group_Table table(group);
  auto same = [&lattice](const Vec3F& a, const Vec3F& b) {
    return symmetry::Is_Lattice_Translation({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, lattice);
  };
  for (int i = 0; i < atoms.Count && room; ++i) {
    Atom_Record& atom = atoms.Atoms[i];
    if (print) out << "\n => Equivalent positions of atom: " << padded(atom.Label, 5) << '\n';
    const std::vector<Vec3F> y = all_images(group, atom.X);
    const int nset = std::max(1, std::min(nop, static_cast<int>(y.size())));
    const std::vector<int> site = orbit_sites(y, nset, table, same);
    int found = 0;
    for (int k = 0; k < nset && room; ++k) {
      if (site[static_cast<std::size_t>(k)] < found) continue;
      ++found;
      add(atom, position_label(atom.Label, found), y[static_cast<std::size_t>(k)]);
    }
    atom.Mult = found;
  }
  if (print) out << "\n\n";
  cell.Count = t;
  if (!room) {
    Atoms_Error.set(" The cell-atom set has room for " + std::to_string(cell.Capacity()) +
                    " positions only");
    return false;
  }
  return true;
}

void Atom_Equiv_Positions(const symmetry::Spg_Record& group, const Cell_Type& cell,
                          const Atom_List& atoms, Atom_Equiv_List& equiv, std::ostream* out) {
  equiv = Atom_Equiv_List{};
  const int natoms = std::max(atoms.Count, 0);
  equiv.Sites.resize(static_cast<std::size_t>(natoms));
  equiv.Count = natoms;
  auto cartesian = [&cell](const Vec3F& x) {
    Vec3F c{};
    for (int r = 0; r < 3; ++r)
      c[r] = cell.Cr_Orth_cel[r][0] * x[0] + cell.Cr_Orth_cel[r][1] * x[1] +
             cell.Cr_Orth_cel[r][2] * x[2];
    return c;
  };
  auto line = [&](const std::string& label, const Vec3F& x) {
    if (out)
      *out << "       " << padded(label, 20) << "  " << coords(x) << "  " << coords(cartesian(x))
           << '\n';
  };
  if (out)
    *out << "\n     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL \n"
            "     =============================================== \n\n";
  const int nop = operator_count(group, true);
  const Group_Table table(group);
  auto same = [](const Vec3F& a, const Vec3F& b) {
    const Vec3F d = periodic_difference(a, b);
    return std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 0.002f;
  };
  for (int i = 0; i < natoms; ++i) {
    const Atom_Record& atom = atoms.Atoms[i];
    Atom_Equiv& site = equiv.Sites[i];
    site.Chem_Symbol = atom.Chem_Symbol;
    const Vec3F x1 = reduced(atom.X);
    if (out)
      *out << "\n => Equivalent positions of atom: " << padded(atom.Label, 20) << '\n'
           << "                                    x         y         z          Xc        Yc"
              "        Zc\n";
    const std::vector<Vec3F> y = all_images(group, x1);
    const int nset = std::max(1, std::min(nop, static_cast<int>(y.size())));
    const std::vector<int> number = orbit_sites(y, nset, table, same);
    for (int k = 0; k < nset; ++k) {
      if (number[static_cast<std::size_t>(k)] < static_cast<int>(site.Coords.size())) continue;
      site.Labels.push_back(position_label(atom.Label, static_cast<int>(site.Coords.size()) + 1));
      site.Coords.push_back(y[static_cast<std::size_t>(k)]);
      line(site.Labels.back(), site.Coords.back());
    }
    site.Num_Positions = static_cast<int>(site.Coords.size());
  }
  if (out) *out << "\n\n";
}

}  // namespace orbelin::crystal
