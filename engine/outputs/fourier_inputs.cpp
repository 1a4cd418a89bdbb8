// The inputs of the structure-solution and map programs for phase 1 beside a
// pattern's Fourier reflection file: the charge-flipping input (.spf) and
// the density-analysis input that reads its map (Fou 7), and the template of
// the suite's console Fourier program (|Fou| 3 or more, not 7).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// Trailing blanks go, so that an extension joined to the name follows it directly, as in
// pbso4.spf.
std::string code(const Run_Context& rc) { return std::string(Trim_Right(rc.Code)); }

// A title that begins with COMM loses those four letters. Only trailing blanks are trimmed, so a
// blank that followed COMM stays at the front of the result.
std::string title(const Run_Context& rc) {
  std::string t(Trim_Right(rc.Model.Title));
  if (t.rfind("COMM", 0) == 0) t = std::string(Trim_Right(t.substr(4)));
  return t;
}

// The six numbers are joined without a separator: the blanks between them come from the field
// width of 10, as in "    8.4868    5.4013".
std::string cell_text(const Run_Context& rc) {
  const auto& cell = rc.Model.phase(1).Cell;
  std::string s;
  for (float v : cell.Lengths) s += Write_F(v, 10, 4);
  for (float v : cell.Angles) s += Write_F(v, 10, 4);
  return s;
}

// One line for each operator of phase 1, each exactly 48 characters long. The loop stops at the
// smaller of the multiplicity and the number of stored texts, so a short list is not read past its
// end.
std::vector<std::string> operator_lines(const Run_Context& rc) {
  const auto& spg = rc.Model.phase(1).Spg;
  std::vector<std::string> v;
  for (int j = 1; j <= spg.Multiplicity && j <= static_cast<int>(spg.Sym_Op_Text.size()); ++j) {
    std::string t(Trim_Right(spg.Sym_Op_Text[static_cast<std::size_t>(j - 1)]));
    // The padding has to come before the replacement, which keeps the length of the text it is
    // given. Each comma grows by one character and pushes one trailing blank out:
    // x+1/2,-y+1/2,-z+1/2 has 19 characters, becomes 21 and keeps 27 blanks.
    t.resize(48, ' ');
    v.push_back(Replace_Substring(t, ",", "  "));
  }
  return v;
}

// The file `name` of the lines; a file of the user's under the name (one
// that the test of the channel kind `kind`, n, does not take for an earlier
// run's) is kept first.
bool write_file(Run_Context& rc, const std::string& name, const std::vector<std::string>& lines, int kind, int n = 1) {
  // False means that the file did not open or that its closing reported a failure. The lines are
  // not checked one by one.
  run::Output_File output(rc, name, run::Output_Form{}.told_by(run::Written_File_Test(kind, n)));
  if (!output.is_open()) return false;
  std::ostream& out = *output;
  for (const std::string& l : lines) out << l << '\n';
  return output.close();
}

}  // namespace

// The result has the length of the text: a longer outcome is cut at the end, a shorter one is
// filled with blanks. So "x,y,z   " with each comma made two blanks gives "x  y  z ", the two
// added characters taking the place of two trailing blanks.
std::string Replace_Substring(const std::string& text, std::string_view old_text, std::string_view new_text) {
  const std::size_t length = text.size();
  const std::size_t end = Trim_Right(text).size();
  const std::string_view removed = Trim_Right(old_text);
  // Nothing but blanks to look for leaves the text as it is. Without this return a match would
  // advance i by zero and the loop would not end.
  if (removed.empty()) return text;
  std::string out;
  std::size_t i = 0;
  for (; i < text.size();) {
    // A match needs the whole old_text with its trailing blanks, but only the trimmed length is
    // skipped, so those blanks are copied afterwards. In "a, b" with ", " made ";", the comma
    // alone is replaced and "a; b" results.
    if (i < end && text.compare(i, old_text.size(), old_text) == 0) {
      out += new_text;
      i += removed.size();
    } else {
      out += text[i++];
    }
  }
  out.resize(length, ' ');
  return out;
}

// Sums the cell content of phase 1 by species, with order and count as parallel lists in the order
// in which the species first appear. Pattern p matters because the species numbers and their names
// belong to the pattern.
std::string Composition_Line(const Run_Context& rc, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(1);
  const model::Pattern_Record& pat = m.pattern(p);
  const int first = m.atoms_before(1) + 1;
  const int nc = std::max(ph.Spg.Num_Lattice, 1);
  std::vector<int> order;
  std::vector<double> count;
  for (int i = 0; i < ph.Nat; ++i) {
    const auto I = static_cast<std::size_t>(first - 1 + i);
    const int h = I < pat.Atom_Species.size() ? std::abs(pat.Atom_Species[I][0]) : 0;
    auto at = std::find(order.begin(), order.end(), h);
    if (at == order.end()) {
      order.push_back(h);
      count.push_back(0.0);
      // The iterator is taken again because push_back may have moved the storage.
      at = order.end() - 1;
    }
    // The factor is that of the general position, because Occ already holds the share of a special
    // site. With eight operators an atom on a mirror plane has Occ 0.5 and adds 8 x 0.5 = 4; two
    // such oxygens and one in a general position add 4 + 4 + 8 = 16.
    count[static_cast<std::size_t>(at - order.begin())] +=
        static_cast<double>(std::max(ph.Cen, 1)) * nc * ph.Nsym * m.atom(first + i).P(model::Atom_Column::Occ);
  }
  std::string composition;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int h = order[k];
    // Species are numbered from one, and a number outside the table gives an empty symbol instead
    // of a read out of bounds.
    std::string symbol = h >= 1 && h <= model::N_SPE ? pat.Species[static_cast<std::size_t>(h - 1)].Name : "";
    symbol = std::string(Trim_Right(symbol.substr(0, std::min<std::size_t>(symbol.size(), 4))));
    std::string name;
    if (symbol.size() >= 2) {
      name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0]))));
      for (std::size_t c = 1; c < symbol.size(); ++c)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[c])));
    } else {
      for (char c : symbol) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The content of the cell to the nearest integer (3.9 is 4).
    std::string n = std::string(orbelin::text::Trim(Write_I(std::llround(count[k]), 4)));
    composition += "  " + name + n;
  }
  // Reached only when the phase has no atoms, since each species adds at least its two blanks. The
  // # makes it a comment line like the others of these inputs.
  if (composition.empty()) return "#composition C62 H46 N14 (cell content !)";
  return "composition " + composition;
}

std::string Superflip_File_Name(const Run_Context& rc) { return code(rc) + ".spf"; }
std::string EDMA_File_Name(const Run_Context&) { return "edma.input"; }
// Both inputs take the name from here: Superflip writes the map under it and EDMA reads it, so the
// two must stay equal.
std::string Charge_Flipping_Map_Name(const Run_Context&) { return "superflip.xplor"; }

// The pattern number enters the name only when there are several patterns: pbso4.fou for one,
// pbso4_2.fou for the second of two.
std::string Fourier_Reflection_File_Name(const Run_Context& rc, int p) {
  return rc.Model.NPATT <= 1 ? code(rc) + ".fou" : code(rc) + "_" + std::to_string(p) + ".fou";
}

std::vector<std::string> Superflip_Input_Lines(const Run_Context& rc, int p) {
  std::vector<std::string> l = {"# Superflip input file from Quorvane",
                                "",
                                "title " + title(rc),
                                "perform CF",
                                "terminal yes",
                                "# keywords describing the file output",
                                "",
                                "outputfile " + Charge_Flipping_Map_Name(rc),
                                "outputformat xplor",
                                "",
                                "# keywords describing crystallographic data",
                                "",
                                "dimension 3",
                                "realdimension 3",
                                "voxel  AUTO",
                                "cell " + cell_text(rc),
                                "",
                                "# Space group  " + std::string(Trim_Right(rc.Model.phase(1).Spg.HM_Symbol)),
                                "",
                                "symmetry"};
  // The operators must stand between the symmetry line that ends the list above and the
  // endsymmetry line below.
  for (const std::string& s : operator_lines(rc)) l.push_back(s);
  for (const char* s : {"endsymmetry", "", "# keywords influencing the algorithm", "", "derivesymmetry yes",
                        "searchsymmetry average", "delta AUTO", "weakratio   0.00", "biso        2.500",
                        "randomseed  AUTO", "maxcycles 10000", "normalize no"})
    l.emplace_back(s);
  l.push_back(Composition_Line(rc, p));
  for (const char* s : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                        "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                        "dataformat shelx"})
    l.emplace_back(s);
  // The reflections are not copied into the input; this line names the file that holds them.
  l.push_back("fbegin  " + Fourier_Reflection_File_Name(rc, p));
  l.emplace_back("endf");
  return l;
}

std::vector<std::string> EDMA_Input_Lines(const Run_Context& rc, int p) {
  std::vector<std::string> l = {"# EDMA input file from Quorvane",
                                "",
                                "title " + title(rc),
                                "# keywords describing the file output",
                                "",
                                "inputfile " + Charge_Flipping_Map_Name(rc),
                                "outputbase superflip",
                                "export edma.ins",
                                "centerofcharge yes",
                                Composition_Line(rc, p),
                                "numberofatoms composition",
                                "plimit 1.5 sigma",
                                "",
                                "# keywords describing crystallographic data",
                                "cell " + cell_text(rc),
                                "",
                                "# Space group  " + std::string(Trim_Right(rc.Model.phase(1).Spg.HM_Symbol)),
                                "",
                                "symmetry"};
  for (const std::string& s : operator_lines(rc)) l.push_back(s);
  l.emplace_back("endsymmetry");
  return l;
}

bool Write_Superflip_Input(Run_Context& rc, int p) {
  return write_file(rc, Superflip_File_Name(rc), Superflip_Input_Lines(rc, p), 25);
}
bool Write_EDMA_Input(Run_Context& rc, int p) { return write_file(rc, EDMA_File_Name(rc), EDMA_Input_Lines(rc, p), 26); }

std::vector<std::string> Fourier_Template_Lines(const Run_Context& rc, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(1);
  const int first = m.atoms_before(1) + 1;
  const int fou = m.pattern(p).Fou;
  std::vector<std::string> l = {"  ! Template file to be used with the program Ombrix", "  ! Title of the job",
                                "Titl  " + title(rc), "", "  ! Cell parameters", "Cell  " + cell_text(rc), ""};
  // The scale below reads v[0], so a phase without atoms must skip the whole block.
  if (ph.Nat > 0) {
    // Occupancies on the scale of the first site (atoms 1 and 2 sharing it
    // count together).
    std::vector<double> v(static_cast<std::size_t>(ph.Nat));
    const int G = std::max(ph.Spg.Multiplicity, 1);
    auto pos = [&](int i) {
      const model::Atom_Record& a = m.atom(first + i);
      return orbelin::Vec3F{a.P(model::Atom_Column::X), a.P(model::Atom_Column::Y), a.P(model::Atom_Column::Z)};
    };
    for (int i = 0; i < ph.Nat; ++i) {
      const int mi = std::max(orbelin::symmetry::Site_Multiplicity(pos(i), ph.Spg), 1);
      // Occ is divided by the site's share of the general position, so a full site gives 1
      // wherever it lies: 0.5 / (4 / 8) = 1 on a mirror plane. The cast keeps 4 / 8 from being an
      // integer division that yields 0.
      v[static_cast<std::size_t>(i)] = m.atom(first + i).P(model::Atom_Column::Occ) / (static_cast<double>(mi) / G);
    }
    double s = v[0];
    // Two atoms that share the first site at 0.7 and 0.3 give a scale of 1 and keep their values;
    // with v[0] alone they would be written as 1 and 0.43.
    if (ph.Nat >= 2) {
      const auto a = pos(0), b = pos(1);
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 0.001f) s = v[0] + v[1];
    }
    // An empty first site would make the division below fail, so the occupancies are then written
    // unscaled.
    if (s == 0.0 || !std::isfinite(s)) s = 1.0;
    l.emplace_back("  ! Atoms in the asymmetric unit ");
    for (int i = 0; i < ph.Nat; ++i) {
      const model::Atom_Record& a = m.atom(first + i);
      std::string label = a.Label;
      label.resize(6, ' ');
      const auto x = pos(i);
      l.push_back("Atom  " + label + Write_F(x[0], 10, 5) + Write_F(x[1], 10, 5) + Write_F(x[2], 10, 5) +
                  Write_F(v[static_cast<std::size_t>(i)] / s, 10, 5));
    }
  }
  std::string symbol = ph.Symbol;
  symbol.resize(20, ' ');
  l.insert(l.end(), {"", "  ! Space group symbol", "Spgr " + symbol, "", "  ! Type of Fourier synthesis "});
  const int jbt = std::abs(ph.Jbt);
  const bool profile_matching = jbt == model::jbt::Profile_Matching || jbt == model::jbt::Profile_Matching_Scaled;
  // A file of |Fou| 6 holds the coefficients A and B themselves (observed
  // moduli with their phases for 6, the calculated ones for -6) and a
  // deviation: the synthesis sums them as they are (a Patterson of their
  // squared moduli for profile matching), and the format names the columns;
  // read in the default columns (fo, fc, phase) they would give another map.
  const bool coefficients = std::abs(fou) == 6;
  // Profile matching is tested first, so the sign of Fou has no effect there.
  if (profile_matching) {
    l.emplace_back(coefficients ? "Fourier Patt FCSQ" : "Fourier Patt FOSQ");
  } else {
    // The test for 6 precedes the one for the sign: -6 gives AABB, -3 gives Diff and 5 gives Fobs.
    l.emplace_back(coefficients ? "Fourier AABB " : fou < 0 ? "Fourier Diff " : "Fourier Fobs ");
  }
  l.insert(l.end(), {"", "  ! Name of the Fourier-reflection file", "File  fou " + Fourier_Reflection_File_Name(rc, p),
                     "", "  ! Format of the Fourier-reflection file"});
  // Other values of Fou, such as 5, get no Form line, and the heading is followed directly by that
  // of the distances.
  if (std::abs(fou) == 3) l.insert(l.end(), {"Form    h k l   A  B  fo ", ""});
  if (std::abs(fou) == 4) l.insert(l.end(), {"Form    h k l fo fc phase", ""});
  if (coefficients) l.insert(l.end(), {"Form    h k l   A  B  sigma", ""});
  // At least five peaks are asked for, even without atoms; twelve atoms give "Scan  12".
  l.insert(l.end(), {"  ! List distances", "List   dist  0.6  2.6", "", "  ! Standard output binary file",
                     "File   bin", "", "  ! Peak search ", "Scan " + Write_I(std::max(ph.Nat, 5), 3), "",
                     "  ! End of file", "End "});
  return l;
}

bool Write_Fourier_Template(Run_Context& rc, int p) {
  return write_file(rc, code(rc) + ".inp", Fourier_Template_Lines(rc, p), 17);
}

}  // namespace engine::outputs
