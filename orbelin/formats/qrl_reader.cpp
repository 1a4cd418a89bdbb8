/*
 * Turns the lines of a QRL text into a cell, a space group, atoms or points, and reads single
 * statements for callers that need only one value. The internal functions return a fault instead
 * of touching Format_Error, so a nested read cannot overwrite an earlier failure; the public
 * routines decide what is reported. Read_QRL_Structure picks the phase block, then reads the cell,
 * the group and the atoms in that order. Multiplicities, occupancies and beta values are filled in
 * last because they need the group and the cell.
 */
#include "orbelin/formats/qrl_reader.h"

#include <algorithm>
#include <cmath>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/atom_conventions.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/statements.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// Lets callers give a last line beyond the text: with 3 lines, a last of 10 becomes 2. An empty
// text gives -1, so a loop from 0 up to it does not run.
int Last_Index(std::span<const std::string> lines, int last) {
  return std::min(last, static_cast<int>(lines.size()) - 1);
}

bool Is_Atom_Line(std::string_view line) {
  return !Is_Comment_Or_Blank(line) && Starts_Statement(line, "atom");
}

// The kind of an anisotropic line ("u_ij", "b_ij", "beta"), empty for any
// other line.
std::string Aniso_Kind(std::string_view line) {
  // A commented-out line such as "!U_ij 1 1 1 0 0 0" ends here, so the atom above it stays
  // isotropic.
  if (Is_Comment_Or_Blank(line)) return "";
  const std::string word = text::Upper_Case(First_Word(line));
  if (word == "U_IJ") return "u_ij";
  if (word == "B_IJ") return "b_ij";
  if (word == "BETA") return "beta";
  return "";
}

// The internal forms below return their fault's message (empty when none)
// and leave Format_Error alone: only the public routines set it.
using Fault = std::optional<std::string>;

// An atom line into `atom` (cleared first).
Fault Atom_Line_Into(std::string_view line, Atom_Record& atom) {
  // Walk_Atoms and Read_QRL_Points reuse one record for many lines; without this, values of the
  // previous atom would show through in the next.
  crystal::Clear_Atom_Record(atom);
  std::string body(line);
  // The remark is cut off before the words are split, otherwise digits in it could be taken for
  // atom values. At most 40 characters are kept, including the blank after the "#".
  const std::size_t hash = body.find('#');
  if (hash != std::string::npos) {
    atom.Info = std::string(text::Trim_Right(body.substr(hash + 1, 40)));
    body.erase(hash);
  }
  std::string word = text::Cut_First_Word(body);
  // Only the first four letters are compared, so "Atoms" passes as well, while "Site" or an empty
  // line fails.
  if (text::Upper_Case(word).compare(0, 4, "ATOM") != 0) return " Error reading the ATOM keyword";
  atom.Label = text::Cut_First_Word(body);
  const std::string species = text::Cut_First_Word(body);
  if (!species.empty()) {
    const char c0 = text::Upper_Case(species.substr(0, 1))[0];
    // A digit or sign in second place ends the symbol: "O2-" gives "O", "Fe3+" gives "Fe" and "CL"
    // gives "Cl".
    if (species.size() < 2 ||
        std::string_view("0123456789+-").find(species[1]) != std::string_view::npos)
      atom.Chem_Symbol = std::string(1, c0);
    else
      atom.Chem_Symbol = std::string(1, c0) + text::Lower_Case(species.substr(1, 1));
    atom.Sfac_Symbol = species.substr(0, 4);
  }
  // Starting from zeros makes the omitted trailing values 0: a line with only x, y and z gets
  // Biso, occupancy, moment and charge 0. Read_QRL_Structure later takes the zero occupancy as not
  // written.
  std::array<float, 10> v{}, s{};
  int n = 0;
  // The count says what was read; a word that is no number ends the values.
  (void)text::detail::Values_Sigma_From_Line(body, v, s, n);
  // No number at all and one or two numbers are told apart. The label is already set, so either
  // message can name the atom.
  if (n == 0) return "Error reading parameters of atom:" + atom.Label;
  if (n < 3) return "Error reading Coordinates of atom:" + atom.Label;
  atom.X = {v[0], v[1], v[2]};
  atom.X_Sigma = {s[0], s[1], s[2]};
  atom.Biso = v[3];
  atom.Biso_Sigma = s[3];
  atom.Occ = v[4];
  atom.Occ_Sigma = s[4];
  atom.Moment = v[5];
  atom.Charge = v[6];
  // A charge of 0 counts as not written, even if the line spells it out: "Fe3+" with a charge of 0
  // ends with 3.
  if (std::fabs(atom.Charge) < 1.0e-5f) atom.Charge = Charge_From_Species(species);
  return std::nullopt;
}

// An anisotropic line of the kind into `atom`.
Fault Aniso_Line_Into(std::string_view line, Atom_Record& atom, std::string_view kind) {
  // Set before the numbers are checked, whereas Thermal_Kind becomes "aniso" only once all six are
  // in. Read_Atom_At returns the fault, so Walk_Atoms does not store such an atom.
  atom.Tensor_Kind = std::string(kind);
  // The seventh slot lets a line with too many numbers show up as a count other than 6. The cell
  // readers below size their arrays the same way.
  std::array<float, 7> v{}, s{};
  int n = 0;
  (void)text::detail::Values_Sigma_From_Line(Text_After_First_Word(line), v, s, n);
  if (n != 6) return "  Error reading the anisotropic thermal parameters of atom:" + atom.Label;
  std::copy_n(v.begin(), 6, atom.Aniso.begin());
  std::copy_n(s.begin(), 6, atom.Aniso_Sigma.begin());
  atom.Thermal_Kind = "aniso";
  return std::nullopt;
}

// A fault of a line, located at line index i.
std::string Located_At(const std::string& fault, int i, std::string_view field) {
  return Located_Message(Held_Message(fault), i, field);
}

// Reads the atom line i and its anisotropic line into atom; the located fault
// of either.
Fault Read_Atom_At(std::span<const std::string> lines, int i, Atom_Record& atom) {
  if (Fault fault = Atom_Line_Into(lines[i], atom))
    return Located_At(*fault, i, First_Word(lines[i]) + " " + atom.Label);
  // The bound is the end of the text, not the caller's last line, so an atom on the final line of
  // a range still gets the anisotropic line that follows it.
  if (i + 1 < static_cast<int>(lines.size())) {
    const std::string kind = Aniso_Kind(lines[i + 1]);
    if (!kind.empty()) {
      // A bad anisotropic line fails the whole atom, even though its own line was good. The
      // message then points at the second line, i + 1.
      if (Fault fault = Aniso_Line_Into(lines[i + 1], atom, kind))
        return Located_At(*fault, i + 1, First_Word(lines[i + 1]));
    }
  }
  return std::nullopt;
}

// Walks the atom lines of [first, last]: every atom read is handed to `store`;
// the first failure is returned.
template <class Store>
Fault Walk_Atoms(std::span<const std::string> lines, int first, int last, Store store) {
  // The walk goes on after a failure, so one bad line costs one atom and not the rest. All atoms
  // pass through the single record below, so store has to copy what it wants to keep.
  Fault first_fault;
  const int end = Last_Index(lines, last);
  Atom_Record atom;
  for (int i = std::max(first, 0); i <= end; ++i) {
    // Anisotropic lines are skipped here too; Read_Atom_At has already taken them together with
    // the atom above.
    if (!Is_Atom_Line(lines[i])) continue;
    if (Fault fault = Read_Atom_At(lines, i, atom)) {
      if (!first_fault) first_fault = std::move(fault);
    } else {
      store(atom);
    }
  }
  return first_fault;
}

// Format_Error as a public routine leaves it: the fault, or clear.
void Set_Format_Fault(const Fault& fault) {
  Format_Error.clear();
  if (fault) Format_Error.set(*fault);
}

// The statement's argument, or empty when [first, last] has none.
std::string Statement_Text(std::span<const std::string> lines, int first, int last,
                           std::string_view keyword, int* found = nullptr) {
  // The result is empty both for a missing statement and for one without an argument. Callers that
  // must tell these apart look at found, which is negative when there is no statement.
  std::string rest;
  const int i = Find_Statement(lines, first, last, keyword, rest);
  if (found) *found = i;
  return rest;
}

// Builds the group of the block; the located fault on failure.
Fault Set_Block_Group(std::span<const std::string> lines, const Line_Range& block,
                      Spg_Record& spg) {
  // Rewritten by each search, so it belongs to the keyword that supplied the symbol and the error
  // names the right line. An Spgr line without an argument also falls through to Spaceg.
  int at = -1;
  std::string symbol = Statement_Text(lines, block.first, block.last, "spgr", &at);
  if (symbol.empty()) symbol = Statement_Text(lines, block.first, block.last, "spaceg", &at);
  if (!symbol.empty()) {
    const Status built = symmetry::detail::Set_SpaceGroup(symbol, spg);
    if (built.failed())
      return Located_Message(
          " Problems reading the Space Group symbol/number: " + Held_Message(built.message()), at,
          symbol);
    return std::nullopt;
  }
  // Generators, else a complete list of operators.
  std::vector<std::string> gen, symm;
  int first_gen = -1;
  const int end = Last_Index(lines, block.last);
  for (int i = std::max(block.first, 0); i <= end; ++i) {
    if (Is_Comment_Or_Blank(lines[i])) continue;
    const std::string word = text::Lower_Case(First_Word(lines[i]));
    // The length limits allow one extra character: "gen" and "gen1" are taken, "generators" is
    // not; likewise "symm" and "symm1".
    if (word.compare(0, 3, "gen") == 0 && word.size() <= 4) {
      gen.push_back(text::Lower_Case(Text_After_First_Word(lines[i])));
      if (first_gen < 0) first_gen = i;
    } else if (word.compare(0, 4, "symm") == 0 && word.size() <= 5) {
      symm.push_back(text::Lower_Case(Text_After_First_Word(lines[i])));
      if (first_gen < 0) first_gen = i;
    }
  }
  // One generator is enough for all Symm lines to be ignored. Generators are passed with the mode
  // "gen", a Symm list with "fix".
  const bool by_generators = !gen.empty();
  const std::vector<std::string>& ops = by_generators ? gen : symm;
  if (ops.empty())
    return Located_Message(" Problems reading the Space Group symbol/number", -1,
                           "no Spgr, Spaceg, Gen or Symm statement");
  const Status built = symmetry::detail::Set_SpaceGroup("", spg, ops, static_cast<int>(ops.size()),
                                                        by_generators ? "gen" : "fix");
  if (built.failed())
    return Located_Message(
        " Problems reading the Space Group symbol/number: " + Held_Message(built.message()),
        first_gen, by_generators ? "Gen" : "Symm");
  return std::nullopt;
}

// The cell statement of [first, last] into `cell`.
Fault Cell_Into(std::span<const std::string> lines, int first, int last, Cell_Type& cell,
                std::optional<char> frame) {
  int at = -1;
  const std::string rest = Statement_Text(lines, first, last, "cell", &at);
  std::array<float, 7> v{}, s{};
  int n = 0;
  if (at >= 0) text::Values_Sigma_From_Line(rest, v, s, n);
  // A missing statement leaves n at 0 and so ends here too. The check comes before the build, so a
  // wrong count leaves cell as it was.
  if (n != 6)
    return Located_Message(" Bad Cell Parameters...", at, at >= 0 ? lines[at] : "no Cell statement");
  const Vec3F lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
  const Vec3F sl{s[0], s[1], s[2]}, sa{s[3], s[4], s[5]};
  crystal::Build_Crystal_Cell(lengths, angles, cell, frame.value_or('A'), &sl, &sa);
  // Six readable numbers can still describe no cell: angles of 120, 120 and 120 put the three axes
  // in one plane, and the volume is zero.
  if (crystal::Crystal_Metrics_Error.flag)
    return Located_Message(" Bad Cell Parameters... the metric cannot be inverted", at, lines[at]);
  return std::nullopt;
}

}  // namespace

std::vector<Line_Range> QRL_Phase_Blocks(std::span<const std::string> lines) {
  const int n = static_cast<int>(lines.size());
  std::vector<int> starts;
  for (int i = 0; i < n; ++i)
    if (text::Lower_Case(text::Adjust_Left(lines[i])).compare(0, 6, "phase_") == 0)
      starts.push_back(i);
  std::vector<Line_Range> blocks;
  if (starts.empty()) {
    // For an empty text this is the range 0 to -1, which the loops treat as having no lines.
    blocks.push_back({0, n - 1});
    return blocks;
  }
  // With phase_ lines at 1 and 5 in a text of ten lines the blocks are 1 to 5 and 5 to 9. Lines
  // before the first phase_ line belong to no block, so a title there is seen only by readers of
  // the whole text.
  for (std::size_t k = 0; k < starts.size(); ++k)
    blocks.push_back({starts[k], k + 1 < starts.size() ? starts[k + 1] : n - 1});
  return blocks;
}

void Read_QRL_Structure(std::span<const std::string> lines, Cell_Type& cell, Spg_Record& spg,
                        Atom_List& atoms, std::optional<char> frame, std::optional<int> phase,
                        Struct_Job* job) {
  // The outputs are emptied before anything can fail, so an early return leaves no atoms or group
  // of a previous read. The cell is not reset here.
  if (job) Reset_Struct_Job(*job);
  crystal::Release_Atom_List(atoms);
  spg = Spg_Record{};
  Reset_Format_Error();

  const std::vector<Line_Range> blocks = QRL_Phase_Blocks(lines);
  const int p = phase.value_or(1);
  if (p < 1 || p > static_cast<int>(blocks.size())) {
    Set_Format_Error(" => Phase number " + std::to_string(p) + " is not in this text of " +
                     std::to_string(blocks.size()) + " phase(s)");
    return;
  }
  const Line_Range block = blocks[static_cast<std::size_t>(p - 1)];

  // The first failure of the read is the one reported.
  auto keep = [](const Fault& fault) {
    if (fault && !Format_Error.flag) Format_Error.set(*fault);
  };

  // The job names every phase and pattern: it is read from the whole text.
  if (job) Read_Struct_Job(lines, 0, static_cast<int>(lines.size()) - 1, *job);

  // Without a cell the read ends, with the atom list empty. The job has been read by then and is
  // kept.
  if (Fault fault = Cell_Into(lines, block.first, block.last, cell, frame.value_or('A'))) {
    keep(fault);
    return;
  }

  // A group fault does not return at once: the atoms are still read, and only their completion
  // below is skipped. As keep holds the first fault, a later bad atom line does not replace this
  // one.
  const Fault group_fault = Set_Block_Group(lines, block, spg);
  keep(group_fault);

  keep(Walk_Atoms(lines, block.first, block.last,
                  [&](const Atom_Record& a) { atoms.Atoms.push_back(a); }));
  atoms.Count = static_cast<int>(atoms.Atoms.size());
  if (group_fault) return;

  // The lower bound of 1 keeps the division below defined if the group reports no multiplicity.
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (Atom_Record& a : atoms.Atoms) {
    // The multiplicity has to be known before the occupancy, which is derived from it. In P m -3
    // m, with 48 general positions, an atom at the origin has multiplicity 1 and a zero occupancy
    // becomes 1/48; at 0.2, 0.2, 0.2 it has 8 and gets 8/48.
    a.Mult = symmetry::Site_Multiplicity(a.X, spg, Site_Tolerance);
    if (a.Occ < 1.0e-5f) a.Occ = static_cast<float>(a.Mult) / general;
    if (a.Thermal_Kind == "aniso") Aniso_To_Beta(a, cell);
  }
}

void Read_QRL_Cell(std::span<const std::string> lines, int first, int last, Cell_Type& cell,
                   std::optional<char> frame) {
  Reset_Format_Error();
  Set_Format_Fault(Cell_Into(lines, first, last, cell, frame));
}

void Read_QRL_Atom_Line(std::string_view line, Atom_Record& atom) {
  Reset_Format_Error();
  Set_Format_Fault(Atom_Line_Into(line, atom));
}

void Read_Aniso_Line(std::string_view line, Atom_Record& atom, std::string_view kind) {
  Reset_Format_Error();
  Set_Format_Fault(Aniso_Line_Into(line, atom, kind));
}

void Read_QRL_Atoms(std::span<const std::string> lines, int first, int last, Atom_List& atoms) {
  // The atoms keep their tensor kind as written, since no cell or group is at hand here to
  // complete them.
  crystal::Release_Atom_List(atoms);
  Set_Format_Fault(
      Walk_Atoms(lines, first, last, [&](const Atom_Record& a) { atoms.Atoms.push_back(a); }));
  atoms.Count = static_cast<int>(atoms.Atoms.size());
}

void Read_QRL_Points(std::span<const std::string> lines, int first, int last,
                     geometry::Point_List& points) {
  points.Point_Name.clear();
  points.Point_Tag.clear();
  points.Point_Pos.clear();
  Fault first_fault;
  const int end = Last_Index(lines, last);
  Atom_Record atom;
  for (int i = std::max(first, 0); i <= end; ++i) {
    if (!Is_Atom_Line(lines[i])) continue;
    // Only the atom line itself is parsed, so a bad anisotropic line after it does not cost the
    // point, whereas Read_QRL_Atoms would drop that atom.
    if (Fault fault = Atom_Line_Into(lines[i], atom)) {
      if (!first_fault) first_fault = Located_At(*fault, i, First_Word(lines[i]) + " " + atom.Label);
      continue;
    }
    points.Point_Name.push_back(atom.Label.substr(0, 12));
    points.Point_Tag.push_back(0);
    points.Point_Pos.push_back(atom.X);
  }
  points.Point_Count = static_cast<int>(points.Point_Pos.size());
  Set_Format_Fault(first_fault);
}

void Read_QRL_Cell_Values(std::span<const std::string> lines, int first, int last,
                          std::array<float, 6>& values) {
  Reset_Format_Error();
  int at = -1;
  const std::string rest = Statement_Text(lines, first, last, "cell", &at);
  std::array<float, 7> v{};
  std::array<int, 7> iv{};
  int n = 0;
  if (at >= 0) text::GETNUM(rest, v, iv, n);
  if (n != 6) {
    Set_Format_Error(" Bad Cell Parameters...", at, at >= 0 ? lines[at] : "no Cell statement");
    return;
  }
  std::copy_n(v.begin(), 6, values.begin());
}

void Read_QRL_Wave(std::span<const std::string> lines, int first, int last, float& lambda1,
                   float& lambda2, float& ratio) {
  Reset_Format_Error();
  // The defaults go in first; without a Wave statement, or with one that yields no number, none of
  // the branches below applies and they stand.
  lambda1 = lambda2 = 1.54056f;
  ratio = 0.0f;
  int at = -1;
  const std::string rest = Statement_Text(lines, first, last, "wave", &at);
  std::array<float, 4> v{};
  std::array<int, 4> iv{};
  int n = 0;
  if (at >= 0) text::GETNUM(rest, v, iv, n);
  if (n == 1) {
    lambda1 = lambda2 = v[0];
  } else if (n == 2) {
    lambda1 = v[0];
    lambda2 = v[1];
    ratio = 0.5f;
  } else if (n >= 3) {
    lambda1 = v[0];
    lambda2 = v[1];
    ratio = v[2];
  }
}

void Read_QRL_Sinthl_Range(std::span<const std::string> lines, int first, int last, float& lower,
                           float& upper) {
  Reset_Format_Error();
  lower = 0.0f;
  upper = 1.0f;
  int at = -1;
  const std::string rest = Statement_Text(lines, first, last, "rngsl", &at);
  std::array<float, 3> v{};
  std::array<int, 3> iv{};
  int n = 0;
  if (at >= 0) text::GETNUM(rest, v, iv, n);
  // A single number is the upper limit and the lower one stays 0: "rngsl 0.6" gives 0 to 0.6.
  if (n == 1) {
    upper = v[0];
  } else if (n >= 2) {
    lower = v[0];
    upper = v[1];
  }
}

void Read_QRL_Space_Group_Text(std::span<const std::string> lines, int first, int last,
                               std::string& symbol, bool subgroup) {
  Reset_Format_Error();
  symbol = Statement_Text(lines, first, last, subgroup ? "subg" : "spgr");
  // The fallback is Spaceg for a subgroup as well; an Spgr line is not consulted then. On failure
  // symbol is left empty.
  if (symbol.empty()) symbol = Statement_Text(lines, first, last, "spaceg");
  if (symbol.empty())
    Set_Format_Error(" Problems reading the Space Group symbol/number", -1,
                     subgroup ? "no Subg or Spaceg statement" : "no Spgr or Spaceg statement");
}

void Read_QRL_Setting(std::span<const std::string> lines, int first, int last, Mat3F& matrix,
                      Vec3F& origin) {
  Reset_Format_Error();
  int at = -1;
  std::string rest;
  const int end = Last_Index(lines, last);
  // The test on at ends the loop at the first Trans statement, so later ones have no effect.
  for (int i = std::max(first, 0); i <= end && at < 0; ++i) {
    if (Is_Comment_Or_Blank(lines[i], '#')) continue;
    if (Starts_Statement(lines[i], "trans")) {
      at = i;
      rest = Text_After_First_Word(lines[i]);
    }
  }
  std::array<float, 13> v{};
  std::array<int, 13> iv{};
  int n = 0;
  if (at >= 0) text::GETNUM(rest, v, iv, n);
  // Twelve clean numbers are the numeric form; anything else falls through to the text form below.
  // Elements 0 to 8 fill the matrix by rows, so v[4] goes to matrix[1][1], and 9 to 11 are the
  // origin.
  if (n == 12 && !text::String_Error.flag) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) matrix[i][j] = v[static_cast<std::size_t>(3 * i + j)];
    origin = {v[9], v[10], v[11]};
    return;
  }
  // Covers both a missing statement and a Trans without an argument; matrix and origin are then
  // left alone.
  if (rest.empty()) {
    Set_Format_Error(" Bad matrix/origin setting...", at,
                     at >= 0 ? lines[at] : "no Trans statement");
    return;
  }
  text::Parse_Setting_Text(rest.substr(0, 80), matrix, origin);
  if (text::String_Error.flag)
    Set_Format_Error(" Bad matrix/origin setting in string: " + rest.substr(0, 80) + " -> " +
                         text::String_Error.message,
                     at);
}

void Read_CELL_Line(std::string_view line, std::array<float, 6>& values) {
  Reset_Format_Error();
  // The whole word must match here: "CELLS" is refused, although the readers that search for a
  // statement accept a longer word such as "Cellparams".
  if (text::Upper_Case(First_Word(line)) != "CELL") {
    Format_Error.set(" Error reading the CELL keyword");
    return;
  }
  std::array<float, 7> v{};
  std::array<int, 7> iv{};
  int n = 0;
  text::GETNUM(Text_After_First_Word(line), v, iv, n);
  if (n != 6) {
    Format_Error.set(" Error reading the Cell Parameters");
    return;
  }
  std::copy_n(v.begin(), 6, values.begin());
}

}  // namespace orbelin::formats
