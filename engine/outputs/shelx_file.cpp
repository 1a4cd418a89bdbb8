// The SHELX instruction file of phase 1: title, wavelength and cell, lattice
// and operators, scattering species and cell content, fixed refinement and
// map instructions, and the atoms with fixed occupancies and displacement
// parameters.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Upper_Case;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

std::string padded(std::string s, std::size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

int latt_code(const std::string& letter) {
  switch (letter.empty() ? 'P' : static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))) {
    case 'P': return 1;
    case 'A': return 5;
    case 'B': return 6;
    case 'C': return 7;
    case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    default: return 1;
  }
}

}  // namespace

std::string SHELX_File_Name(const Run_Context& rc) { return std::string(Trim_Right(rc.Code)) + ".ins"; }

std::vector<std::string> SHELX_Atom_Names(const std::vector<std::string>& labels) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (const std::string& label : labels) {
    std::string base(Trim(label));
    if (base.empty()) base = "X";
    base = base.substr(0, 4);
    std::string name = base;
    // A name taken already gets a number in place of its last characters.
    for (int k = 2; used.count(Upper_Case(name)) != 0; ++k) {
      const std::string digits = std::to_string(k);
      name = base.substr(0, std::min(base.size(), 4 - std::min<std::size_t>(digits.size(), 3))) + digits;
    }
    used.insert(Upper_Case(name));
    names.push_back(name);
  }
  return names;
}

void Write_SHELX_Ins(Run_Context& rc, std::ostream& out, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  const model::Phase_Record& ph = m.phase(1);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(1, p);
  auto line = [&](std::string_view s) { out << s << '\n'; };

  std::string title(Trim_Right(m.Title));
  if (title.rfind("COMM", 0) == 0) title = std::string(Trim_Right(title.substr(4)));
  const float lambda = std::abs(pp.Irf) == model::irf::Integrated || m.Cry == model::cry::Single_Crystal_Calculation ? pp.Int_Lambda : pat.Lambda1;
  line("TITL " + title);
  const auto& cell = ph.Cell;
  std::string s = "CELL " + Write_F(lambda, 8, 4);
  for (int j = 0; j < 3; ++j) s += Write_F(cell.Lengths[static_cast<std::size_t>(j)], 10, 4);
  for (int j = 0; j < 3; ++j) s += Write_F(cell.Angles[static_cast<std::size_t>(j)], 10, 4);
  line(s);
  line("ZERR " + Write_I(1, 4) + Write_F(0.001, 10, 4) + Write_F(0.001, 10, 4) + Write_F(0.001, 10, 4) +
       Write_F(0.0, 10, 4) + Write_F(0.0, 10, 4) + Write_F(0.0, 10, 4));
  const int latt = latt_code(ph.Spg.Lattice_Letter);
  line("LATT " + Write_I(ph.Cen == 1 ? -latt : latt, 3));
  for (int j = 2; j <= ph.Nsym && j <= static_cast<int>(ph.Spg.Sym_Op_Text.size()); ++j)
    line("SYMM " + padded(ph.Spg.Sym_Op_Text[static_cast<std::size_t>(j - 1)], 50));

  // Species in the order of their first appearance; the atom lines number
  // them by that order, so that each atom names its own SFAC entry.
  const int first = m.atoms_before(1) + 1, nat = ph.Nat;
  const int nc = std::max(ph.Spg.Num_Lattice, 1);
  std::vector<int> order;      // species index of SFAC entry k at k - 1
  std::vector<double> count;   // its cell content
  std::vector<int> entry(static_cast<std::size_t>(nat), 0);
  std::string sfac = "SFAC";
  for (int i = 0; i < nat; ++i) {
    const auto I = static_cast<std::size_t>(first - 1 + i);
    const int h = I < pat.Atom_Species.size() ? std::abs(pat.Atom_Species[I][0]) : 0;
    auto at = std::find(order.begin(), order.end(), h);
    if (at == order.end()) {
      order.push_back(h);
      count.push_back(0.0);
      const std::string symbol = h >= 1 && h <= model::N_SPE ? pat.Species[static_cast<std::size_t>(h - 1)].Name : "";
      sfac = std::string(Trim_Right(sfac)) + "  " + padded(symbol, 4);
      at = order.end() - 1;
    }
    const auto k = static_cast<std::size_t>(at - order.begin());
    entry[static_cast<std::size_t>(i)] = static_cast<int>(k) + 1;
    count[k] += static_cast<double>(std::max(ph.Cen, 1)) * nc * ph.Nsym * m.atom(first + i).P(model::Atom_Column::Occ);
  }
  line(Trim_Right(sfac));
  s = "UNIT ";
  // The content of the cell to the nearest integer (a count of 7.99 is 8).
  for (double c : count) s += Write_I(std::llround(c), 4);
  line(s);
  // HKLF ends the instructions that SHELX reads: it follows the atoms.
  for (const char* fixed : run::SHELX_Fixed_Lines) line(fixed);

  // The sof of a fixed occupancy, 10 + Occ / S: S is 1 for occupancies
  // given as fractions of their sites (the engine's Occ, SHELX's sof), else
  // the first site's Occ/(m/M), taken as full (which the run says).
  const double c = 1.0 / setup::Written_Occupancy_Scale(rc, 1);
  std::vector<std::string> labels;
  for (int i = 0; i < nat; ++i) labels.push_back(m.atom(first + i).Label);
  const std::vector<std::string> names = SHELX_Atom_Names(labels);
  for (int i = 0; i < nat; ++i) {
    const model::Atom_Record& a = m.atom(first + i);
    s = padded(names[static_cast<std::size_t>(i)], 6) + " " + Write_I(entry[static_cast<std::size_t>(i)], 2) + " ";
    for (int j = 0; j < 3; ++j) s += Write_F(a.P(model::Atom_Column::X + j), 12, 5);
    s += Write_F(10.0 + c * a.P(model::Atom_Column::Occ), 12, 5);
    if (a.N_t == 2 && std::abs(ph.Jbt) != model::jbt::Rigid_Body) {
      orbelin::crystal::Tensor6 beta{};
      for (int j = 0; j < 6; ++j) beta[static_cast<std::size_t>(j)] = a.P(model::Atom_Column::Beta11 + j);
      const orbelin::crystal::Tensor6 u = orbelin::crystal::Beta_To_U(beta, cell);
      line(s + Write_F(u[0], 12, 5) + Write_F(u[1], 12, 5) + " = ");
      line(std::string(10, ' ') + Write_F(u[2], 12, 5) + Write_F(u[5], 12, 5) + Write_F(u[4], 12, 5) +
           Write_F(u[3], 12, 5));
    } else {
      line(s + Write_F(a.P(model::Atom_Column::Biso) / 78.95683, 12, 5));
    }
  }
  line("HKLF 3");
  line("END  ");
}

bool Write_SHELX_Ins(Run_Context& rc, int p) {
  const std::string file = SHELX_File_Name(rc);
  run::Output_File out(rc, file, run::Output_Form{}.told_by(run::Written_File_Test(17, 0)));
  if (!out.is_open()) return false;
  Write_SHELX_Ins(rc, *out, p);
  return out.close();
}

}  // namespace engine::outputs
