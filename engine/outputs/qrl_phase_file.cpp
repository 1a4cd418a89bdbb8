// The QRL file of a phase and its distance and bond-valence report: the
// refined phase written as a keyword structure file, read back through the
// library's structure reader, and handed to the library's distance,
// restraint and bond-valence routines in this process; their report goes to
// the .dis file behind the QRL file's own lines.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/flag_codes.h"
#include "engine/outputs/outputs.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/bondvalence/bv_sums.h"
#include "orbelin/bondvalence/bv_table.h"
#include "orbelin/crystal/atom_report.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/restraints.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Value_Sigma_Text;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// Sets the library's tolerance for the call and puts the default back on
// every way out.
struct Tolerance_Scope {
  // The tolerance found on entry is not saved. The destructor writes the fixed 1.0e-5, so a caller
  // that had set another value does not get it back, and an inner scope would end an outer one's
  // 0.001 early.
  Tolerance_Scope() { orbelin::math::Set_Tolerance(0.001f); }
  ~Tolerance_Scope() { orbelin::math::Set_Tolerance(1.0e-5f); }
};

// Without a stream on the listing channel the line is dropped and the caller is not told.
void listing(Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
}

// text placed from column `col` (1-based) of line, padding with blanks.
void place(std::string& line, std::size_t col, const std::string& text) {
  // Column 19 means 18 characters stand before the text. A line already longer is not cut: the
  // text then follows directly and moves right, parted from its neighbour by the blank added after
  // each value.
  if (line.size() < col - 1) line.resize(col - 1, ' ');
  line += text;
  line += ' ';
}

// The cast to unsigned char is needed because std::toupper is undefined for negative char values.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Code "pbso4" and phase 1 give "pbso4_1". The .qrl, .dis, _dis.cif and _sum.bvs names are all
// built on this stem, so a change here renames them together.
std::string QRL_Phase_Stem(const Run_Context& rc, int p) {
  return std::string(Trim_Right(rc.Code)) + "_" + std::to_string(p);
}

// The name depends on the phase number alone, not on the run's code, so runs with different codes
// share it for the same phase.
std::string Restraints_File_Name(const Run_Context&, int p) {
  return "ORBL_Restraints_" + std::to_string(p) + ".tpcr";
}

// Both lines must stay equal to the first two that Write_QRL_Phase_Text writes, including the
// right trim that its line helper applies; a new wording of the title has to be made in both
// places.
orbelin::text::Own_Output_Test QRL_Phase_File_Test(const Run_Context& rc, int p) {
  return orbelin::text::Whole_Lines_Test(
      {"!", orbelin::text::Trim_Right_String("Title  QRL-file generated from Quorvane for phase: " + rc.Model.phase(p).Name)},
      2);
}

// Returns false only for an unknown space group. The text then ends after the cell and the two
// message lines, with no atoms or instructions, and the caller must not go on to read it back.
bool Write_QRL_Phase_Text(Run_Context& rc, std::ostream& out, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  auto line = [&](std::string_view s) { out << Trim_Right(s) << '\n'; };
  line("!");
  line("Title  QRL-file generated from Quorvane for phase: " + std::string(Trim_Right(ph.Name)));
  line("!");
  std::array<float, 6> cell{}, sigma{};
  Phase_Cell_With_Sigma(rc, p, 1, cell, sigma);
  std::string T = " ";
  // T is trimmed before each value is added, so one blank is put in whatever trailing blanks the
  // previous text had. On the first turn the starting blank is trimmed away too.
  for (std::size_t i = 0; i < 6; ++i) T = std::string(Trim_Right(T)) + " " + Value_Sigma_Text(cell[i], sigma[i]);
  line("Cell  " + std::string(Trim_Right(T)));
  line("!");
  // The phase's own Symbol is the fallback for an empty HM_Symbol. The test below is
  // case-sensitive and finds "unknown" anywhere in the symbol.
  const std::string symbol(Trim_Right(ph.Spg.HM_Symbol.empty() ? ph.Symbol : ph.Spg.HM_Symbol));
  if (symbol.find("unknown") != std::string::npos) {
    line(" Space group unknown! Calculation impossible!");
    line(" In a future release the user-given symmetry operators will be used");
    return false;
  }
  line("SpGR  " + symbol);
  line("!");
  // Case does not matter but the whole keyword must match: "bvs" counts, a blank one does not.
  // With it the atom lines name ions from the phase's lists instead of the atom's Typ.
  const bool bvs = upper(ph.BV_Keyword) == "BVS";
  if (ph.Nat >= 1) {
    line("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    // Atoms are numbered from 1 through all phases: with 5 atoms in the phases before, this phase
    // starts at atom 6.
    const int first = m.atoms_before(p) + 1;
    for (int i = first; i < first + ph.Nat; ++i) {
      const model::Atom_Record& a = m.atom(i);
      // Labels are cut or padded to six characters so that the species starts in column 13 on each
      // atom line.
      std::string label = a.Label.substr(0, std::min<std::size_t>(a.Label.size(), 6));
      label.resize(6, ' ');
      std::string species = a.Typ;
      if (bvs) {
        // Spc counts the cations first and the anions after them. With two cations, 1 and 2 pick
        // Cations[0] and Cations[1], and 3 picks Anions[0]. Zero or a number beyond the lists
        // leaves Typ in place.
        const int n = a.Spc;
        if (n >= 1 && n <= ph.N_cations && n <= static_cast<int>(ph.Cations.size()))
          species = ph.Cations[static_cast<std::size_t>(n - 1)];
        else if (n > ph.N_cations && n - ph.N_cations <= static_cast<int>(ph.Anions.size()))
          species = ph.Anions[static_cast<std::size_t>(n - ph.N_cations - 1)];
      }
      species.resize(4, ' ');
      std::string l = "Atom " + label + " " + species;
      const std::size_t cols[] = {19, 33, 47, 61, 75};
      for (int c = 0; c < 5; ++c) {
        // Column c + 1 makes the loop run through x, y, z, Biso and Occ, in the order that the
        // heading line above the atoms states.
        const model::Param_Slot& s = a.slot(static_cast<model::Atom_Column>(c + 1));
        // Slot number 0 has no entry to look up in SVALX, so its uncertainty is passed as zero.
        const float su = s.number != 0 ? rc.Arrays.SVALX(s.number) : 0.0f;
        place(l, cols[c], Value_Sigma_Text(s.value, su));
      }
      line(l);
    }
    line("!");
  }
  line("!   Bravik instructions ");
  // Only Jdi 3 asks for these two instructions, and the same value makes Write_QRL_Phase_File open
  // the restraints file. DMAX and TOL follow for any Jdi.
  if (ph.Jdi == 3) {
    line("DISTANCE ");
    line("RESTRAINTS ");
  }
  line("DMAX " + Write_F(ph.BV_Max_Dist, 8, 4) + Write_F(ph.BV_Max_Angle, 8, 4));
  line("TOL  " + Write_F(ph.BV_Tolerance, 8, 4));
  return true;
}

namespace {

// The banner lines of the .dis report: the rule of "=", the program's name,
// the rule of "*" and the report's subject.
const std::string Distance_Banner[] = {
    "                      ==============================", "                      ====== PROGRAM BRAVIK ======",
    "    ***********************************************************************",
    "    * Distances, angles and Bond-Valence Sums from  *.qrl or *.cif files  *"};

}  // namespace

// In the report these three lines stand third, fourth and seventh, after two blank lines. A change
// to the order or wording of the banner changes what this test has to match.
orbelin::text::Own_Output_Test Distance_File_Test() {
  return orbelin::text::Whole_Lines_Test({Distance_Banner[0], Distance_Banner[1], Distance_Banner[3]}, 8);
}

// Control runs from the QRL text through the read-back to the report, so the report describes the
// values as rounded in the file, not the model's own. An unknown group, a failed close or a read
// error ends the call before the .dis file is opened.
void Write_QRL_Phase_File(Run_Context& rc, int p) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  const Tolerance_Scope tolerance;
  const std::string S = QRL_Phase_Stem(rc, p);
  const std::string qrl = S + ".qrl";
  // A symmetry-mode phase's QRL file, with the final positions, is written
  // by the mode writer; it is only read here.
  if (std::abs(ph.Jbt) != model::jbt::Symmetry_Modes) {
    run::Output_File out(rc, qrl, run::Output_Form{}.told_by(QRL_Phase_File_Test(rc, p)));
    if (!out.is_open()) return;
    // The result is kept rather than acted on at once, so that the file is closed, with its
    // message lines in it, before an unknown group ends the call.
    const bool known = Write_QRL_Phase_Text(rc, *out, p);
    if (!out.close() || !known) return;
  }
  // The file read back as the library reads any QRL file.
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  orbelin::text::File_Lines lines;
  // The lines read are also collected, to be echoed into the report further down.
  orbelin::formats::Read_Structure_File(run::Run_Path(rc, qrl), cell, spg, atoms, "QRL", std::nullopt, nullptr,
                                        &lines);
  if (orbelin::formats::Format_Error.flag) {
    run::Write_Msg(rc, orbelin::formats::Format_Error.message);
    listing(rc, "");
    listing(rc, " => " + orbelin::formats::Format_Error.message);
    listing(rc, " => PROGRAM BRAVIK finished in error!");
    listing(rc, "");
    return;
  }
  const std::string dis = S + ".dis";
  run::Output_File rep_file(rc, dis, run::Output_Form{}.told_by(Distance_File_Test()));
  if (!rep_file.is_open()) {
    listing(rc, " => Error opening the file: " + dis + ", probably there are two instances of the program running simultaneuously");
    listing(rc, " => No calculation of distances/angles/BVS have been performed ");
    return;
  }
  std::ostream& rep = *rep_file;
  // Stays unopened unless Rpa is -1. Its stream is handed to the geometry routine only if it is
  // open and Jdi is 3.
  run::Output_File cif;
  const std::string cif_name = S + "_dis.cif";
  if (m.Rpa == -1)
    cif = run::Output_File(rc, cif_name, run::Output_Form{}.told_by(orbelin::geometry::Geometry_CIF_Test()));
  const std::string eq = Distance_Banner[0], stars = Distance_Banner[2];
  rep << "\n\n" << eq << '\n' << Distance_Banner[1] << '\n' << eq << '\n' << stars << '\n' << Distance_Banner[3] << '\n'
      << stars << "\n\n"
      << "            (Quorvane project, version: " << orbelin::text::Release_Date_Long() << ", bound to Quorvane )\n\n";
  rep << "\n => Content of the Quorvane generated QRL file: \n\n";
  for (const std::string& l : lines.lines) rep << "         " << Trim_Right(l) << '\n';
  // A run without patterns has no sample temperature, so 0 is reported.
  const float temperature = m.NPATT >= 1 ? m.pattern(1).Tsamp : 0.0f;
  rep << "\n => PARVAL (Numfile/Temperature): " << Write_I(1, 9) << Write_F(temperature, 10, 3) << "\n\n";
  orbelin::crystal::Report_Cell_Metric(cell, rep);
  orbelin::symmetry::Report_SpaceGroup(spg, rep, true);
  orbelin::crystal::Report_Atom_List(atoms, 0, rep, &cell);
  run::Output_File restraints_file, summary_file;
  // Works by reference, so it closes whatever the four files hold when it is called, including
  // those assigned later. Both ways out after this point go through it.
  auto finish = [&] {
    rep_file.close();
    cif.close();
    restraints_file.close();
    summary_file.close();
  };
  const bool bvs = upper(ph.BV_Keyword) == "BVS";
  namespace bv = orbelin::bondvalence;
  bv::BV_Atoms_List list;
  if (bvs) {
    bv::Init_Err_BVS();
    // The list is sized before the copy, which writes by index. An error in the species or in the
    // d0 table ends the report here, before any distances are calculated.
    bv::Allocate_BV_Atoms_List(atoms.Count, list);
    for (int k = 0; k < atoms.Count; ++k) list.atom[static_cast<std::size_t>(k)] = atoms.Atoms[static_cast<std::size_t>(k)];
    bv::Species_on_List(list, spg.Multiplicity, ph.BV_Tolerance);
    if (!bv::BVS_Error.flag) bv::Set_Table_d0(list);
    if (bv::BVS_Error.flag) {
      rep << bv::BVS_Error.message << "\n\n => PROGRAM BRAVIK finished in error!\n";
      bv::Deallocate_BV_Atoms_List(list);
      finish();
      return;
    }
  }
  orbelin::geometry::Neighbour_Table table;
  orbelin::geometry::Restraint_Outputs outputs;
  // The restraints file and the bond-valence summary are outputs of the run
  // (a file of the user's under their names kept first); a failure to open
  // one is said in the report and on the screen as the library says it.
  auto open_output = [&](const std::string& name, const orbelin::text::Own_Output_Test& own, const std::string& said,
                         const std::string& after) {
    // Opening with flagged() may set the run's error state. It is saved here and restored below,
    // so that a failure on one of these files is reported without staying behind as an error of
    // the run.
    const run::Engine_Error_State before = rc.Engine_Error;
    run::Output_File file(
        rc, name, run::Output_Form{}.told_by(own).said(said + run::Run_Path(rc, name) + after).with_reason().flagged());
    if (!file.is_open() && !file.not_kept()) {
      const std::string text = rc.Engine_Error.message.substr(0, 150);
      rep << text << '\n';
      run::Write_Msg(rc, text);
    }
    rc.Engine_Error = before;
    return file;
  };
  if (ph.Jdi == 3) {
    // These are pointers to streams owned by this function, which must stay open until
    // Write_Restraints returns. For other values of Jdi none of them is set.
    outputs.listing = &rep;
    restraints_file = open_output(Restraints_File_Name(rc, p), orbelin::geometry::Restraints_File_Test(),
                                  "Error opening the restraints file: ", "");
    if (restraints_file.is_open()) outputs.restraints_stream = &*restraints_file;
    if (cif.is_open()) outputs.cif = &*cif;
  }
  // Called for every Jdi, and before the sums, because Calc_BVS takes the neighbour table passed
  // here. A geometry error is reported but does not end the call.
  orbelin::geometry::Write_Restraints(ph.BV_Max_Dist, ph.BV_Max_Angle, cell, spg, atoms, table, outputs);
  if (orbelin::geometry::Geometry_Error.flag) {
    const std::string text = orbelin::geometry::Geometry_Error.message.substr(0, 150);
    rep << text << '\n';
    run::Write_Msg(rc, text);
  }
  if (bvs) {
    const std::string code = run::Run_Path(rc, S);
    // The summary is written once the sums are done (none when they fail).
    std::ostringstream summary;
    bv::Calc_BVS(list, table, rep, std::nullopt, std::nullopt, code, &summary);
    if (bv::BVS_Error.flag) rep << bv::BVS_Error.message.substr(0, 150) << '\n';
    // An empty summary creates no file, so a phase whose sums gave nothing leaves no new _sum.bvs.
    if (!summary.str().empty()) {
      summary_file = open_output(S + "_sum.bvs", bv::BVS_Summary_Test(), " The summary file ", " cannot be created");
      summary_file.stream() << summary.str();
    }
    bv::Deallocate_BV_Atoms_List(list);
  }
  finish();
}

}  // namespace engine::outputs
