#include "orbelin/formats/cif_structure.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/atom_conventions.h"
#include "orbelin/formats/cif_items.h"
#include "orbelin/formats/cif_scan.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

constexpr float eight_pi2 = 78.95683f;

// The chemical symbol of a type symbol or label: the first letter in upper
// case, and the second in lower case when it is a letter (O2- gives O, CL1
// gives Cl, Fe1 gives Fe).
std::string Chemical_Symbol(std::string_view word) {
  std::string s;
  if (word.empty()) return s;
  s += static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])))
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return s;
}

// A number and its uncertainty from one value; 0 for ?, . or a word that is
// not a number.
void Number_Of(const Cif_Value& v, float& value, float& sigma) {
  value = sigma = 0.0f;
  if (v.text_field || Cif_Null(v)) return;
  std::array<float, 2> x{}, s{};
  int n = 0;
  text::Values_Sigma_From_Line(v.text, x, s, n);
  if (!text::String_Error.flag && n == 1) {
    value = x[0];
    sigma = s[0];
  }
  text::Init_Err_String();
}

struct Phase_Range {
  int first = 0;
  int last = -1;
};

}  // namespace

void Read_Cif_Atoms(std::span<const std::string> lines, int& start, int end, int& count,
                    crystal::Atom_List& atoms) {
  crystal::Release_Atom_List(atoms);
  count = 0;
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Loop* loop = scan.Loop("_atom_site_fract_x");
  if (!loop || loop->Column("_atom_site_fract_y") < 0 || loop->Column("_atom_site_fract_z") < 0) {
    Set_Format_Error(" Error reading atoms", loop ? loop->first_line : -1,
                     loop ? "the atom-site loop has no _atom_site_fract_y or _z"
                          : "no loop with _atom_site_fract_x");
    return;
  }
  start = loop->first_line;
  const int c_label = loop->Column("_atom_site_label");
  const int c_type = loop->Column("_atom_site_type_symbol");
  const int c_x = loop->Column("_atom_site_fract_x");
  const int c_y = loop->Column("_atom_site_fract_y");
  const int c_z = loop->Column("_atom_site_fract_z");
  const int c_occ = loop->Column("_atom_site_occupancy");
  const int c_u = loop->Column("_atom_site_U_iso_or_equiv");
  auto word = [](const std::vector<Cif_Value>& row, int c) -> const Cif_Value& {
    return row[static_cast<std::size_t>(c)];
  };

  atoms.Atoms.reserve(loop->rows.size());
  for (const auto& row : loop->rows) {
    crystal::Atom_Record a;
    crystal::Clear_Atom_Record(a);
    if (c_label >= 0 && !Cif_Null(word(row, c_label))) a.Label = word(row, c_label).text;
    if (c_type >= 0 && !Cif_Null(word(row, c_type))) {
      const std::string& type = word(row, c_type).text;
      a.Sfac_Symbol = type.substr(0, 4);
      a.Chem_Symbol = Chemical_Symbol(type);
      a.Charge = Charge_From_Species(type);
    } else {
      a.Chem_Symbol = Chemical_Symbol(a.Label);
      a.Sfac_Symbol = a.Chem_Symbol;
    }
    Number_Of(word(row, c_x), a.X[0], a.X_Sigma[0]);
    Number_Of(word(row, c_y), a.X[1], a.X_Sigma[1]);
    Number_Of(word(row, c_z), a.X[2], a.X_Sigma[2]);
    if (c_occ >= 0)
      Number_Of(word(row, c_occ), a.Occ, a.Occ_Sigma);
    else
      a.Occ = 1.0f;
    if (c_u >= 0) {
      float u = 0.0f, su = 0.0f;
      Number_Of(word(row, c_u), u, su);
      a.U_Equiv = u;
      a.Biso = eight_pi2 * u;
      a.Biso_Sigma = eight_pi2 * su;
    }
    a.Tensor_Kind = "u_ij";
    atoms.Atoms.push_back(std::move(a));
  }

  // The anisotropic loop, when it holds its seven columns.
  static constexpr std::array<std::string_view, 7> aniso_names = {
      "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
      "_atom_site_aniso_U_33",  "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
      "_atom_site_aniso_U_23"};
  if (const Cif_Loop* aniso = scan.Loop(aniso_names[0])) {
    std::array<int, 7> c{};
    bool complete = true;
    for (std::size_t k = 0; k < 7; ++k) {
      c[k] = aniso->Column(aniso_names[k]);
      complete = complete && c[k] >= 0;
    }
    if (complete) {
      for (const auto& row : aniso->rows) {
        const std::string& label = word(row, c[0]).text;
        auto it = std::find_if(atoms.Atoms.begin(), atoms.Atoms.end(),
                               [&](const crystal::Atom_Record& a) { return a.Label == label; });
        if (it == atoms.Atoms.end()) continue;
        for (std::size_t k = 0; k < 6; ++k)
          Number_Of(word(row, c[k + 1]), it->Aniso[k], it->Aniso_Sigma[k]);
        it->Thermal_Kind = "aniso";
        it->Biso = 0.0f;
        it->Biso_Sigma = 0.0f;
      }
    }
  }
  atoms.Count = static_cast<int>(atoms.Atoms.size());
  count = atoms.Count;
}

void Read_Cif_Structure(std::span<const std::string> lines, crystal::Cell_Type& cell,
                        symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                        std::optional<char> frame, std::optional<int> phase) {
  spg = symmetry::Spg_Record{};
  crystal::Release_Atom_List(atoms);
  Reset_Format_Error();
  const int n = static_cast<int>(lines.size());

  // Phases: the data blocks other than data_global; each ends before the next
  // "data_" line of any kind.
  std::vector<Phase_Range> phases;
  const std::vector<Cif_Block> blocks = Cif_Data_Blocks(lines);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (text::Lower_Case(blocks[k].code).compare(0, 6, "global") == 0) continue;
    phases.push_back({blocks[k].line, k + 1 < blocks.size() ? blocks[k + 1].line - 1 : n - 1});
  }
  if (blocks.empty()) phases.push_back({0, n - 1});
  const int p = phase.value_or(1);
  if (phases.empty() || p < 1 || p > static_cast<int>(phases.size())) {
    Set_Format_Error(" => Phase number " + std::to_string(p) + " is not in this file of " +
                     std::to_string(phases.size()) + " data block(s)");
    return;
  }
  const Phase_Range range = phases[static_cast<std::size_t>(p - 1)];

  // Cell.
  std::array<float, 6> v{}, s{};
  int at = range.first;
  Read_Cif_Cell(lines, at, range.last, v, &s);
  const Vec3F lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
  const Vec3F sl{s[0], s[1], s[2]}, sa{s[3], s[4], s[5]};
  crystal::Build_Crystal_Cell(lengths, angles, cell, frame.value_or('A'), &sl, &sa);
  const bool cell_ok = !crystal::Crystal_Metrics_Error.flag;
  if (!cell_ok)
    Keep_First_Format_Error(" => Bad cell parameters in this file: the metric cannot be inverted",
                            range.first, "_cell_length_a .. _cell_angle_gamma");

  // Atoms.
  const Error_State cell_error = Format_Error;
  int count = 0;
  at = range.first;
  Read_Cif_Atoms(lines, at, range.last, count, atoms);
  if (Format_Error.flag) {
    if (cell_error.flag) Format_Error = cell_error;
    return;
  }
  Format_Error = cell_error;

  // Space group: the Hermann-Mauguin symbol, the Hall symbol, the operators;
  // a text the group module rejects gives way to the next description.
  std::string hm, hall;
  std::vector<std::string> ops;
  at = range.first;
  Read_Cif_HM(lines, at, range.last, hm);
  at = range.first;
  Read_Cif_Hall(lines, at, range.last, hall);
  at = range.first;
  Read_Cif_SymOps(lines, at, range.last, ops);
  if (hm == "?") hm.clear();
  if (hall == "?") hall.clear();
  if (hm.empty() && hall.empty() && ops.empty()) {
    Keep_First_Format_Error(" => No Space Group/No Symmetry information in this file ",
                            range.first);
    return;
  }
  Error_State group_error;
  bool group_ok = false;
  auto attempt = [&](std::string_view what, auto&& build) {
    if (group_ok) return;
    build();
    if (!symmetry::Symm_Error.flag) {
      group_ok = true;
      return;
    }
    if (!group_error.flag)
      group_error.set(Located_Message(" => The space group cannot be set from " +
                                          std::string(what) + ": " + symmetry::Symm_Error.message,
                                      range.first));
  };
  if (!hm.empty())
    attempt("the Hermann-Mauguin symbol " + hm, [&] { symmetry::Set_SpaceGroup(hm, spg); });
  if (!hall.empty())
    attempt("the Hall symbol " + hall, [&] { symmetry::Set_SpaceGroup(hall, spg, {}, -1, "HAL"); });
  if (!ops.empty())
    attempt("the symmetry operators",
            [&] { symmetry::Set_SpaceGroup("", spg, ops, static_cast<int>(ops.size()), "GEN"); });
  if (!group_ok) {
    if (!Format_Error.flag) Format_Error = group_error;
    return;
  }
  if (!cell_ok) return;

  // Completion.
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (crystal::Atom_Record& a : atoms.Atoms) {
    a.Mult = symmetry::Site_Multiplicity(a.X, spg, Site_Tolerance);
    const float share = static_cast<float>(a.Mult) / general;
    a.Occ *= share;
    a.Occ_Sigma *= share;
    if (a.Occ < 1.0e-5f) a.Occ = share;
    if (a.Thermal_Kind == "aniso") {
      Aniso_To_Beta(a, cell);
    } else {
      a.Biso = eight_pi2 * a.U_Equiv;
      a.Thermal_Kind = "isotr";
    }
  }
}

}  // namespace orbelin::formats
