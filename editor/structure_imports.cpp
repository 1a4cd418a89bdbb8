/*
 * Fills the control model from a crystal structure read from a SHELX file, a CIF or a plain
 * keyword file. A Select function asks for the file and records its folder and code through
 * Choose, then calls the matching import. Each import reads the lines, makes its checks and has
 * the work arrays allocated before Start_Model wipes the old model, so a refusal up to there
 * leaves that model as it was. The SHELX and CIF imports share Set_Atoms, which converts
 * occupancies and displacements; the keyword import fills its atoms itself. Document_Items_On
 * comes last, when the model is complete.
 */
#include "editor/structure_imports.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "editor/document.h"
#include "engine/control/model.h"
#include "engine/control/read_pcr.h"
#include "engine/model/dimensions.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/cif_items.h"
#include "orbelin/formats/cif_structure.h"
#include "orbelin/formats/shelx_reader.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace editor {

namespace {

using engine::model::PCR_Model;
using orbelin::text::Trim;

// Cuts long lines to the width, so what stands beyond it is lost to the readers: 80 characters for
// SHELX and keyword files, 132 for a CIF. A file that cannot be opened gives an empty list, which
// Lines_Or_Box turns into a message.
std::vector<std::string> Read_Lines(const std::string& file, std::size_t width) {
  std::vector<std::string> lines;
  orbelin::text::Text_Input in(file);
  std::string line;
  while (orbelin::text::Read_Text_Line(in, line)) {
    if (line.size() > width) line.resize(width);
    lines.push_back(line);
  }
  return lines;
}

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

std::string Padded(std::string s, std::size_t n) {
  s = Cut(std::move(s), n);
  s.resize(n, ' ');
  return s;
}

// Allocates the work arrays once per editor and turns the engine's stop request into a box and
// false. The flag is set only after success, so a later import tries again.
bool Ensure_Arrays(Editor& ed) {
  if (ed.Arrays_Allocated) return true;
  try {
    engine::control::Allocate_Work_Arrays(ed.rc);
  } catch (const Engine_Stop_Request&) {
    orbelin::messages::Error_Message_Box("The work arrays of the editor cannot be allocated: not enough memory");
    return false;
  }
  ed.Arrays_Allocated = true;
  return true;
}

// The model of one pattern and one phase that every import starts from.
void Start_Model(Editor& ed) {
  // Pattern count and form are set before the reset and again after it, so they hold whatever the
  // reset does to them.
  ed.rc.Model.NPATT = 1;
  ed.rc.Model.Single_Pattern_Form = true;
  Reset_Control_Model(ed);
  PCR_Model& m = ed.rc.Model;
  m.Single_Pattern_Form = true;
  m.Aut = true;
  // No file is read: the header names none (the last file's code is gone).
  ed.rc.Code.clear();
  ed.rc.Data_File[0].clear();
  ed.rc.Data_Ext[0].clear();
  m.Nph = 1;
  m.NPATT = 1;
  m.Pcr = 1;
  m.pattern(1).Flag = 1;
  m.pattern(1).W_PAT = 1.0f;
  m.phase_pattern(1, 1).Contribution = 1;
  ed.Post_Read = true;
}

void Set_Cell(PCR_Model& m, const std::array<float, 6>& cell) {
  m.phase_pattern(1, 1).Phase_Cell = cell;
}

// The three lengths come first in the array, then the three angles; the result is what the
// conversion of U values to betas needs.
orbelin::crystal::Cell_Type Cell_Of(const std::array<float, 6>& c) {
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  return cell;
}

// The group of operator texts taken as generators; its Hermann-Mauguin
// symbol ("Unknown" when the settings table does not hold it).
std::string Symbol_From_Operators(const std::vector<std::string>& ops) {
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup("", spg, ops, static_cast<int>(ops.size()), "GEN");
  std::string symbol(Trim(spg.HM_Symbol));
  return symbol.empty() ? "Unknown" : symbol;
}

// Copies the atoms of a reader into the first phase. In P_at, 1 to 3 are the coordinates, 4 the
// isotropic B, 5 the occupancy and 13 to 18 the betas. Atoms beyond NATS are dropped, and Nat is
// set to the number kept so that it agrees with the vector. The cell must be the one the atoms
// were read with; spg is used for a CIF only and may be null.
void Set_Atoms(Editor& ed, const orbelin::crystal::Atom_List& list, const orbelin::crystal::Cell_Type& cell,
               bool from_cif, const orbelin::symmetry::Spg_Record* spg) {
  PCR_Model& m = ed.rc.Model;
  const int n = std::min<int>(static_cast<int>(list.Atoms.size()), engine::model::NATS);
  m.Atoms.assign(static_cast<std::size_t>(n), engine::model::Atom_Record{});
  m.phase(1).Nat = n;
  for (int j = 0; j < n; ++j) {
    const orbelin::crystal::Atom_Record& a = list.Atoms[static_cast<std::size_t>(j)];
    engine::model::Atom_Record& t = m.Atoms[static_cast<std::size_t>(j)];
    t.Label = Cut(std::string(Trim(a.Label)), 6);
    if (from_cif) {
      // The scattering symbol is preferred and the chemical one used when it is empty. Digits and
      // signs become blanks before the trim, so "Ti4+" gives "Ti" and "O2-" gives "O".
      std::string typ = Padded(std::string(Trim(a.Sfac_Symbol.empty() ? a.Chem_Symbol : a.Sfac_Symbol)), 4);
      for (char& ch : typ)
        if (std::string_view("0123456789+-").find(ch) != std::string_view::npos) ch = ' ';
      t.Typ = std::string(Trim(typ));
    } else {
      t.Typ = std::string(Trim(Padded(a.Chem_Symbol, 2)));
    }
    for (int k = 0; k < 3; ++k) t.P_at(k + 1) = a.X[static_cast<std::size_t>(k)];
    // The site found as the engine finds it: a coordinate written with four
    // decimals (0.3333) stands on the special position it names (1/3).
    float occ = a.Occ;
    // A CIF gives the share of the site that is filled, the model wants it weighted by the site:
    // in P m -3 m an atom at 1/2 0 0 has 3 of 48 positions, so 1.0 becomes 3 * 1 / 48 = 0.0625. A
    // group that was not built has no positive multiplicity; the test then keeps the file's value
    // and avoids a division by zero.
    if (from_cif && spg && spg->Multiplicity > 0)
      occ = static_cast<float>(orbelin::symmetry::Written_Site_Multiplicity(a.X, *spg)) * a.Occ /
            static_cast<float>(spg->Multiplicity);
    t.P_at(5) = occ;
    if (a.Thermal_Kind == "aniso") {
      t.N_t = 2;
      // The betas depend on the reciprocal cell: with right angles beta11 is 2 pi^2 U11 / a^2, so
      // U11 = 0.01 and a = 8.48 give about 0.00274.
      const auto b = orbelin::crystal::U_To_Beta(a.Aniso, cell);
      for (int k = 0; k < 6; ++k) t.P_at(13 + k) = b[static_cast<std::size_t>(k)];
    } else {
      t.N_t = 0;
    }
    // An anisotropic atom takes its displacement from its betas alone: the
    // engine applies a Biso given beside them too, on top of them.
    if (a.Thermal_Kind == "aniso") {
      t.P_at(4) = 0.0f;
    } else if (from_cif) {
      t.P_at(4) = a.Biso;
    } else {
      // B is 8 pi^2 U, so U = 0.02 gives about 1.579. A negative U gives no usable B and 1.0 is
      // taken instead.
      const float biso = 78.956825f * a.U_Equiv;
      t.P_at(4) = biso < 0.0f ? 1.0f : biso;
    }
  }
}

void Document_Items_On(Editor& ed) {
  for (int c : {cmd::Close, cmd::Save, cmd::Save_As, cmd::Reload, cmd::Print, cmd::View_Pcr, cmd::View_Out,
                cmd::Run_Engine})
    guikit::Menu_Set_Enabled(c, true);
  Update_Status_Line(ed);
}

// A dot counts only after the last separator of either kind: "/data.v2/run" stays whole, while
// "/data.v2/run.cif" becomes "/data.v2/run". Only the last extension goes, so "a.b.cif" gives
// "a.b".
std::string Without_Extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = path.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
  return path.substr(0, dot);
}

std::string Folder_Of(const std::string& path, char sep) {
  const std::size_t at = path.rfind(sep);
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

// Changes the document's folder, code and file stamp only after a choice; a cancelled dialog
// returns false with all three untouched. The import runs after this, so the new code is already
// in place even when the import then fails.
bool Choose(Editor& ed, const char* filter, std::string initial, std::string& chosen) {
  guikit::File_Request req;
  req.mode = guikit::File_Mode::Open;
  req.filter = filter;
  req.title = "Quorvane Editor Files";
  req.initial = std::move(initial);
  const guikit::File_Choice c = guikit::Select_File(req);
  if (!c.ok || c.path.empty()) return false;
  chosen = c.path;
  ed.Doc.Last_Directory = Folder_Of(c.path, ed.Settings.Separator);
  ed.Doc.Current_Code = Without_Extension(c.path);
  // The control file of the new code was never read or written here: it
  // is not the document's (a save keeps it as .bak, and a change to it is
  // no reason to read it back over the imported model).
  ed.Doc.Known_File_Stamp = File_Stamp{};
  return true;
}

// A CIF whose space group the library cannot name: the phase's symbol is
// "Unknown", and the occupancies are the file's as they stand when the group
// was not built (the control file wants them scaled by the site's share of
// the general position).
void Say_Group_Not_Known(const std::string& file, const std::string& symbol, std::size_t operators,
                         const orbelin::symmetry::Spg_Record& spg) {
  // Names the best clue the file gave: the symbol if there is one, else the number of operators,
  // else that both were absent.
  const std::string what = !Trim(symbol).empty() ? "its space-group symbol '" + std::string(Trim(symbol)) + "'"
                           : operators > 0      ? "its " + std::to_string(operators) + " symmetry operators"
                                                : std::string("no space-group symbol and no symmetry operators");
  std::string text = "The space group of " + file + " was not recognised (" + what + "): the phase's group is " +
                     "written as \"Unknown\"";
  // A positive multiplicity means Set_Atoms did scale the occupancies, so only the symbol is left
  // for the user to give.
  text += spg.Multiplicity > 0 ? ", although its operators were read.\rGive the group's symbol in the phase dialog."
                               : " and the occupancies are the file's, not scaled by the multiplicities of the sites."
                                 "\rGive the group's symbol in the phase dialog and the occupancies the control "
                                 "file expects.";
  orbelin::messages::Warning_Message_Box(text);
}

bool Lines_Or_Box(const std::vector<std::string>& lines) {
  if (!lines.empty()) return true;
  orbelin::messages::Error_Message_Box("No lines could be read");
  return false;
}

}  // namespace

// Takes the group from the symmetry operators and the lattice type, since the file is read for no
// symbol, and the occupancies as the atom reader gives them.
bool Import_Shelx_Structure(Editor& ed, const std::string& file) {
  if (!guikit::File_Exists(file)) {
    orbelin::messages::Error_Message_Box("The required input file wasn't found");
    ed.Doc.Current_Code.clear();
    return false;
  }
  const std::vector<std::string> lines = Read_Lines(file, 80);
  // Both checks stand before Start_Model; with no lines the arrays are not even asked for.
  if (!Lines_Or_Box(lines) || !Ensure_Arrays(ed)) return false;
  Start_Model(ed);
  PCR_Model& m = ed.rc.Model;
  namespace f = orbelin::formats;
  const int end = static_cast<int>(lines.size()) - 1;
  // One position runs through all the readers without going back to 0, so their calls follow the
  // order of the instructions in a SHELX file: TITL, CELL, LATT, SYMM, SFAC, FVAR, then the atoms.
  int at = 0;
  std::string title;
  f::Read_Shx_Title(lines, at, end, title);
  std::array<float, 6> cell{};
  float wavelength = 0.0f;
  f::Read_Shx_Cell(lines, at, end, cell, nullptr, &wavelength);
  int latt = 1;
  f::Read_Shx_Latt(lines, at, end, latt);
  std::vector<std::string> ops;
  f::Read_Shx_Symm(lines, at, end, ops);
  std::vector<std::string> types;
  f::Read_Shx_Content(lines, at, end, types);
  std::vector<float> fvar;
  f::Read_Shx_Fvar(lines, at, end, fvar);
  // Built before the atoms are read, because both the atom reader and Set_Atoms take it.
  const orbelin::crystal::Cell_Type c = Cell_Of(cell);
  orbelin::crystal::Atom_List atoms;
  f::Read_Shx_Atoms(lines, at, end, fvar, types, c, atoms);
  title = Cut(std::string(Trim(title)), 150);
  m.phase(1).Name = title;
  // The prefix counts towards the 150 characters, so a title of full length loses its last five
  // here but not in the phase name.
  m.Title = Cut("COMM " + title, 150);
  Set_Cell(m, cell);
  // The file has a single wavelength, which fills both places of the pattern.
  m.pattern(1).Set_Wavelengths(wavelength, wavelength, 1.0f);
  // The cut comes before the lattice's own operators are added, so those are not among the ones
  // dropped.
  if (ops.size() > 48) ops.resize(48);
  for (const std::string& t : f::Shx_Lattice_Texts(latt)) ops.push_back(t);
  m.phase(1).Symbol = Cut(Symbol_From_Operators(ops), 20);
  Set_Atoms(ed, atoms, c, false, nullptr);
  Document_Items_On(ed);
  return true;
}

// Tries the space group in steps, from the Hermann-Mauguin symbol to the Hall symbol to the
// operators, and finishes the import even when none of them names a group.
bool Import_Cif_Structure(Editor& ed, const std::string& file) {
  if (!guikit::File_Exists(file)) {
    orbelin::messages::Error_Message_Box("The required input file wasn't found");
    ed.Doc.Current_Code.clear();
    return false;
  }
  const std::vector<std::string> lines = Read_Lines(file, 132);
  if (!Lines_Or_Box(lines) || !Ensure_Arrays(ed)) return false;
  Start_Model(ed);
  PCR_Model& m = ed.rc.Model;
  namespace f = orbelin::formats;
  const int end = static_cast<int>(lines.size()) - 1;
  int at = 0;
  std::string title;
  f::Read_Cif_Title(lines, at, end, title);
  title = Cut(std::string(Trim(title)), 150);
  m.phase(1).Name = title;
  m.Title = Cut("COMM " + title, 150);
  std::array<float, 6> cell{};
  // The items of a CIF may stand in any order, so the search goes back to the first line before
  // each reader.
  at = 0;
  f::Read_Cif_Cell(lines, at, end, cell);
  Set_Cell(m, cell);
  const orbelin::crystal::Cell_Type c = Cell_Of(cell);
  std::string symbol;
  at = 0;
  f::Read_Cif_HM(lines, at, end, symbol);
  if (Trim(symbol).empty()) {
    at = 0;
    f::Read_Cif_Hall(lines, at, end, symbol);
  }
  orbelin::symmetry::Spg_Record spg;
  if (!Trim(symbol).empty()) orbelin::symmetry::Set_SpaceGroup(Trim(symbol), spg);
  // The operators when there is no symbol, or when the symbol names no group.
  std::vector<std::string> ops;
  // A multiplicity still at 0 or below means that no symbol built a group. 'P 21/m 21/m 21/m' is
  // refused, for instance, and its eight operators then give P m m m.
  if (spg.Multiplicity <= 0) {
    at = 0;
    f::Read_Cif_SymOps(lines, at, end, ops);
    if (ops.size() > 192) ops.resize(192);
    // A symbol that names no group, in a file without operators, leaves the group unbuilt, so
    // Set_Atoms keeps the occupancies as they are. With neither symbol nor operators the group is
    // still built, from an empty list.
    if (!ops.empty() || Trim(symbol).empty())
      orbelin::symmetry::Set_SpaceGroup("", spg, ops, static_cast<int>(ops.size()), "GEN");
  }
  std::string hm(Trim(spg.HM_Symbol));
  m.phase(1).Symbol = Cut(hm.empty() ? "Unknown" : hm, 20);
  orbelin::crystal::Atom_List atoms;
  int count = 0;
  at = 0;
  f::Read_Cif_Atoms(lines, at, end, count, atoms);
  Set_Atoms(ed, atoms, c, true, &spg);
  Document_Items_On(ed);
  // Comes after the model is filled: the box is a warning, and the import still counts as done.
  if (spg.Multiplicity <= 0 || hm.empty() || hm == "Unknown") Say_Group_Not_Known(file, symbol, ops.size(), spg);
  return true;
}

// Reads lines that begin with a keyword, in any order, and looks each keyword up from the top.
// There is no separate test for a missing file: it yields no lines and is refused there.
bool Import_Keyword_Structure(Editor& ed, const std::string& file) {
  const std::vector<std::string> lines = Read_Lines(file, 80);
  if (!Lines_Or_Box(lines)) return false;
  // Finds the first line at or after "from" that begins with the key and returns the rest trimmed,
  // in its own case: "Title  spinel" gives "spinel". Only the line is lowered, so the key must be
  // passed in lower case. Blank lines and those starting with "!" are passed over, and "found" is
  // set only on a match.
  auto keyword_text = [&lines](std::string_view key, std::size_t from, std::size_t& found) -> std::optional<std::string> {
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::string t(Trim(lines[i]));
      if (t.empty() || t[0] == '!') continue;
      std::string lower = t;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (lower.rfind(std::string(key), 0) != 0) continue;
      found = i;
      return std::string(Trim(t.substr(key.size())));
    }
    return std::nullopt;
  };
  std::size_t line = 0;
  // The cell is checked before the model is replaced.
  std::array<float, 6> cell{};
  {
    const auto text = keyword_text("cell", 0, line);
    float reals[16] = {};
    int ints[16] = {};
    int count = 0;
    if (text) (void)orbelin::text::detail::GETNUM(*text, reals, ints, count);
    // The count decides, and it must be exactly six: "cell 4 4 4 90 90" has five numbers and is
    // refused with the old model still in place.
    if (!text || count != 6) {
      orbelin::messages::Error_Message_Box("Cannot read Cell parameters! (" + file + ")");
      return false;
    }
    for (int k = 0; k < 6; ++k) cell[static_cast<std::size_t>(k)] = reals[k];
  }
  if (!Ensure_Arrays(ed)) return false;
  Start_Model(ed);
  PCR_Model& m = ed.rc.Model;
  const auto title = keyword_text("title", 0, line);
  m.Title = title && !title->empty() ? Cut("COMM " + *title, 150) : "COMM";
  Set_Cell(m, cell);
  if (const auto spgr = keyword_text("spgr", 0, line)) m.phase(1).Symbol = Cut(*spgr, 20);
  std::vector<engine::model::Atom_Record> atoms;
  for (std::size_t from = 0; from < lines.size();) {
    std::size_t found = 0;
    const auto text = keyword_text("atom", from, found);
    if (!text) break;
    // Moved on before the line is parsed, so an atom line that is skipped below is not found
    // again.
    from = found + 1;
    std::istringstream words(*text);
    std::string label, type;
    // Label and type are taken as words before the numbers. Without a type the first coordinate
    // would be taken for it, leaving two numbers, and the line would be skipped.
    words >> label >> type;
    std::string rest;
    std::getline(words, rest);
    float reals[16] = {};
    int ints[16] = {};
    int count = 0;
    if (orbelin::text::detail::GETNUM(rest, reals, ints, count).failed() || count < 3) continue;
    engine::model::Atom_Record a;
    a.Label = Cut(label, 6);
    a.Typ = std::string(Trim(Cut(type, 2)));
    for (int k = 0; k < 3; ++k) a.P_at(k + 1) = reals[k];
    // The fourth and fifth numbers are optional: "0.5 0.5 0.5 0.4" gives a B of 0.4 and an
    // occupancy of 1.0. The occupancy is stored as written, with no scaling by the site.
    a.P_at(4) = count >= 4 ? reals[3] : 1.0f;
    a.P_at(5) = count >= 5 ? reals[4] : 1.0f;
    a.N_t = 0;
    if (static_cast<int>(atoms.size()) < engine::model::NATS) atoms.push_back(a);
  }
  m.Atoms = std::move(atoms);
  // Taken from the vector after the move, so the count covers only the atoms kept, not skipped
  // lines or those beyond NATS.
  m.phase(1).Nat = static_cast<int>(m.Atoms.size());
  Document_Items_On(ed);
  return true;
}

// The import's result is not needed here, since a failure has already shown its box; the status
// line is brought up to date either way.
void Select_Shelx_Structure_File(Editor& ed) {
  std::string chosen;
  if (!Choose(ed, "SHELX Input File|*.ins;*.res|", Dialog_Start(ed), chosen)) return;
  // The file the user chose is the one imported.
  Import_Shelx_Structure(ed, chosen);
  Update_Status_Line(ed);
}

void Select_Cif_Structure_File(Editor& ed) {
  std::string chosen;
  if (!Choose(ed, "Crystallographic Input File|*.cif|", Dialog_Start(ed, "*.cif"), chosen)) return;
  Import_Cif_Structure(ed, ed.Doc.Current_Code + ".cif");
  Update_Status_Line(ed);
}

// Keyword files have no extension of their own, so the dialog offers all files and the chosen path
// is passed on as it is.
void Select_Ascii_Structure_File(Editor& ed) {
  std::string chosen;
  if (!Choose(ed, "Ascii Input File|*.*|", Dialog_Start(ed, "*.*"), chosen)) return;
  Import_Keyword_Structure(ed, chosen);
  Update_Status_Line(ed);
}

}  // namespace editor
