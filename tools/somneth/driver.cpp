/*
 * Acts on the input lines from first to last, so a keyword sees just what the lines above it have
 * set in the run. Analysis_Driver picks the handler by the first word. The space group has to be
 * known before KVEC, which settles G_k and its irreps; a block of irreps must therefore stand
 * before KVEC, and ATOM and SUBL lines after it, since their sites are built on that G_k. The
 * summary of the atoms waits until the last line has been read.
 */
#include "tools/somneth/driver.h"

#include <array>
#include <cmath>
#include <ostream>

#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/irreps_listing.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/little_group.h"
#include "tools/somneth/read_irreps.h"
#include "tools/somneth/sites.h"

namespace tools::somneth {

namespace {

// Columns count from 1, so column 6 of "SPGR P -1" starts at "P". A line that is too short gives
// an empty string, where substr could throw. Column 0 is not allowed, as column - 1 would wrap
// round.
std::string From_Column(const std::string& line, std::size_t column) {
  return column <= line.size() ? line.substr(column - 1) : std::string();
}

std::string Box_Line(const std::string& text) {
  const std::size_t width = 51;
  // The comparison keeps the unsigned difference from wrapping for a long text. An odd blank goes
  // to the right: 10 characters get 20 blanks before and 21 after. With the two plus signs the
  // line is 53 wide, like the frame.
  const std::size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
  return "   +" + Pad(std::string(left, ' ') + text, width) + "+";
}

void Kvec_Line(Somneth_Run& run, std::size_t index) {
  Input_Model& model = run.Model;
  std::ostream& out = run.report();
  const std::string& line = run.Input_Lines[index];
  if (!run.Sites.Sites.empty() || model.Too_Many_Sites)
    Input_Line_Error(run, index, "KVEC line after ATOM or SUBL lines (their sites use the earlier G_k)");
  std::array<float, 3> k{};
  int got = 0;
  if (!orbelin::text::Read_List(From_Column(line, 6), k, got))
    Input_Line_Error(run, index, "Unreadable propagation vector");
  // Snapping comes before any use of k, so the irreps and the group of k work with the same
  // values.
  for (int i = 0; i < 3; ++i) model.Kvec[i] = Snap_K_Component(k[static_cast<std::size_t>(i)]);
  const std::string trimmed = Trim_Right_String(line);
  // The label is the last two characters of the line, whatever they are, so a label of one letter
  // keeps the blank before it: " X".
  model.BZ_Label = trimmed.size() >= 2 ? trimmed.substr(trimmed.size() - 2) : Pad(trimmed, 2);
  out << " => Propagation vector: " << F(model.Kvec[0], 8, 4) << F(model.Kvec[1], 8, 4) << F(model.Kvec[2], 8, 4)
      << "\n => BZ-point labelled as " << Pad(model.BZ_Label, 2) << "\n";
  if (!model.Generators_Given && !model.Symbol_Given)
    Fatal(run, {" => No information on space group is given, please provide SPGR/GEN before KVEC !"});
  if (model.Irreps_Read) {
    if (model.Full_Group_Irreps) {
      out << " => The full representations of the space group are read from the input file \n";
      out << "    Normally they have been read from the Physically Irreducible Representations database: "
             "PIR_data.txt\n";
      out << "    Database of H.T. Stokes, B.J. Campbell and R. Cordes (ISO-IR, 2011 version)\n";
    } else {
      out << " => The representations of Gk are read from the input file \n";
    }
    List_Read_Irreps(run);
  } else {
    out << " => The representations of Gk will be calculated \n";
    // The flag before the last argument is true just when the text passed holds generators instead
    // of a symbol. A symbol that also has generators is passed a second time, trimmed; a symbol
    // without them, such as a Hall symbol, lands in the last branch.
    if (model.Generators_Given && model.Symbol_Given)
      Little_Group_Irreps(run, model.Kvec, model.BZ_Label, Pad(model.Spg_Symbol, 20), false, Trim_Right_String(model.Spg_Symbol));
    else if (model.Generators_Given)
      Little_Group_Irreps(run, model.Kvec, model.BZ_Label, Pad(model.Generators_Text, 120), true, std::nullopt);
    else
      Little_Group_Irreps(run, model.Kvec, model.BZ_Label, Pad(model.Spg_Symbol, 20), false, std::nullopt);
  }
  const std::string& letter = run.Spg().Lattice_Letter;
  model.Lattice_Char = letter.empty() ? 'P' : letter[0];
  List_Irreps(run);
  out << "\n\n";
  out << " => Alternative evaluation of the propagation vector group. \n";
  out << "    The ordering of the symmetry operators may be different \n";
  out << "    than the sequence numbering given above                 \n";
  out << "    --------------------------------------------------------\n";
  // This second evaluation fills run.K_Group, from which the equivalence of k and -k is copied
  // into the model two lines below.
  orbelin::reflections::Build_K_Group(model.Kvec, run.Spg(), run.K_Group);
  orbelin::reflections::Report_K_Group(run.K_Group, out);
  model.K_Equiv_Minus_K = run.K_Group.Minus_K_Equivalent;
  // From here on Analysis_Driver refuses a block of irreps.
  model.Kvec_Given = true;
}

void Spgr_Line(Somneth_Run& run, const std::string& line) {
  Input_Model& model = run.Model;
  std::ostream& out = run.report();
  model.Spg_Symbol = Adjust_Left(Pad(From_Column(line, 6), 20));
  model.Symbol_Given = true;
  // Generators from an earlier GEN line no longer count once a symbol is given; the flag returns
  // only if the table knows the symbol.
  model.Generators_Given = false;
  out << " => Symbol of the space group: " << Trim_Right_String(model.Spg_Symbol) << "\n";
  std::string gens;
  orbelin::tables::Standard_Group_Generators(Pad(model.Spg_Symbol, 20), gens, 120);
  // An unknown symbol is no error here. Symbol_Given stays true, so the KVEC line can still work
  // from the symbol itself.
  if (orbelin::tables::Spg_Tables_Error.flag) return;
  model.Generators_Text = Adjust_Left(gens);
  out << " => The given space group " << Trim_Right_String(model.Spg_Symbol) << " is standard, IT generators will be used \n";
  out << " => List of space group generators: " << Trim_Right_String(model.Generators_Text) << "\n";
  model.Generators_Given = true;
}

void Atom_Summary(Somneth_Run& run) {
  Input_Model& model = run.Model;
  std::ostream& out = run.report();
  out << "\n\n      DATA ABOUT ATOMS \n      ================ \n\n";
  if (!run.Split_Messages.empty()) {
    for (const std::string& m : run.Split_Messages) out << Pad(m, 80) << "\n";
    out << "   -> The total number of sites has been increased consequently\n";
  }
  out << "\n => No. of sites:" << I(run.Sites.N_Sites, 5) << "\n";
  if (model.Too_Many_Sites) {
    out << " \n => Too many sites! Diminish the input number of atoms!\n";
    out << " => The number of sites is limited to: " << I(Max_Sites, 3) << "\n";
    // Atoms_Given is withdrawn and the summary ends before the list of atoms.
    model.Atoms_Given = false;
    return;
  }
  if (!model.Basir_Given) out << "\n => Warning no BASIR keyword given ... default calculation for polar vectors\n";
  out << (model.Polar_Vectors == 1 ? "\n => Calculation for polar vectors\n" : "\n => Calculation for axial vectors\n");
  out << "\n => List of atoms within a primitive unit cell: \n";
  for (std::size_t s = 0; s < run.Sites.Sites.size(); ++s) {
    out << "                 X       Y       Z           for site: " << I(static_cast<long long>(s + 1), 2) << "\n";
    for (const Site_Atom& a : run.Sites.Sites[s].Atoms)
      out << " -> " << Pad(a.Label, 8) << ": " << F(a.Pos[0], 8, 4) << F(a.Pos[1], 8, 4) << F(a.Pos[2], 8, 4)
          << "  : " << Pad(a.Op_Label, 60) << "\n";
  }
}

}  // namespace

std::vector<std::string> Banner_Box() {
  const std::string frame = "   " + Rule('+', 53);
  // The suite's release text.
  return {frame, Box_Line("Program SOMNETH  (" + orbelin::text::Release_Text() + ")"),
          Box_Line(std::string(orbelin::text::Release_Makers)), frame};
}

void Write_Report_Banner(std::ostream& out) {
  out << "\n";
  for (const std::string& l : Banner_Box()) out << l << "\n";
  out << "\n";
  out << "  The calculation of the IRREPS of the little group is based in \n";
  out << "  Zak's procedure: the irreps are built along a chain of invariant subgroups\n";
  out << "  J. Zak, J. Math. Phys. 1, 165 (1960)\n";
  out << "  The program is based on the Orbelin library\n";
  out << "  " << orbelin::text::Release_Text() << "\n";
  out << "\n";
}

// Compares the magnitude and puts the sign back. The fractions lie at least 1/24 apart, so no more
// than one can be within 0.001 and their order does not matter. 0.3333 becomes 1/3, while 0.332 is
// 0.0013 away and stays. 0 and 1 are not in the list, so values near them pass unchanged.
float Snap_K_Component(float k) {
  static constexpr std::array<float, 11> values = {1.0f / 2, 1.0f / 3, 2.0f / 3, 1.0f / 4, 3.0f / 4, 1.0f / 6,
                                                   5.0f / 6, 1.0f / 8, 3.0f / 8, 5.0f / 8, 7.0f / 8};
  for (float v : values)
    if (std::fabs(std::fabs(k) - v) <= 0.001f) return k < 0.0f ? -v : v;
  return k;
}

void Analysis_Driver(Somneth_Run& run, const std::vector<std::string>& lines) {
  Write_Report_Banner(run.report());
  run.Input_Lines.clear();
  for (const std::string& l : lines) run.Input_Lines.push_back(std::string(Trim_Left(l)));
  Input_Model& model = run.Model;
  // The sites and the two BASIR options start afresh. Other flags of the model, such as
  // Kvec_Given, keep the value they had on entry, so a second call on the same run would still see
  // them.
  run.Sites = {};
  model.Polar_Vectors = 1;
  model.Reduce_To_Cell = false;
  Tolerance_Scope tolerance(0.001f);
  std::ostream& out = run.report();
  for (std::size_t i = 0; i < run.Input_Lines.size(); ++i) {
    // A reference into run.Input_Lines, whose index the handlers also receive; the list must not
    // be resized inside the loop.
    const std::string& line = run.Input_Lines[i];
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    run.Current_Line = i;
    // Without a blank, find gives the largest size and min cuts it to 13, the length of
    // FULL_GROUP_IR. Longer words are cut as well, so FULL_GROUP_IRREPS matches too.
    const std::string word = orbelin::text::Upper_Case(line.substr(0, std::min<std::size_t>(line.find(' '), 13)));
    if (word == "TITLE") {
      model.Title = Adjust_Left(From_Column(line, 6)).substr(0, 132);
      out << " => Title:" << Trim_Right_String(model.Title) << "\n";
    } else if (word == "SPGR") {
      Spgr_Line(run, line);
    } else if (word == "GEN") {
      // The text starts in column 6, as for SPGR, though GEN is one letter shorter: the generators
      // need two blanks before them.
      model.Generators_Text = Trim_Right_String(Trim_Left(From_Column(line, 6)).substr(0, 120));
      out << " => List of space group generators: " << Trim_Right_String(model.Generators_Text) << "\n";
      model.Generators_Given = true;
    } else if (word == "LITTLE_GROUP" || word == "FULL_GROUP_IR") {
      if (model.Kvec_Given)
        Input_Line_Error(run, i, "Block of irreps after the KVEC line (G_k has been computed there)");
      Read_Irreps_Block(run, i);
    } else if (word == "KVEC") {
      Kvec_Line(run, i);
    } else if (word == "BASIR") {
      model.Basir_Given = true;
      // Both options are searched for in the whole line, in capitals, so AXIAL and CELL match too.
      // An option once set stays set: a later BASIR line can add the other but not take one back.
      if (line.find("AXI") != std::string::npos) model.Polar_Vectors = 0;
      if (line.find("CEL") != std::string::npos) model.Reduce_To_Cell = true;
    } else if (word == "ATOM") {
      Atom_Line(run, i);
    } else if (word == "SUBL") {
      Sublattice_Line(run, i);
    }
  }
  // The largest index stands for no line, as the loop is over.
  run.Current_Line = static_cast<std::size_t>(-1);
  // Written last because a BASIR line may follow the atoms and still change the kind of vectors
  // that the summary names.
  if (model.Atoms_Given) Atom_Summary(run);
}

}  // namespace tools::somneth
