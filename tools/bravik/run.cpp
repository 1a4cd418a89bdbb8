#include "tools/bravik/run.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "orbelin/bondvalence/bv_map.h"
#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/bondvalence/bv_sums.h"
#include "orbelin/bondvalence/bv_table.h"
#include "orbelin/crystal/atom_report.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_writer.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/restraints.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/bravik/distortion.h"
#include "tools/bravik/distribution.h"
#include "tools/bravik/instructions.h"

namespace tools::bravik {

namespace fs = std::filesystem;
namespace bv = orbelin::bondvalence;
using orbelin::text::Trim_Right;

Bravik_Files Files_Of(const std::string& input_code, const std::string& output_code) {
  return {input_code + ".qrl", input_code + ".cif",         output_code,
          output_code + ".bvs", output_code + "_sum.bvs", output_code + "_restraints.tpcr"};
}

namespace {

constexpr std::array<std::string_view, 8> Banner_Head = {
    "",
    "",
    "                      ==============================",
    "                      ====== PROGRAM BRAVIK ======",
    "                      ==============================",
    "    ***********************************************************************",
    "    * Distances, angles and Bond-Valence Sums from  *.qrl or *.cif files  *",
    "    ***********************************************************************"};
constexpr std::string_view Error_End = " => PROGRAM BRAVIK finished in error!";

void Write_Banner(std::ostream& s, bool file) {
  for (std::string_view line : Banner_Head) s << line << '\n';
  // The suite's release, centred under the banner.
  const std::string credit = std::string(14, ' ') + "(" + orbelin::text::Release_Credit() + ")";
  s << '\n' << (file ? credit.substr(1) : credit) << "\n\n";
}

bool Read_Line(std::istream& in, std::string& line) {
  line.clear();
  return orbelin::text::Read_Text_Line(in, line);
}

bool Is_File(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The atoms of the structure in a bond-valence list with their species.
bool Species_List(const orbelin::crystal::Atom_List& atoms, int mulg, float tolerance,
                  bv::BV_Atoms_List& list) {
  bv::Allocate_BV_Atoms_List(atoms.Count, list);
  for (int k = 0; k < atoms.Count; ++k)
    list.atom[static_cast<std::size_t>(k)] = atoms.Atoms[static_cast<std::size_t>(k)];
  bv::Species_on_List(list, mulg, tolerance);
  return !bv::BVS_Error.flag;
}

// The 1-based line of the file that names the atom's label as a word, or 0.
int Line_Of_Label(const orbelin::text::File_Lines& lines, std::string_view label) {
  const std::string key = orbelin::text::Upper_Case(std::string(Trim_Right(label)));
  for (std::size_t n = 0; n < lines.lines.size(); ++n) {
    std::istringstream words(orbelin::text::Upper_Case(lines.lines[n]));
    for (std::string w; words >> w;)
      if (w == key) return static_cast<int>(n) + 1;
  }
  return 0;
}

// The first value of the input that is no finite number, named with its
// file, line and field; an empty text when there is none.  The readers take
// such a value for a missing one and would go on with a start value, or
// carry it into every sum.
std::string Input_Fault(const orbelin::text::File_Lines& lines,
                        const orbelin::crystal::Atom_List& atoms, bool cif,
                        const std::string& file) {
  if (!cif)
    for (std::size_t n = 0; n < lines.lines.size(); ++n) {
      const std::string value = Non_Finite_Value(lines.lines[n]);
      if (value.empty()) continue;
      std::istringstream words(orbelin::text::Upper_Case(lines.lines[n]));
      std::string keyword;
      words >> keyword;
      return " => " + file + ", line " + std::to_string(n + 1) + ", " + keyword + ": the value " +
             value + " is not a finite number";
    }
  for (const auto& a : atoms.Atoms) {
    const std::pair<const char*, float> fields[] = {{"x", a.X[0]},    {"y", a.X[1]},
                                                    {"z", a.X[2]},    {"Biso", a.Biso},
                                                    {"occupancy", a.Occ}, {"charge", a.Charge}};
    for (const auto& [field, v] : fields)
      if (!std::isfinite(v))
        return " => " + file + ", line " + std::to_string(Line_Of_Label(lines, a.Label)) +
               ", atom " + std::string(Trim_Right(a.Label)) + ": the " + field +
               " is not a finite number";
  }
  return {};
}

// The most neighbours around one atom that a run lists distances to, and
// that it lists the angles of: the limits of the DMAX line must stay within
// the distances where each atom of the cell has about that many.
constexpr int Max_Distance_Neighbours = 1000;
constexpr int Max_Angle_Neighbours = 100;
// The most atom images the search of neighbours may visit around one atom:
// a cell at the limits above visits some thousands.
constexpr double Max_Visited_Images = 50000.0;

// The DMAX limits that would make a run without end (the work grows as the
// sixth power of the distance), and the distance limit of a map (its work
// grows as the cube): each is refused beyond the distance within which an
// atom of this cell, with its atoms spread evenly (every site counted with
// its multiplicity), has the neighbours above.  The start value 3.2 is
// refused too in a cell too dense for it.
std::string Distance_Limit_Fault(const Bravik_Settings& s, const orbelin::crystal::Cell_Type& cell,
                                 const orbelin::crystal::Atom_List& atoms,
                                 const std::string& file) {
  double in_cell = 0.0;
  for (const auto& a : atoms.Atoms) in_cell += std::max(a.Mult, 1);
  const double volume = cell.Volume;
  if (!(volume > 0.0) || in_cell <= 0.0) return {};
  auto limit = [&](int neighbours) {
    return std::cbrt(3.0 * neighbours * volume / (4.0 * 3.14159265358979 * in_cell));
  };
  using orbelin::text::Write_F;
  const std::string dmax_where = s.dmax_line > 0
                                     ? ", line " + std::to_string(s.dmax_line) + ", DMAX: the "
                                     : ", no DMAX line: the default ";
  const struct {
    const char* what;
    float value;
    int neighbours;
    std::string where;
  } limits[] = {{"distance", s.distance_limit, Max_Distance_Neighbours, dmax_where},
                {"angle", s.angle_limit, Max_Angle_Neighbours, dmax_where},
                {"map distance", s.map ? s.map_distance : 0.0f, Max_Distance_Neighbours,
                 ", line " + std::to_string(s.map_line) + ", MAP: the "}};
  for (const auto& l : limits) {
    const double bound = limit(l.neighbours);
    if (!(l.value > static_cast<float>(bound))) continue;
    return " => " + file + l.where + l.what +
           " limit " + std::string(orbelin::text::Trim(Write_F(l.value, 14, 3))) + " is above " +
           std::string(orbelin::text::Trim(Write_F(bound, 10, 3))) +
           " angstrom, within which each atom of this cell (" +
           std::to_string(static_cast<long long>(in_cell)) + " atoms in " +
           std::string(orbelin::text::Trim(Write_F(volume, 14, 3))) + " A^3) has about " +
           std::to_string(l.neighbours) + " neighbours";
  }
  // The search of neighbours visits every cell within the limit along each
  // axis (2 d / spacing of its lattice planes, plus one): in a cell with an
  // edge much shorter than the others its atoms are sparse, so the bound
  // above allows a limit that reaches thousands of cells along the short
  // edge.  The atom images visited around one atom are bounded too.
  for (const auto& l : limits) {
    if (!(l.value > 0.0f)) continue;
    double cells = 1.0;
    for (int a = 0; a < 3; ++a) cells *= 2.0 * l.value * cell.Rec_Lengths[a] + 1.0;
    if (!(cells * in_cell > Max_Visited_Images)) continue;
    int thin = 0;
    for (int a = 1; a < 3; ++a)
      if (cell.Rec_Lengths[a] > cell.Rec_Lengths[thin]) thin = a;
    return " => " + file + l.where + l.what + " limit " +
           std::string(orbelin::text::Trim(Write_F(l.value, 14, 3))) + " reaches " +
           std::to_string(static_cast<long long>(cells)) + " cells of this cell (its lattice planes along " +
           std::string(1, "abc"[thin]) + " lie " +
           std::string(orbelin::text::Trim(Write_F(1.0 / cell.Rec_Lengths[thin], 14, 4))) +
           " angstrom apart): " + std::to_string(static_cast<long long>(cells * in_cell)) +
           " atom images around each atom, above the " +
           std::to_string(static_cast<long long>(Max_Visited_Images)) + " a search may visit";
  }
  return {};
}

// The finest step (angstrom) of a map along a cell edge: the sums vary over
// tenths of an angstrom, and a finer grid only adds work and file.
constexpr double Finest_Map_Step = 0.01;
// The most points of a map: each is held in memory (4 bytes) and written as
// 12 characters into the map file (about 200 MB at this size).
constexpr double Max_Map_Points = 16777216.0;

// A MAP grid beyond those bounds, named with its file and line; an empty
// text when the grid fits (or has a division below 1, which makes no map).
std::string Map_Grid_Fault(const Bravik_Settings& s, const orbelin::crystal::Cell_Type& cell,
                           const std::string& file) {
  const int* n = s.map_divisions;
  if (!s.map || n[0] < 1 || n[1] < 1 || n[2] < 1) return {};
  const std::string where = " => " + file + ", line " + std::to_string(s.map_line) + ", MAP: ";
  using orbelin::text::Trim;
  using orbelin::text::Write_F;
  for (int a = 0; a < 3; ++a) {
    const double length = cell.Lengths[a];
    if (static_cast<double>(n[a]) * Finest_Map_Step <= length) continue;
    const std::string axis(1, "abc"[a]);
    return where + std::to_string(n[a]) + " divisions along " + axis + " make steps of " +
           std::string(Trim(Write_F(length / n[a], 14, 4))) + " angstrom, finer than " +
           std::string(Trim(Write_F(Finest_Map_Step, 6, 2))) + ": at most " +
           std::to_string(static_cast<long long>(std::floor(length / Finest_Map_Step))) +
           " along " + axis + " in this cell";
  }
  const double points = static_cast<double>(n[0]) * n[1] * n[2];
  if (points <= Max_Map_Points) return {};
  char count[64];
  std::snprintf(count, sizeof count, "%.0f", points);
  return where + "the grid of " + std::to_string(n[0]) + " x " + std::to_string(n[1]) + " x " +
         std::to_string(n[2]) + " has " + count + " points, above the " +
         std::to_string(static_cast<long long>(Max_Map_Points)) +
         " a map may hold (4 bytes each in memory and 12 characters in the map file)";
}

}  // namespace

int Bravik_Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  std::string code;
  if (!args.empty()) code = args.front();
  Write_Banner(out, false);
  out << " \n";
  if (args.empty()) {
    out << " => Code of the file xx.qrl(cif) (give xx): ";
    out.flush();
    Read_Line(in, code);
    code = code.substr(0, 256);
  }
  code = std::string(Trim_Right(code));
  if (orbelin::text::Trim(code).empty()) return 1;
  return Run_Bravik(code, code, out);
}

namespace {

// Whether file a was written after file b (false when either time cannot
// be read).
bool Newer(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const auto ta = fs::last_write_time(a, ea), tb = fs::last_write_time(b, eb);
  return !ea && !eb && ta > tb;
}

// With both code.qrl and code.cif there, the one a run reads: code.qrl,
// unless code.cif is newer, as the CIF of a later refinement is beside the
// QRL file an earlier run of Bravik made from the CIF before it.  The line
// that says which is read (empty with one file).
std::string Input_Choice(const Bravik_Files& files, bool& cif) {
  cif = false;
  if (!Is_File(files.qrl) || !Is_File(files.cif)) return {};
  cif = Newer(files.cif, files.qrl);
  if (cif)
    return " => " + files.cif + " is newer than " + files.qrl + ": the structure is read from " + files.cif +
           " (the instructions of " + files.qrl + " are not used)";
  return " => " + files.qrl + " is read: " + files.cif + " is not newer";
}

// Reads the structure of a run (code.qrl, or else code.cif, or the newer of
// the two) and its instructions, and refuses the values that would stop the
// run later (or never let it end) before anything is written; false after
// the message on the screen.
bool Read_Input(const Bravik_Files& files, const std::string& input_code,
                orbelin::text::File_Lines& lines, Bravik_State& st, std::ostream& out) {
  bool newer_cif = false;
  st.input_choice = Input_Choice(files, newer_cif);
  if (!st.input_choice.empty()) out << st.input_choice << '\n';
  if (Is_File(files.qrl) && !newer_cif) {
    orbelin::formats::Read_Structure_File(files.qrl, st.cell, st.spg, st.atoms, "QRL",
                                          std::nullopt, nullptr, &lines);
  } else if (Is_File(files.cif)) {
    st.cif = true;
    orbelin::formats::Read_Structure_File(files.cif, st.cell, st.spg, st.atoms, "CIF",
                                          std::nullopt, nullptr, &lines);
  } else {
    out << " File: " << input_code << ".qrl (or .cif) does'nt exist!\n";
    return false;
  }
  if (orbelin::formats::Format_Error.flag) {
    out << Trim_Right(orbelin::formats::Format_Error.message) << "\n\n" << Error_End << '\n';
    return false;
  }
  if (st.cif) {
    st.settings.list_distances = true;
  } else {
    for (std::size_t n = 0; n < lines.lines.size(); ++n)
      Apply_Instruction_Line(lines.lines[n], st.settings, static_cast<int>(n) + 1);
  }
  const std::string& input_file = st.cif ? files.cif : files.qrl;
  std::string fault = Input_Fault(lines, st.atoms, st.cif, input_file);
  if (fault.empty()) fault = Distance_Limit_Fault(st.settings, st.cell, st.atoms, input_file);
  if (fault.empty()) fault = Map_Grid_Fault(st.settings, st.cell, input_file);
  if (!fault.empty()) {
    out << fault << "\n\n" << Error_End << '\n';
    return false;
  }
  return true;
}

// The listing of a run, held until the run ends and then put in place of
// the earlier one as a whole.
struct Listing {
  const Bravik_Files& files;
  std::ostream& out;
  std::ostringstream bvs;

  // The listing written; the status, or 1 when it cannot be written.
  int finish(int status) {
    std::string reason;
    if (orbelin::text::Replace_File(files.listing, bvs.str(), reason) !=
        orbelin::text::Replace_Outcome::Done) {
      out << " => Error writing the listing file: " << files.listing << ": " << reason << '\n';
      return 1;
    }
    return status;
  }
  // A failure of the bond-valence species or table, on the screen and in
  // the listing, before the end of the run.
  void bond_valence_failure(std::string_view what) {
    const std::string m = std::string(what) + std::string(Trim_Right(bv::BVS_Error.message));
    out << '\n' << m << '\n' << Error_End << "\n\n";
    bvs << '\n' << m << '\n' << Error_End << '\n';
  }
  // An error message (trailing blanks cut), in the listing and on the screen.
  void error(std::string_view message) {
    const std::string m(Trim_Right(message));
    bvs << '\n' << m << '\n';
    out << '\n' << m << '\n';
  }
};

// The structure of a CIF input as a QRL file of the output code, which the
// next run reads (with any instructions added to it) in place of the CIF
// while the CIF is not newer.  An existing file of that name is never
// replaced.  False when it could not be written.
bool Write_Qrl_From_Cif(const Bravik_Files& files, const Bravik_State& st, std::ostream& out) {
  const std::string qrl_name = files.output + ".qrl";
  if (Is_File(qrl_name)) {
    out << " => The QRL-file " << qrl_name << " exists already: it has not been replaced\n";
    return true;
  }
  std::ostringstream qrl;
  qrl << "Title  QRL-file generated from CIF file: " << files.cif << '\n';
  orbelin::formats::Write_QRL(&qrl, st.cell, st.spg, st.atoms);
  std::string reason;
  if (orbelin::text::Replace_File(qrl_name, qrl.str(), reason) !=
      orbelin::text::Replace_Outcome::Done) {
    out << " => The QRL-file " << qrl_name << " could not be written: " << reason << '\n';
    return false;
  }
  out << " => A QRL-file has been generated from CIF -> " << qrl_name << '\n'
      << "    This file may be used to add instructions for BRAVIK\n";
  return true;
}

// The head of the listing: the banner and the input (the CIF's name, or
// every line of the QRL file).  False when the QRL file of a CIF input
// could not be written.
bool Write_Listing_Head(const orbelin::text::File_Lines& lines, const Bravik_State& st,
                        Listing& listing) {
  std::ostringstream& bvs = listing.bvs;
  Write_Banner(bvs, true);
  bvs << " \n\n";
  bool written = true;
  if (!st.input_choice.empty()) bvs << st.input_choice << "\n\n";
  if (st.cif) {
    bvs << " => Data obtained from CIF file: " << listing.files.cif << "\n\n";
    written = Write_Qrl_From_Cif(listing.files, st, listing.out);
  } else {
    bvs << " => Content of the input file: \n\n";
    for (const std::string& line : lines.lines) {
      std::string l = line.substr(0, 256);
      l.resize(256, ' ');
      bvs << "          " << l << '\n';
    }
  }
  bvs << " \n\n";
  return written;
}

// Whether every atom carries an ionic charge.
bool All_Charged(const orbelin::crystal::Atom_List& atoms) {
  for (const auto& a : atoms.Atoms)
    if (std::fabs(a.Charge) <= 0.001f) return false;
  return true;
}

// The distances (listed, with the restraints file, or only the neighbour
// table); false after a geometry error, reported.
bool Distances(Bravik_State& st, Listing& listing) {
  orbelin::geometry::Restraint_Outputs outputs;
  if (st.settings.restraints) {
    outputs.listing = &listing.bvs;
    outputs.restraints_file = listing.files.restraints;
  } else if (st.settings.list_distances) {
    outputs.listing = &listing.bvs;
  }
  orbelin::geometry::Write_Restraints(st.settings.distance_limit, st.settings.angle_limit,
                                      st.cell, st.spg, st.atoms, st.table, outputs);
  if (orbelin::geometry::Geometry_Error.flag) {
    listing.error(orbelin::geometry::Geometry_Error.message);
    return false;
  }
  return true;
}

// The bond-valence sums (and the map) of a structure whose atoms all carry
// charges, on the species list (made here unless the distortions made it);
// false after a failure of the species or the table, reported.
bool Bond_Valence_Sums(const Bravik_State& st, bool listed, bv::BV_Atoms_List& list,
                       Listing& listing) {
  const Bravik_Settings& settings = st.settings;
  if (!listed && !Species_List(st.atoms, st.spg.Multiplicity, settings.tolerance, list)) {
    listing.bond_valence_failure("    Species on list: ");
    return false;
  }
  if (settings.bvpar.empty())
    bv::Set_Table_d0(list);
  else
    bv::Set_Table_d0(list, std::span<const std::string>(settings.bvpar));
  if (bv::BVS_Error.flag) {
    listing.bond_valence_failure("    Setting Table: ");
    return false;
  }
  bv::Calc_BVS(list, st.table, listing.bvs, std::nullopt, std::nullopt, listing.files.output);
  if (settings.map && !bv::BVS_Error.flag)
    bv::Calc_BVS_Map(list, st.spg, st.cell, listing.files.output, settings.map_divisions[0],
                     settings.map_divisions[1], settings.map_divisions[2], settings.map_species,
                     settings.map_distance);
  return true;
}

// The summary file, copied to the console.
void Show_Summary(const Bravik_Files& files, std::ostream& out) {
  std::ifstream sum(files.summary, std::ios::binary);
  if (sum)
    out << sum.rdbuf();
  else
    out << " => The summary file " << files.summary << " cannot be read\n";
  out.flush();
}

}  // namespace

int Run_Bravik(const std::string& input_code, const std::string& output_code, std::ostream& out,
               Bravik_State* state) {
  orbelin::math::Set_Tolerance(0.001f);
  bv::Init_Err_BVS();
  Bravik_State local;
  Bravik_State& st = state ? *state : local;
  st = Bravik_State{};
  const Bravik_Files files = Files_Of(input_code, output_code);
  orbelin::text::File_Lines lines;
  if (!Read_Input(files, input_code, lines, st, out)) return 1;

  Listing listing{files, out, {}};
  const bool qrl_written = Write_Listing_Head(lines, st, listing);
  orbelin::crystal::Report_Cell_Metric(st.cell, listing.bvs);
  orbelin::symmetry::Report_SpaceGroup(st.spg, out);
  orbelin::crystal::Report_Atom_List(st.atoms, 1, listing.bvs, &st.cell);
  st.charges = All_Charged(st.atoms);
  if (!Distances(st, listing)) return listing.finish(1);
  Bond_Distributions(st.atoms, st.settings.distance_limit, st.table, listing.bvs);

  bv::BV_Atoms_List list;
  bool listed = false;
  if (st.settings.distortion) {
    if (!Species_List(st.atoms, st.spg.Multiplicity, st.settings.tolerance, list)) {
      listing.bond_valence_failure("    Species on list: ");
      return listing.finish(1);
    }
    listed = true;
    Polyhedra_Distortion(list, st.spg, st.cell, st.table, listing.bvs, &out);
  }
  int status = qrl_written ? 0 : 1;
  if (st.charges) {
    if (!Bond_Valence_Sums(st, listed, list, listing)) return listing.finish(1);
  } else {
    listing.bvs << "\n => Bond-Valence calculations imposible: ionic charges must be provided!\n";
  }
  if (bv::BVS_Error.flag) {
    listing.error(bv::BVS_Error.message);
    status = 1;
  }
  if (!st.cif && st.charges) Show_Summary(files, out);

  for (std::ostream* s : {&out, static_cast<std::ostream*>(&listing.bvs)})
    *s << "\n => Normal End of: PROGRAM BRAVIK \n";
  out << " => Results in File: " << files.listing << '\n';
  return listing.finish(status);
}

}  // namespace tools::bravik
