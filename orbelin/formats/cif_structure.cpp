#include "orbelin/formats/cif_structure.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/atom_conventions.h"
#include "orbelin/formats/cif_items.h"
#include "orbelin/formats/cif_scan.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/xray_ff_table.h"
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
  if (text::detail::Values_Sigma_From_Line(v.text, x, s, n).ok() && n == 1) {
    value = x[0];
    sigma = s[0];
  }
}

struct Phase_Range {
  int first = 0;
  int last = -1;
};

// A coordinate: false for ?, . or a word that is not one number.
bool Coordinate_Of(const Cif_Value& v, float& value, float& sigma) {
  value = sigma = 0.0f;
  if (v.text_field || Cif_Null(v)) return false;
  std::array<float, 2> x{}, s{};
  int n = 0;
  const bool ok = text::detail::Values_Sigma_From_Line(v.text, x, s, n).ok() && n == 1 &&
                  std::isfinite(x[0]);
  if (!ok) return false;
  value = x[0];
  sigma = s[0];
  return true;
}

// The X-ray scattering-factor table for the time of one read, built when
// no one else holds it.
class Xray_Table_Guard {
 public:
  Xray_Table_Guard() {
    if (tables::Xray_FF_Table.empty()) {
      tables::Build_Xray_FF_Table();
      built_ = true;
    }
  }
  ~Xray_Table_Guard() {
    if (built_) tables::Release_Xray_FF_Table();
  }
  Xray_Table_Guard(const Xray_Table_Guard&) = delete;
  Xray_Table_Guard& operator=(const Xray_Table_Guard&) = delete;

 private:
  bool built_ = false;
};

// An ionic type symbol in the form of the scattering-factor table: the
// element, the sign and the charge ("O2-" and "O-2" give "O-2", "Pb2+"
// "Pb+2", "Cl-" "Cl-1"); nothing for a symbol without such a charge.
std::optional<std::string> Ion_Key(std::string_view type) {
  std::size_t k = 0;
  while (k < type.size() && k < 2 && std::isalpha(static_cast<unsigned char>(type[k]))) ++k;
  const std::string_view rest = type.substr(k);
  const std::size_t sign = rest.find_first_of("+-");
  if (k == 0 || sign == std::string_view::npos) return std::nullopt;
  const std::string_view before = rest.substr(0, sign), after = rest.substr(sign + 1);
  const auto digit = [](std::string_view t) {
    return t.size() == 1 && t[0] >= '1' && t[0] <= '9';
  };
  // One digit on one side of the sign, or none ("Cl-", "K+": charge 1).
  std::string charge;
  if (before.empty() && after.empty())
    charge = "1";
  else if (digit(before) && after.empty())
    charge = std::string(before);
  else if (before.empty() && digit(after))
    charge = std::string(after);
  else
    return std::nullopt;
  std::string key(1, static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))));
  if (k == 2) key += static_cast<char>(std::tolower(static_cast<unsigned char>(type[1])));
  return key + rest[sign] + charge;
}

// The setting of the table whose Hermann-Mauguin symbol, blanks removed and
// letter case ignored, is the symbol's ("P21/c", "Pbca", "Fm3m",
// "Fd-3m:1"); a suffix the row's symbol lacks may be its setting code
// ("Fd-3m:2", "R-3:H").  The row's symbol, or nothing.
std::optional<std::string> Table_HM_Symbol(std::string_view symbol) {
  const auto squeeze = [](std::string_view t) {
    std::string out;
    for (char c : t)
      if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string key = squeeze(symbol);
  if (key.empty()) return std::nullopt;
  tables::Build_Settings_Table();
  for (const tables::Settings_Type& row : tables::Settings_Table)
    if (squeeze(row.HM_Symbol) == key) return std::string(row.HM_Symbol);
  const std::size_t colon = key.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string base = key.substr(0, colon), code = key.substr(colon + 1);
  for (const tables::Settings_Type& row : tables::Settings_Table)
    if (squeeze(row.HM_Symbol) == base && squeeze(row.Setting_Code) == code)
      return std::string(row.HM_Symbol);
  return std::nullopt;
}

// The operators of a group as rotations and translations in 2520ths of the
// cell (a multiple of every usual denominator), for comparing two groups.
std::set<std::array<int, 12>> Operator_Keys(const symmetry::Spg_Record& spg) {
  std::set<std::array<int, 12>> keys;
  for (const symmetry::Sym_Operator& op : spg.Sym_Op) {
    std::array<int, 12> k{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(3 * i + j)] = op.Rot[i][j];
    for (int i = 0; i < 3; ++i) {
      const long t = std::lround(static_cast<double>(op.Tr[i]) * 2520.0) % 2520;
      k[static_cast<std::size_t>(9 + i)] = static_cast<int>(t < 0 ? t + 2520 : t);
    }
    keys.insert(k);
  }
  return keys;
}

// The atoms into `atoms` (released first); the located message of the fault,
// with no atom left, when the loop cannot be read.  Format_Error is left
// alone: the front doors set it.
std::optional<std::string> Cif_Atoms_Into(std::span<const std::string> lines, int& start, int end,
                                          int& count, crystal::Atom_List& atoms) {
  crystal::Release_Atom_List(atoms);
  count = 0;
  Cif_Scan scan;
  Scan_Cif(lines, start, end, scan);
  const Cif_Loop* loop = scan.Loop("_atom_site_fract_x");
  if (!loop || loop->Column("_atom_site_fract_y") < 0 || loop->Column("_atom_site_fract_z") < 0) {
    return Located_Message(" Error reading atoms", loop ? loop->first_line : -1,
                           loop ? "the atom-site loop has no _atom_site_fract_y or _z"
                                : "no loop with _atom_site_fract_x");
  }
  start = loop->first_line;
  const int c_label = loop->Column("_atom_site_label");
  const int c_type = loop->Column("_atom_site_type_symbol");
  const int c_x = loop->Column("_atom_site_fract_x");
  const int c_y = loop->Column("_atom_site_fract_y");
  const int c_z = loop->Column("_atom_site_fract_z");
  const int c_occ = loop->Column("_atom_site_occupancy");
  const int c_u = loop->Column("_atom_site_U_iso_or_equiv");
  const int c_b = loop->Column("_atom_site_B_iso_or_equiv");
  auto word = [](const std::vector<Cif_Value>& row, int c) -> const Cif_Value& {
    return row[static_cast<std::size_t>(c)];
  };
  const Xray_Table_Guard xray_table;

  atoms.Atoms.reserve(loop->rows.size());
  for (const auto& row : loop->rows) {
    crystal::Atom_Record a;
    crystal::Clear_Atom_Record(a);
    if (c_label >= 0 && !Cif_Null(word(row, c_label))) a.Label = word(row, c_label).text;
    if (c_type >= 0 && !Cif_Null(word(row, c_type))) {
      const Cif_Value& value = word(row, c_type);
      const std::string& type = value.text;
      a.Sfac_Symbol = type.substr(0, 4);
      a.Chem_Symbol = Chemical_Symbol(type);
      a.Charge = Charge_From_Species(type);
      // An ion is looked up by the table's key (O2- as O-2); one the table
      // does not hold scatters as its neutral atom.
      if (const std::optional<std::string> ion = Ion_Key(type)) {
        if (tables::Xray_FF_Row_Of(*ion) > 0) {
          a.Sfac_Symbol = *ion;
        } else {
          a.Sfac_Symbol = a.Chem_Symbol;
          Add_Format_Warning(" => No scattering factors of the ion " + type + ": the neutral atom " +
                                 a.Chem_Symbol + " is used for " + a.Label,
                             value.line, "_atom_site_type_symbol " + type);
        }
      }
    } else {
      a.Chem_Symbol = Chemical_Symbol(a.Label);
      a.Sfac_Symbol = a.Chem_Symbol;
    }
    // A site without its three coordinates is refused, not put at 0.
    for (int k = 0; k < 3; ++k) {
      const int c = k == 0 ? c_x : (k == 1 ? c_y : c_z);
      const Cif_Value& value = word(row, c);
      if (Coordinate_Of(value, a.X[static_cast<std::size_t>(k)],
                        a.X_Sigma[static_cast<std::size_t>(k)]))
        continue;
      crystal::Release_Atom_List(atoms);
      return Located_Message(" Error reading atoms: a coordinate of the site " + a.Label +
                                 " is not a number",
                             value.line,
                             loop->names[static_cast<std::size_t>(c)] + " " + value.text);
    }
    if (c_occ >= 0)
      Number_Of(word(row, c_occ), a.Occ, a.Occ_Sigma);
    else
      a.Occ = 1.0f;
    // Uiso, or Biso where the file gives B (U = B / 8 pi^2).
    float u = 0.0f, su = 0.0f, b = 0.0f, sb = 0.0f;
    const bool has_u = c_u >= 0 && !Cif_Null(word(row, c_u));
    if (has_u) {
      Number_Of(word(row, c_u), u, su);
      b = eight_pi2 * u;
      sb = eight_pi2 * su;
    } else if (c_b >= 0) {
      Number_Of(word(row, c_b), b, sb);
      u = b / eight_pi2;
    }
    a.U_Equiv = u;
    a.Biso = b;
    a.Biso_Sigma = sb;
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
  return std::nullopt;
}

}  // namespace

void Read_Cif_Atoms(std::span<const std::string> lines, int& start, int end, int& count,
                    crystal::Atom_List& atoms) {
  if (auto fault = Cif_Atoms_Into(lines, start, end, count, atoms)) Format_Error.set(*fault);
}

namespace {

// The lines of phase p (1 when not given): the data blocks other than
// data_global, each ending before the next "data_" line of any kind; the
// whole file when it has no block.  False with Format_Error set when there
// is no such phase.
bool Phase_Lines_Of(std::span<const std::string> lines, std::optional<int> phase,
                    Phase_Range& range) {
  const int n = static_cast<int>(lines.size());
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
    return false;
  }
  range = phases[static_cast<std::size_t>(p - 1)];
  return true;
}

// The cell of the phase with its uncertainties; false (the first fault
// kept) when its metric cannot be inverted.
bool Read_Phase_Cell(std::span<const std::string> lines, const Phase_Range& range,
                     crystal::Cell_Type& cell, std::optional<char> frame) {
  std::array<float, 6> v{}, s{};
  int at = range.first;
  Read_Cif_Cell(lines, at, range.last, v, &s);
  const Vec3F lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
  const Vec3F sl{s[0], s[1], s[2]}, sa{s[3], s[4], s[5]};
  crystal::Build_Crystal_Cell(lengths, angles, cell, frame.value_or('A'), &sl, &sa);
  if (!crystal::Crystal_Metrics_Error.flag) return true;
  Keep_First_Format_Error(" => Bad cell parameters in this file: the metric cannot be inverted",
                          range.first, "_cell_length_a .. _cell_angle_gamma");
  return false;
}

// The descriptions of the space group a phase gives (the Hermann-Mauguin
// symbol, the Hall symbol, the operators) and what became of them while
// the group was built.
struct Group_Descriptions {
  int first_line = 0;
  std::string hm, hall;
  std::vector<std::string> ops;
  // The Hermann-Mauguin symbol as the group module is given it, and
  // whether the settings table holds it.
  std::string hm_symbol;
  bool hm_in_table = true;
  std::string problem;      // why the first symbol tried failed
  Error_State group_error;  // the first failure, located

  bool any() const { return !hm.empty() || !hall.empty() || !ops.empty(); }
  bool has_symbol() const { return !hm.empty() || !hall.empty(); }

  void keep_error(const std::string& what, const Status& why) {
    if (!group_error.flag)
      group_error.set(Located_Message(
          " => The space group cannot be set from " + what + ": " + Held_Message(why.message()),
          first_line));
  }

  // A bare symbol is looked up as it stands (an unspaced one in the
  // settings table).
  void look_up_hm() {
    hm_symbol = hm;
    if (!hm.empty() && hm.find(' ') == std::string::npos) {
      const std::optional<std::string> row = Table_HM_Symbol(hm);
      hm_in_table = row.has_value();
      if (row) hm_symbol = *row;
    }
  }

  // The group of the symbols into `record`, the Hermann-Mauguin symbol
  // before the Hall symbol; false when neither gives one (`problem` then
  // says why the first failed).  `named` says which symbol was tried last.
  bool from_symbols(symmetry::Spg_Record& record, std::string& named) {
    if (!hm.empty()) {
      named = "the Hermann-Mauguin symbol " + hm;
      if (hm_in_table) {
        const Status built = symmetry::detail::Set_SpaceGroup(hm_symbol, record);
        if (built.ok()) return true;
        if (problem.empty())
          problem =
              named + " cannot be read: " + std::string(text::Trim(Held_Message(built.message())));
        keep_error(named, built);
      } else {
        if (problem.empty()) problem = named + " names no setting of the table of space groups";
        if (!group_error.flag)
          group_error.set(Located_Message(" => The Hermann-Mauguin symbol " + hm +
                                              " names no setting of the table of space groups",
                                          first_line));
      }
    }
    if (!hall.empty()) {
      named = "the Hall symbol " + hall;
      const Status built = symmetry::detail::Set_SpaceGroup(hall, record, {}, -1, "HAL");
      if (built.ok()) return true;
      if (problem.empty())
        problem =
            named + " cannot be read: " + std::string(text::Trim(Held_Message(built.message())));
      keep_error(named, built);
    }
    return false;
  }
};

Group_Descriptions Read_Group_Descriptions(std::span<const std::string> lines,
                                           const Phase_Range& range) {
  Group_Descriptions g;
  g.first_line = range.first;
  int at = range.first;
  Read_Cif_HM(lines, at, range.last, g.hm);
  at = range.first;
  Read_Cif_Hall(lines, at, range.last, g.hall);
  at = range.first;
  Read_Cif_SymOps(lines, at, range.last, g.ops);
  if (g.hm == "?") g.hm.clear();
  if (g.hall == "?") g.hall.clear();
  return g;
}

// The group from the file's operators, named by its symbols when they
// describe the same operators (a warning when they name another group or
// setting); from the symbols when the operators cannot be read or are not
// given.  False when no description gives a group.
bool Build_Group(Group_Descriptions& g, symmetry::Spg_Record& spg) {
  std::string named;
  if (g.ops.empty()) return g.from_symbols(spg, named);
  const Status from_ops =
      symmetry::detail::Set_SpaceGroup("", spg, g.ops, static_cast<int>(g.ops.size()), "GEN");
  if (!from_ops.ok()) {
    const std::string why(text::Trim(Held_Message(from_ops.message())));
    g.keep_error("the symmetry operators", from_ops);
    if (!(g.has_symbol() && g.from_symbols(spg, named))) return false;
    Add_Format_Warning(
        " => The symmetry operators cannot be read (" + why + "); the group is built from " + named,
        g.first_line);
    return true;
  }
  if (!g.has_symbol()) return true;
  symmetry::Spg_Record named_group;
  if (!g.from_symbols(named_group, named)) {
    Add_Format_Warning(" => The file's symmetry operators are used: " + g.problem, g.first_line);
  } else if (Operator_Keys(named_group) == Operator_Keys(spg)) {
    spg = std::move(named_group);  // the same operators: the record the symbol builds (its names)
  } else {
    Add_Format_Warning(
        " => The file's symmetry operators are used: " + named + " names another group or setting",
        g.first_line);
  }
  return true;
}

// The site multiplicities, the occupancies as shares of the general
// position and the displacement parameters in the form the library keeps.
void Complete_Atoms(crystal::Atom_List& atoms, const symmetry::Spg_Record& spg,
                    const crystal::Cell_Type& cell) {
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (crystal::Atom_Record& a : atoms.Atoms) {
    a.Mult = symmetry::Site_Multiplicity(a.X, spg, Site_Tolerance);
    const float share = static_cast<float>(a.Mult) / general;
    a.Occ *= share;
    a.Occ_Sigma *= share;
    if (a.Occ < 1.0e-5f) a.Occ = share;
    // Biso was set with Uiso as read (8 pi^2 Uiso, or B itself).
    if (a.Thermal_Kind == "aniso")
      Aniso_To_Beta(a, cell);
    else
      a.Thermal_Kind = "isotr";
  }
}

}  // namespace

void Read_Cif_Structure(std::span<const std::string> lines, crystal::Cell_Type& cell,
                        symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                        std::optional<char> frame, std::optional<int> phase) {
  spg = symmetry::Spg_Record{};
  crystal::Release_Atom_List(atoms);
  Reset_Format_Error();
  Phase_Range range;
  if (!Phase_Lines_Of(lines, phase, range)) return;
  const bool cell_ok = Read_Phase_Cell(lines, range, cell, frame);

  int count = 0;
  int at = range.first;
  if (auto fault = Cif_Atoms_Into(lines, at, range.last, count, atoms)) {
    if (!Format_Error.flag) Format_Error.set(*fault);
    return;
  }
  if (Format_Error.flag) return;  // the cell's fault

  // The file's own operator list wins over its symbols; a description the
  // group module rejects gives way to the next one.
  Group_Descriptions g = Read_Group_Descriptions(lines, range);
  if (!g.any()) {
    Keep_First_Format_Error(" => No Space Group/No Symmetry information in this file ",
                            range.first);
    return;
  }
  g.look_up_hm();
  if (!Build_Group(g, spg)) {
    if (!Format_Error.flag) Format_Error = g.group_error;
    return;
  }
  if (!cell_ok) return;
  Complete_Atoms(atoms, spg, cell);
}

}  // namespace orbelin::formats
