/*
 * Turns the ATOM and SUBL lines of the input into entries of run.Sites. An ATOM line gives one
 * position, which is split into orbits under the operators of the group, and Build_Site_Orbit
 * generates the atoms of each orbit. A SUBL line lists its atoms explicitly, and Check_Sublattice
 * then confirms and labels them. Both need the operators in run.Gk, so they refuse to work before
 * the KVEC line. Both also count a site before the limit check, so N_Sites can pass the number of
 * sites built.
 */
#include "tools/somneth/sites.h"

#include <algorithm>
#include <cmath>

#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/site_representation.h"

namespace tools::somneth {

namespace {

namespace txt = orbelin::text;

std::string Atom_Label(const std::string& site_label, std::size_t count) {
  return Trim_Right_String(site_label) + "_" + (count < 10 ? I(static_cast<long long>(count), 1) : I(static_cast<long long>(count), 2));
}

// The label word of an ATOM or SUBL line (first 5 characters) and the rest of
// the line after it.
std::string Label_And_Rest(const std::string& line, std::string& rest) {
  // The first cut removes the keyword and the second takes the label, so rest begins after the
  // label when the function returns.
  rest = line.substr(0, 120);
  txt::Cut_First_Word(rest);
  return txt::Cut_First_Word(rest).substr(0, 5);
}

void Require_Little_Group(Somneth_Run& run, std::size_t index, const char* keyword) {
  if (!run.Model.Kvec_Given)
    Input_Line_Error(run, index, std::string(keyword) + " line before the KVEC line (the sites need G_k)");
}

}  // namespace

// Operator 0 is taken as the identity: the first atom is x itself, unchanged, and the loop starts
// at operator 1. An image joins the list only if it differs from every atom so far by more than a
// lattice translation, so an atom on a symmetry element gets fewer images than there are
// operators.
void Build_Site_Orbit(Somneth_Run& run, bool cell, const std::string& label, const Vec3F& x, int s) {
  const Gk_Irreps& gk = run.Gk;
  std::vector<Site_Atom>& atoms = run.Sites.Sites[static_cast<std::size_t>(s)].Atoms;
  atoms.clear();
  Site_Atom first;
  first.Pos = x;
  first.Label = Atom_Label(label, 1);
  first.Op_Label = Pad("(" + Trim_Right_String(gk.Gk_Op_Symbol[0]) + ")", 60);
  first.Op_Text = Trim_Right_String(gk.Gk_Op_Symbol[0]);
  atoms.push_back(first);
  const std::string letter(1, run.Model.Lattice_Char);
  const std::vector<Vec3F>& centring = run.Spg().Centring_Vectors;
  for (int l = 1; l < gk.N_Gk_Ops; ++l) {
    const std::size_t li = static_cast<std::size_t>(l);
    const Mat3I& r = gk.Gk_Op_Rot[li];
    const Vec3F& t = gk.Gk_Op_Trans[li];
    Vec3F y{}, shift{};
    for (int c = 0; c < 3; ++c)
      y[c] = static_cast<float>(r[c][0]) * x[0] + static_cast<float>(r[c][1]) * x[1] +
             static_cast<float>(r[c][2]) * x[2] + t[c];
    // From here on y equals the raw image plus shift, and every later change to y is repeated in
    // shift to keep this true.
    for (int c = 0; c < 3; ++c) shift[c] = Into_Cell(y[c]);
    if (run.Model.Lattice_Char != 'P')
      for (std::size_t m = 1; m < centring.size(); ++m) {
        const Vec3F& v = centring[m];
        // Takes off the first centring vector that leaves no coordinate negative: (0.75, 0.5, 0.5)
        // less (0.5, 0.5, 0.5) becomes (0.25, 0, 0). The atom stays equivalent, since a centring
        // vector is a lattice translation.
        if (y[0] - v[0] >= 0.0f && y[1] - v[1] >= 0.0f && y[2] - v[2] >= 0.0f) {
          for (int c = 0; c < 3; ++c) {
            y[c] -= v[c];
            shift[c] -= v[c];
          }
          break;
        }
      }
    bool known = false;
    for (const Site_Atom& a : atoms) {
      const Vec3F d{a.Pos[0] - y[0], a.Pos[1] - y[1], a.Pos[2] - y[2]};
      if (orbelin::symmetry::Is_Lattice_Translation(d, letter)) {
        known = true;
        break;
      }
    }
    if (known) continue;
    Site_Atom at;
    const std::string shift_text = txt::Vector_Fraction_Text(shift);
    if (cell) {
      at.Op_Label = Pad("(" + Trim_Right_String(gk.Gk_Op_Symbol[li]) + ")" + " + " + Trim_Right_String(shift_text), 60);
      at.Pos = y;
      at.Op_Text = orbelin::symmetry::SymOp_To_Text(r, {t[0] + shift[0], t[1] + shift[1], t[2] + shift[2]});
    } else {
      at.Op_Label = Pad("(" + Trim_Right_String(gk.Gk_Op_Symbol[li]) + ")", 60);
      // Removing the shift restores the raw image, so the position agrees with the operator text,
      // which here carries the plain translation t. With a raw image of -0.25 and a shift of 1,
      // the cell branch stores 0.75 and this one -0.25.
      at.Pos = {y[0] - shift[0], y[1] - shift[1], y[2] - shift[2]};
      at.Op_Text = orbelin::symmetry::SymOp_To_Text(r, t);
    }
    at.Op_Text = txt::Remove_Blanks(at.Op_Text);
    at.Label = Atom_Label(label, atoms.size() + 1);
    atoms.push_back(at);
  }
}

void Atom_Line(Somneth_Run& run, std::size_t index) {
  Require_Little_Group(run, index, "ATOM");
  Input_Model& model = run.Model;
  std::string rest;
  std::string label = Label_And_Rest(run.Input_Lines[index], rest);
  // One more word, between the label and the coordinates, is dropped unread.
  txt::Cut_First_Word(rest);
  std::array<float, 60> reals{};
  std::array<int, 60> ints{};
  int count = 0;
  txt::Init_Err_String();
  txt::GETNUM(rest, reals, ints, count);
  if (txt::String_Error || count < 3) Input_Line_Error(run, index, "Unreadable coordinates of the ATOM line");
  Vec3F x{reals[0], reals[1], reals[2]};
  // The result lies in [0, 1): -0.25 becomes 9.75 - 9 = 0.75 and 1.25 becomes 11.25 - 11 = 0.25.
  if (model.Reduce_To_Cell)
    for (float& c : x) c = (c + 10.0f) - std::floor(c + 10.0f);

  std::vector<int> ops;
  if (model.Full_Group_Irreps) {
    // Operator numbers count from 1 here, unlike the indices into run.Gk.
    for (int i = 1; i <= run.Gk.N_Gk_Ops; ++i) ops.push_back(i);
  } else {
    for (int i = 0; i < run.K_Group.Ngk; ++i) ops.push_back(run.K_Group.Gk_Ops[static_cast<std::size_t>(i)]);
  }
  int n = 0;
  std::vector<Vec3F> xx;
  std::vector<int> orb;
  orbelin::symmetry::Equivalent_Positions_Ops(x, run.Spg(), ops, n, xx, orb);
  int n_orb = 1;
  for (int o : orb) n_orb = std::max(n_orb, o);
  // Orbit numbers start at 1, so the arrays have one extra entry and element 0 stays unused.
  std::vector<Vec3F> first_of(static_cast<std::size_t>(n_orb + 1), x);
  std::vector<bool> seen(static_cast<std::size_t>(n_orb + 1), false);
  for (std::size_t i = 0; i < orb.size(); ++i)
    if (orb[i] >= 1 && !seen[static_cast<std::size_t>(orb[i])]) {
      seen[static_cast<std::size_t>(orb[i])] = true;
      first_of[static_cast<std::size_t>(orb[i])] = xx[i];
    }
  if (n_orb >= 2) {
    run.Split_Messages.push_back(Pad("   -> The atom site: " + Pad(label, 5) + " is split in " + I(n_orb, 2) + " orbits", 80));
    // The orbits are told apart by a final digit: label "Fe" becomes "Fe1", and the loop below
    // replaces that digit to give "Fe2" for the second orbit.
    label = Pad(Trim_Right_String(label) + "1", 5);
  }
  Site_List& sl = run.Sites;
  // Returns false once the limit is passed, and the caller then drops the remaining orbits of this
  // atom. The site is added before the orbit is built, because Build_Site_Orbit writes into the
  // entry at the given index.
  auto new_site = [&](const std::string& lab, const Vec3F& pos) {
    ++sl.N_Sites;
    if (sl.N_Sites > Max_Sites) {
      model.Too_Many_Sites = true;
      return false;
    }
    sl.Sites.emplace_back();
    Build_Site_Orbit(run, model.Reduce_To_Cell, lab, pos, static_cast<int>(sl.Sites.size()) - 1);
    return true;
  };
  model.Atoms_Given = true;
  if (!new_site(label, x)) return;
  for (int i = 2; i <= n_orb; ++i) {
    std::string lab = Trim_Right_String(label);
    if (!lab.empty()) lab.back() = I(i, 1)[0];
    if (!new_site(lab, first_of[static_cast<std::size_t>(i)])) return;
  }
}

void Sublattice_Line(Somneth_Run& run, std::size_t index) {
  Require_Little_Group(run, index, "SUBL");
  Input_Model& model = run.Model;
  std::string rest;
  const std::string label = Label_And_Rest(run.Input_Lines[index], rest);
  int n = 0, got = 0;
  if (!txt::Read_List(rest, std::span<int>(&n, 1), got)) Input_Line_Error(run, index, "Unreadable number of atoms of the SUBL line");
  if (n < 1) Input_Line_Error(run, index, "No atom in the SUBL line");
  if (n > Max_Site_Atoms) Capacity_Stop(run, "atoms in a site", Max_Site_Atoms);
  // The last position stands in line index + n, which must exist: a SUBL line at index 10 with 4
  // atoms needs at least 15 lines.
  if (index + static_cast<std::size_t>(n) >= run.Input_Lines.size())
    Input_Line_Error(run, index, "Fewer lines of positions than atoms in the SUBL line");
  Site_List& sl = run.Sites;
  ++sl.N_Sites;
  if (sl.N_Sites > Max_Sites) {
    model.Too_Many_Sites = true;
    model.Atoms_Given = true;
    return;
  }
  sl.Sites.emplace_back();
  const int s = static_cast<int>(sl.Sites.size()) - 1;
  // The reference stays valid because no further site is added before the function ends.
  std::vector<Site_Atom>& atoms = sl.Sites.back().Atoms;
  for (int i = 1; i <= n; ++i) {
    const std::size_t li = index + static_cast<std::size_t>(i);
    const std::string& line = run.Input_Lines[li];
    std::array<float, 3> x{};
    // Coordinates start at the fifth character; a shorter line gives empty text instead of a
    // substr beyond its end.
    if (!txt::Read_List(line.size() >= 5 ? std::string_view(line).substr(4) : std::string_view(), x, got)) {
      run.report() << "  ERROR! -> exception occurred when reading sublattice positions \n";
      Input_Line_Error(run, li, "Unreadable sublattice position");
    }
    Site_Atom a;
    a.Pos = {x[0], x[1], x[2]};
    a.Label = Atom_Label(label, static_cast<std::size_t>(i));
    atoms.push_back(a);
  }
  // Runs only after all atoms are in place, as it measures each against the first and fills in the
  // operator labels.
  Check_Sublattice(run, s);
  model.Atoms_Given = true;
}

}  // namespace tools::somneth
