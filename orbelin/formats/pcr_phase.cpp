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
    if (Data(text::Adjust_Left(lines[i]))) return i;
  return -1;
}

int Nearest(float v) { return static_cast<int>(std::lround(v)); }

// Whether the file is a multi-pattern one (a data line with "NPATT ").
bool Multi_Pattern(std::span<const std::string> lines) {
  bool multi = false;
  for (const std::string& l : lines) {
    const std::string w = text::Adjust_Left(l);
    if (Data(w) && w.find("NPATT ") != std::string::npos) multi = true;
  }
  return multi;
}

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
  int at = -1;
  if (Multi_Pattern(lines)) {
    for (int i = 0; i + 1 < n && nph == 0; ++i) {
      if (text::Adjust_Left(lines[i]).compare(0, 4, "!Nph") != 0) continue;
      const std::vector<float> v = Numbers_Of(text::Adjust_Left(lines[i + 1]));
      if (v.size() > 1) {
        nph = static_cast<int>(v[0]);
        at = i + 1;
      }
    }
  } else {
    for (int i = 1; i < n; ++i) {
      const std::string w = text::Adjust_Left(lines[i]);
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
    const std::string w = text::Adjust_Left(lines[i]);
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

namespace {

// The lines of one phase, first to last, and the layout of the file.
struct Phase_Lines {
  std::span<const std::string> lines;
  int first, last;
  bool multi;
};

// The cell from the data line after the heading with "alpha" and "gamma";
// cell_ok when it was built.  False on a fault (Format_Error set).
bool Read_Phase_Cell(const Phase_Lines& p, crystal::Cell_Type& cell, std::optional<char> frame,
                     bool& cell_ok) {
  cell_ok = false;
  for (int i = p.first; i <= p.last; ++i) {
    const std::string w = text::Adjust_Left(p.lines[i]);
    if (w.find("alpha") == std::string::npos || w.find("gamma") == std::string::npos) continue;
    const int d = Next_Data(p.lines, i, p.last);
    if (d < 0) break;
    const std::string values = Before_Comment(text::Adjust_Left(p.lines[d]));
    const std::vector<float> v = Numbers_Of(values);
    if (v.size() != 6) {
      Set_Format_Error(bad_cell, d, values);
      return false;
    }
    crystal::Build_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, frame);
    if (crystal::Crystal_Metrics_Error.flag) {
      Set_Format_Error(bad_cell, d, values);
      return false;
    }
    cell_ok = true;
    break;
  }
  return true;
}

// The space group from the symbol before "<--Space"; group_ok when it was
// set.  False on a fault (Format_Error set).
bool Read_Phase_Group(const Phase_Lines& p, symmetry::Spg_Record& spg, bool& group_ok) {
  group_ok = false;
  for (int i = p.first; i <= p.last; ++i) {
    const std::string w = text::Adjust_Left(p.lines[i]);
    if (!Data(w)) continue;
    const std::size_t mark = w.find("<--Space");
    if (mark == std::string::npos) continue;
    const std::string symbol = text::Adjust_Left(w.substr(0, mark));
    if (symbol.empty()) {
      Set_Format_Error(bad_group, i, "blank symbol before <--Space");
      return false;
    }
    symmetry::Set_SpaceGroup(symbol, spg);
    if (symmetry::Symm_Error.flag) {
      Set_Format_Error(std::string(bad_group) + ": " + symmetry::Symm_Error.message, i, symbol);
      return false;
    }
    group_ok = true;
    break;
  }
  return true;
}

// The number of atoms, the kind of atom lines (Jbt) and the line that
// gives them.
struct Atom_Count {
  int nat = 0, jbt = 0, line = -1;
};

Atom_Count Read_Atom_Count(const Phase_Lines& p) {
  Atom_Count n;
  for (int i = p.first; i <= p.last; ++i) {
    if (text::Adjust_Left(p.lines[i]).compare(0, 4, "!Nat") != 0) continue;
    n.line = Next_Data(p.lines, i, p.last);
    if (n.line < 0) break;
    const std::string w = text::Adjust_Left(p.lines[n.line]);
    const std::vector<float> head = Numbers_Of(w.substr(0, 5));
    n.nat = head.empty() ? 0 : static_cast<int>(head[0]);
    const std::vector<float> all = Numbers_Of(w);
    const std::size_t k = p.multi ? 3 : 6;
    if (all.size() > k) n.jbt = Nearest(all[k]);
    break;
  }
  return n;
}

// The line of the atom heading (!Atom ... Typ); -1 when there is none.
int Atom_Heading(const Phase_Lines& p) {
  for (int i = p.first; i <= p.last; ++i) {
    const std::string w = text::Adjust_Left(p.lines[i]);
    if (w.find("!Atom") != std::string::npos && w.find("Typ") != std::string::npos) return i;
  }
  return -1;
}

enum class Atom_Step { taken, end, fault };

// The atom of line i and the lines that belong to it (its codes, the form
// factors, the betas and their codes); i is left on the last of them, -1
// past the phase.  A line that begins with a number is past the atoms (the
// profile lines of the phase): end.  A fault sets Format_Error.
Atom_Step Read_Atom(const Phase_Lines& p, int& i, crystal::Atom_Record& a) {
  std::string rest = Before_Comment(text::Adjust_Left(p.lines[i]));
  crystal::Clear_Atom_Record(a);
  a.Label = text::Cut_First_Word(rest).substr(0, 20);
  if (!Numbers_Of(a.Label).empty()) return Atom_Step::end;
  const std::string type = text::Cut_First_Word(rest);
  const std::vector<float> v = Numbers_Of(rest);
  if (v.size() < 5) {
    Set_Format_Error(bad_atoms, i, text::Adjust_Left(p.lines[i]));
    return Atom_Step::fault;
  }
  a.Chem_Symbol = Chemical_Symbol(type);
  a.Sfac_Symbol = type.substr(0, 4);
  a.X = {v[0], v[1], v[2]};
  a.Biso = v[3];
  a.Occ = v[4];
  a.Tensor_Kind = "beta";
  const int nt = v.size() > 7 ? Nearest(v[7]) : 0;
  i = Next_Data(p.lines, i, p.last);  // the codes line
  if (std::abs(nt) == 4 || std::abs(nt) == 5)
    for (int k = 0; k < 4 && i >= 0; ++k) i = Next_Data(p.lines, i, p.last);  // form factors
  if (i >= 0 && (nt == 2 || nt == 5)) {
    const int b = Next_Data(p.lines, i, p.last);
    const std::vector<float> beta = b >= 0 ? Numbers_Of(text::Adjust_Left(p.lines[b])) : std::vector<float>{};
    if (beta.size() < 6) {
      Set_Format_Error(std::string(bad_atoms) + ": the six betas of atom " + a.Label, b,
                       b >= 0 ? text::Adjust_Left(p.lines[b]) : "");
      return Atom_Step::fault;
    }
    std::copy_n(beta.begin(), 6, a.Aniso.begin());
    a.Thermal_Kind = "aniso";
    i = Next_Data(p.lines, b, p.last);  // the codes of the betas
  }
  return Atom_Step::taken;
}

// Up to nat atoms after the heading; false when an atom line was faulty.
bool Read_Atoms(const Phase_Lines& p, int heading, int nat, crystal::Atom_List& atoms) {
  atoms.Atoms.reserve(static_cast<std::size_t>(nat));
  int i = heading;
  bool ok = true;
  while (static_cast<int>(atoms.Atoms.size()) < nat) {
    i = Next_Data(p.lines, i, p.last);
    if (i < 0) break;
    crystal::Atom_Record a;
    const Atom_Step step = Read_Atom(p, i, a);
    if (step == Atom_Step::fault) ok = false;
    if (step != Atom_Step::taken) break;
    atoms.Atoms.push_back(std::move(a));
    if (i < 0) break;
  }
  atoms.Count = static_cast<int>(atoms.Atoms.size());
  return ok;
}

}  // namespace

void Read_PCR_Phase(std::span<const std::string> lines, crystal::Cell_Type& cell,
                    symmetry::Spg_Record& spg, crystal::Atom_List& atoms, std::optional<char> frame,
                    std::optional<int> phase) {
  crystal::Release_Atom_List(atoms);
  spg = symmetry::Spg_Record{};
  Reset_Format_Error();
  const int n = static_cast<int>(lines.size());
  const bool multi = Multi_Pattern(lines);

  int nph = 0;
  std::vector<int> starts;
  if (!PCR_Phase_Starts(lines, nph, starts)) return;
  const int p = phase.value_or(1);
  if (p < 1 || p > nph) {
    Set_Format_Error(" => Phase number " + std::to_string(p) + " is not in this PCR file of " +
                     std::to_string(nph) + " phase(s)");
    return;
  }
  const Phase_Lines ph{lines, starts[static_cast<std::size_t>(p - 1)],
                       p < nph ? starts[static_cast<std::size_t>(p)] : n - 1, multi};
  bool cell_ok = false, group_ok = false;
  if (!Read_Phase_Cell(ph, cell, frame, cell_ok)) return;
  if (!Read_Phase_Group(ph, spg, group_ok)) return;

  const Atom_Count count = Read_Atom_Count(ph);
  if (count.nat <= 0) return;
  if (count.jbt != 0 && std::abs(count.jbt) != 2 && std::abs(count.jbt) != 6) {
    Set_Format_Error(std::string(bad_atoms) + ": the atom lines of a phase with Jbt = " +
                         std::to_string(count.jbt) + " are not nuclear atom lines",
                     count.line);
    return;
  }
  const int heading = Atom_Heading(ph);
  if (heading < 0) {
    Set_Format_Error(std::string(bad_atoms) +
                         ": no atom heading (!Atom ... Typ) for Nat = " + std::to_string(count.nat),
                     count.line);
    return;
  }
  if (Read_Atoms(ph, heading, count.nat, atoms) && atoms.Count < count.nat)
    Set_Format_Error(std::string(bad_atoms) + ": " + std::to_string(atoms.Count) +
                         " atom lines for Nat = " + std::to_string(count.nat),
                     count.line);
  if (!cell_ok || !group_ok) return;
  for (crystal::Atom_Record& a : atoms.Atoms)
    a.Mult = symmetry::Site_Multiplicity(a.X, spg, Site_Tolerance);
}

}  // namespace orbelin::formats
