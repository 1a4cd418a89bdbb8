#include "orbelin/crystal/cell_atoms.h"

#include <cmath>
#include <ostream>
#include <string_view>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"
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

std::string trimmed(std::string_view s) { return std::string(text::Trim_Right(s)); }

std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  return t;
}

// label_k, cut to 20 characters.
std::string position_label(std::string_view label, int k) {
  std::string s = trimmed(label) + "_" + std::to_string(k);
  if (s.size() > 20) s.resize(20);
  return s;
}

int operator_count(const symmetry::Spg_Record& g, bool conventional) {
  const int n = conventional ? g.Multiplicity : (g.Centre_Code == 2 ? 2 * g.Num_Ops : g.Num_Ops);
  return std::min(n, static_cast<int>(g.Sym_Op.size()));
}

std::string coords(const Vec3F& x) {
  return Write_F(x[0], 10, 5) + Write_F(x[1], 10, 5) + Write_F(x[2], 10, 5);
}

}  // namespace

void Atoms_In_Cell(const symmetry::Spg_Record& group, const Atom_List& atoms,
                   Atom_List& cell_atoms, bool conventional) {
  Release_Atom_List(cell_atoms);
  const int nop = operator_count(group, conventional);
  std::vector<Atom_Record> out;
  for (int i = 0; i < atoms.Count; ++i) {
    const Atom_Record& atom = atoms.Atoms[i];
    if (!atom.Active) continue;
    const Vec3F x1 = reduced(atom.X);
    std::vector<Vec3F> found{x1};
    std::vector<std::size_t> record{out.size()};
    out.push_back(atom);
    out.back().X = x1;
    for (int k = 1; k < nop; ++k) {
      const Vec3F y = reduced(symmetry::Apply_Sym_Op(group.Sym_Op[k], x1));
      bool same = false;
      for (std::size_t l = 0; l < found.size() && !same; ++l) {
        const Vec3F d = periodic_difference(y, found[l]);
        if (std::fabs(d[0]) <= math::Global_Tolerance && std::fabs(d[1]) <= math::Global_Tolerance &&
            std::fabs(d[2]) <= math::Global_Tolerance) {
          out[record[l]].Occ += atom.Occ;
          same = true;
        }
      }
      if (same) continue;
      found.push_back(y);
      record.push_back(out.size());
      Atom_Record a = atom;
      a.Label = position_label(atom.Label, static_cast<int>(found.size()));
      a.X = y;
      a.Active = true;
      a.Mult = 1;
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
      out << "       " << padded(label, 5) << "  " << coords(x) << "   M = "
          << Write_F(atom.Moment, 6, 3) << " Q = " << Write_F(atom.Charge, 6, 3) << '\n';
  };
  for (int i = 0; i < atoms.Count && room; ++i) {
    Atom_Record& atom = atoms.Atoms[i];
    const Vec3F x1 = atom.X;
    if (print) out << "\n => Equivalent positions of atom: " << padded(atom.Label, 5) << '\n';
    std::vector<Vec3F> found{x1};
    add(atom, position_label(atom.Label, 1), x1);
    for (int k = 1; k < nop && room; ++k) {
      const Vec3F y = reduced(symmetry::Apply_Sym_Op(group.Sym_Op[k], x1));
      bool same = false;
      for (const Vec3F& f : found) {
        const Vec3F d{y[0] - f[0], y[1] - f[1], y[2] - f[2]};
        if (symmetry::Is_Lattice_Translation(d, lattice)) {
          same = true;
          break;
        }
      }
      if (same) continue;
      found.push_back(y);
      add(atom, position_label(atom.Label, static_cast<int>(found.size())), y);
    }
    atom.Mult = static_cast<int>(found.size());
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
  for (int i = 0; i < natoms; ++i) {
    const Atom_Record& atom = atoms.Atoms[i];
    Atom_Equiv& site = equiv.Sites[i];
    site.Chem_Symbol = atom.Chem_Symbol;
    const Vec3F x1 = reduced(atom.X);
    if (out)
      *out << "\n => Equivalent positions of atom: " << padded(atom.Label, 20) << '\n'
           << "                                    x         y         z          Xc        Yc"
              "        Zc\n";
    site.Labels.push_back(position_label(atom.Label, 1));
    site.Coords.push_back(x1);
    line(site.Labels.back(), x1);
    for (int k = 1; k < nop; ++k) {
      const Vec3F y = reduced(symmetry::Apply_Sym_Op(group.Sym_Op[k], x1));
      bool same = false;
      for (const Vec3F& f : site.Coords) {
        const Vec3F d = periodic_difference(y, f);
        if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 0.002f) {
          same = true;
          break;
        }
      }
      if (same) continue;
      site.Labels.push_back(position_label(atom.Label, static_cast<int>(site.Coords.size()) + 1));
      site.Coords.push_back(y);
      line(site.Labels.back(), y);
    }
    site.Num_Positions = static_cast<int>(site.Coords.size());
  }
  if (out) *out << "\n\n";
}

}  // namespace orbelin::crystal
