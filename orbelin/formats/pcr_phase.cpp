#include "orbelin/formats/pcr_phase.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/statements.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

const char* const no_phases =
    " No Phase information was found in this PCR file. Please, check it! ";
const char* const locating = " Locating Phases failed in this PCR. Please, check it!";
const char* const bad_cell = " => Problems reading Cell Parameters on PCR file ";
const char* const bad_group = " => Problems reading Space group on PCR file ";
const char* const bad_atoms = " => Problems reading Atoms on PCR file ";

std::string Working(std::string_view line) { return text::Adjust_Left(line); }
bool Comment(const std::string& w) { return !w.empty() && w[0] == '!'; }
bool Data(const std::string& w) { return !w.empty() && w[0] != '!'; }

// The numbers at the start of a text, read with GETNUM (reading stops at the
// first word that is not a number).
std::vector<float> Numbers_Of(std::string_view text) {
  std::vector<float> r(64);
  std::vector<int> i(64);
  int n = 0;
  (void)text::detail::GETNUM(text, r, i, n);
  r.resize(static_cast<std::size_t>(std::max(n, 0)));
  return r;
}

// The text before a "#" that stands after the first column.
std::string Before_Comment(const std::string& w) {
  const std::size_t hash = w.find('#');
  return hash != std::string::npos && hash > 0 ? w.substr(0, hash) : w;
}

// The first data line after `from` (exclusive) up to `last`; -1 when none.
int Next_Data(std::span<const std::string> lines, int from, int last) {
  for (int i = from + 1; i <= last; ++i)
    if (Data(Working(lines[i]))) return i;
  return -1;
}

int Nearest(float v) { return static_cast<int>(std::lround(v)); }

std::string Chemical_Symbol(std::string_view type) {
  std::string s;
  if (type.empty()) return s;
  s += static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  if (type.size() > 1 && std::isalpha(static_cast<unsigned char>(type[1])))
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(type[1])));
  return s;
}

}  // namespace

bool PCR_Phase_Starts(std::span<const std::string> lines, int& nph, std::vector<int>& first_lines) {
  const int n = static_cast<int>(lines.size());
  nph = 0;
  first_lines.clear();
  bool multi = false;
  for (const std::string& l : lines) {
    const std::string w = Working(l);
    if (Data(w) && w.find("NPATT ") != std::string::npos) multi = true;
  }
  int at = -1;
  if (multi) {
    for (int i = 0; i + 1 < n && nph == 0; ++i) {
      if (Working(lines[i]).compare(0, 4, "!Nph") != 0) continue;
      const std::vector<float> v = Numbers_Of(Working(lines[i + 1]));
      if (v.size() > 1) {
        nph = static_cast<int>(v[0]);
        at = i + 1;
      }
    }
  } else {
    for (int i = 1; i < n; ++i) {
      const std::string w = Working(lines[i]);
      if (!Data(w)) continue;
      const std::vector<float> v = Numbers_Of(w);
      if (v.size() > 3) {
        nph = static_cast<int>(v[2]);
        at = i;
        break;
      }
    }
  }
  if (nph <= 0) {
    Set_Format_Error(no_phases, at, at >= 0 ? "Nph = " + std::to_string(nph) : "");
    nph = 0;
    return false;
  }
  bool awaiting_name = false;
  for (int i = 0; i < n && static_cast<int>(first_lines.size()) < nph; ++i) {
    const std::string w = Working(lines[i]);
    if (!awaiting_name) {
      if (w.find("Data for PHASE") != std::string::npos) awaiting_name = true;
    } else if (!Comment(w)) {
      first_lines.push_back(i);
      awaiting_name = false;
    }
  }
  if (static_cast<int>(first_lines.size()) < nph) {
    Set_Format_Error(
        locating, -1,
        std::to_string(first_lines.size()) + " of " + std::to_string(nph) + " phases found");
    return false;
  }
  return true;
}

void Read_PCR_Phase(std::span<const std::string> lines, crystal::Cell_Type& cell,
                    symmetry::Spg_Record& spg, crystal::Atom_List& atoms, std::optional<char> frame,
                    std::optional<int> phase) {
  crystal::Release_Atom_List(atoms);
  spg = symmetry::Spg_Record{};
  Reset_Format_Error();
  const int n = static_cast<int>(lines.size());
  bool multi = false;
  for (const std::string& l : lines) {
    const std::string w = Working(l);
    if (Data(w) && w.find("NPATT ") != std::string::npos) multi = true;
  }

  int nph = 0;
  std::vector<int> starts;
  if (!PCR_Phase_Starts(lines, nph, starts)) return;
  const int p = phase.value_or(1);
  if (p < 1 || p > nph) {
    Set_Format_Error(" => Phase number " + std::to_string(p) + " is not in this PCR file of " +
                     std::to_string(nph) + " phase(s)");
    return;
  }
  const int first = starts[static_cast<std::size_t>(p - 1)];
  const int last = p < nph ? starts[static_cast<std::size_t>(p)] : n - 1;

  // Cell.
  bool cell_ok = false;
  for (int i = first; i <= last; ++i) {
    const std::string w = Working(lines[i]);
    if (w.find("alpha") == std::string::npos || w.find("gamma") == std::string::npos) continue;
    const int d = Next_Data(lines, i, last);
    if (d < 0) break;
    const std::string values = Before_Comment(Working(lines[d]));
    const std::vector<float> v = Numbers_Of(values);
    if (v.size() != 6) {
      Set_Format_Error(bad_cell, d, values);
      return;
    }
    crystal::Build_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, frame);
    if (crystal::Crystal_Metrics_Error.flag) {
      Set_Format_Error(bad_cell, d, values);
      return;
    }
    cell_ok = true;
    break;
  }

  // Space group.
  bool group_ok = false;
  for (int i = first; i <= last; ++i) {
    const std::string w = Working(lines[i]);
    if (!Data(w)) continue;
    const std::size_t mark = w.find("<--Space");
    if (mark == std::string::npos) continue;
    const std::string symbol = text::Adjust_Left(w.substr(0, mark));
    if (symbol.empty()) {
      Set_Format_Error(bad_group, i, "blank symbol before <--Space");
      return;
    }
    symmetry::Set_SpaceGroup(symbol, spg);
    if (symmetry::Symm_Error.flag) {
      Set_Format_Error(std::string(bad_group) + ": " + symmetry::Symm_Error.message, i, symbol);
      return;
    }
    group_ok = true;
    break;
  }

  // Number of atoms and the kind of atom lines.
  int nat = 0, jbt = 0, nat_line = -1;
  for (int i = first; i <= last; ++i) {
    if (Working(lines[i]).compare(0, 4, "!Nat") != 0) continue;
    nat_line = Next_Data(lines, i, last);
    if (nat_line < 0) break;
    const std::string w = Working(lines[nat_line]);
    const std::vector<float> head = Numbers_Of(w.substr(0, 5));
    nat = head.empty() ? 0 : static_cast<int>(head[0]);
    const std::vector<float> all = Numbers_Of(w);
    const std::size_t k = multi ? 3 : 6;
    if (all.size() > k) jbt = Nearest(all[k]);
    break;
  }
  if (nat <= 0) return;
  if (jbt != 0 && std::abs(jbt) != 2 && std::abs(jbt) != 6) {
    Set_Format_Error(std::string(bad_atoms) + ": the atom lines of a phase with Jbt = " +
                         std::to_string(jbt) + " are not nuclear atom lines",
                     nat_line);
    return;
  }

  int heading = -1;
  for (int i = first; i <= last && heading < 0; ++i) {
    const std::string w = Working(lines[i]);
    if (w.find("!Atom") != std::string::npos && w.find("Typ") != std::string::npos) heading = i;
  }
  if (heading < 0) {
    Set_Format_Error(std::string(bad_atoms) +
                         ": no atom heading (!Atom ... Typ) for Nat = " + std::to_string(nat),
                     nat_line);
    return;
  }

  atoms.Atoms.reserve(static_cast<std::size_t>(nat));
  int i = heading;
  bool failed = false;
  while (static_cast<int>(atoms.Atoms.size()) < nat) {
    i = Next_Data(lines, i, last);
    if (i < 0) break;
    std::string rest = Before_Comment(Working(lines[i]));
    crystal::Atom_Record a;
    crystal::Clear_Atom_Record(a);
    a.Label = text::Cut_First_Word(rest).substr(0, 20);
    // A line that begins with a number is past the atoms (the profile lines
    // of the phase): the atoms end here.
    if (!Numbers_Of(a.Label).empty()) break;
    const std::string type = text::Cut_First_Word(rest);
    const std::vector<float> v = Numbers_Of(rest);
    if (v.size() < 5) {
      Set_Format_Error(bad_atoms, i, Working(lines[i]));
      failed = true;
      break;
    }
    a.Chem_Symbol = Chemical_Symbol(type);
    a.Sfac_Symbol = type.substr(0, 4);
    a.X = {v[0], v[1], v[2]};
    a.Biso = v[3];
    a.Occ = v[4];
    a.Tensor_Kind = "beta";
    const int nt = v.size() > 7 ? Nearest(v[7]) : 0;
    i = Next_Data(lines, i, last);  // the codes line
    if (std::abs(nt) == 4 || std::abs(nt) == 5)
      for (int k = 0; k < 4 && i >= 0; ++k) i = Next_Data(lines, i, last);  // form factors
    if (i >= 0 && (nt == 2 || nt == 5)) {
      const int b = Next_Data(lines, i, last);
      const std::vector<float> beta = b >= 0 ? Numbers_Of(Working(lines[b])) : std::vector<float>{};
      if (beta.size() < 6) {
        Set_Format_Error(std::string(bad_atoms) + ": the six betas of atom " + a.Label, b,
                         b >= 0 ? Working(lines[b]) : "");
        failed = true;
        break;
      }
      std::copy_n(beta.begin(), 6, a.Aniso.begin());
      a.Thermal_Kind = "aniso";
      i = Next_Data(lines, b, last);  // the codes of the betas
    }
    atoms.Atoms.push_back(std::move(a));
    if (i < 0) break;
  }
  atoms.Count = static_cast<int>(atoms.Atoms.size());
  if (!failed && atoms.Count < nat)
    Set_Format_Error(std::string(bad_atoms) + ": " + std::to_string(atoms.Count) +
                         " atom lines for Nat = " + std::to_string(nat),
                     nat_line);
  if (!cell_ok || !group_ok) return;
  for (crystal::Atom_Record& a : atoms.Atoms)
    a.Mult = symmetry::Site_Multiplicity(a.X, spg, Site_Tolerance);
}

}  // namespace orbelin::formats
