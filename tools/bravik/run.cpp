#include "tools/bravik/run.h"

#include <array>
#include <cmath>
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
#include "orbelin/text/string_utilities.h"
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
constexpr std::string_view Credit = "                    (Quorvane console tools, version 2024)";
constexpr std::string_view Error_End = " => PROGRAM BRAVIK finished in error!";

void Write_Banner(std::ostream& s, bool file) {
  for (std::string_view line : Banner_Head) s << line << '\n';
  s << '\n' << (file ? Credit.substr(1) : Credit) << "\n\n";
}

bool Read_Line(std::istream& in, std::string& line) {
  line.clear();
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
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

// The DMAX limits that would make a run without end (the work grows as the
// sixth power of the distance): each is refused beyond the distance within
// which an atom of this cell, with its atoms spread evenly (every site
// counted with its multiplicity), has the neighbours above.  The start value
// 3.2 is refused too in a cell too dense for it.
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
  const struct {
    const char* what;
    float value;
    int neighbours;
  } limits[] = {{"distance", s.distance_limit, Max_Distance_Neighbours},
                {"angle", s.angle_limit, Max_Angle_Neighbours}};
  for (const auto& l : limits) {
    const double bound = limit(l.neighbours);
    if (!(l.value > static_cast<float>(bound))) continue;
    const std::string where =
        s.dmax_line > 0 ? ", line " + std::to_string(s.dmax_line) + ", DMAX: the "
                        : ", no DMAX line: the default ";
    return " => " + file + where + l.what +
           " limit " + std::string(orbelin::text::Trim(Write_F(l.value, 14, 3))) + " is above " +
           std::string(orbelin::text::Trim(Write_F(bound, 10, 3))) +
           " angstrom, within which each atom of this cell (" +
           std::to_string(static_cast<long long>(in_cell)) + " atoms in " +
           std::string(orbelin::text::Trim(Write_F(volume, 14, 3))) + " A^3) has about " +
           std::to_string(l.neighbours) + " neighbours";
  }
  return {};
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

int Run_Bravik(const std::string& input_code, const std::string& output_code, std::ostream& out,
               Bravik_State* state) {
  orbelin::math::Set_Tolerance(0.001f);
  bv::Init_Err_BVS();
  Bravik_State local;
  Bravik_State& st = state ? *state : local;
  st = Bravik_State{};
  const Bravik_Files files = Files_Of(input_code, output_code);
  auto& cell = st.cell;
  auto& spg = st.spg;
  auto& atoms = st.atoms;
  auto& settings = st.settings;
  auto& table = st.table;

  // The structure.
  orbelin::text::File_Lines lines;
  bool& cif = st.cif;
  if (Is_File(files.qrl)) {
    orbelin::formats::Read_Structure_File(files.qrl, cell, spg, atoms, "QRL", std::nullopt,
                                          nullptr, &lines);
  } else if (Is_File(files.cif)) {
    cif = true;
    orbelin::formats::Read_Structure_File(files.cif, cell, spg, atoms, "CIF", std::nullopt,
                                          nullptr, &lines);
  } else {
    out << " File: " << input_code << ".qrl (or .cif) does'nt exist!\n";
    return 1;
  }
  if (orbelin::formats::Format_Error.flag) {
    out << Trim_Right(orbelin::formats::Format_Error.message) << "\n\n" << Error_End << '\n';
    return 1;
  }

  // The instructions, and the values that would stop the run later (or
  // never let it end) refused before anything is written.
  if (cif) {
    settings.list_distances = true;
  } else {
    for (std::size_t n = 0; n < lines.lines.size(); ++n)
      Apply_Instruction_Line(lines.lines[n], settings, static_cast<int>(n) + 1);
  }
  const std::string& input_file = cif ? files.cif : files.qrl;
  std::string fault = Input_Fault(lines, atoms, cif, input_file);
  if (fault.empty()) fault = Distance_Limit_Fault(settings, cell, atoms, input_file);
  if (!fault.empty()) {
    out << fault << "\n\n" << Error_End << '\n';
    return 1;
  }

  // The listing is held until the run ends and then replaces the earlier
  // one as a whole.
  std::ostringstream bvs;
  auto finish = [&](int status) {
    std::string reason;
    if (orbelin::text::Replace_File(files.listing, bvs.str(), reason) !=
        orbelin::text::Replace_Outcome::Done) {
      out << " => Error writing the listing file: " << files.listing << ": " << reason << '\n';
      return 1;
    }
    return status;
  };
  Write_Banner(bvs, true);
  bvs << " \n\n";
  bool qrl_failed = false;
  if (cif) {
    bvs << " => Data obtained from CIF file: " << files.cif << "\n\n";
    // The structure as a QRL file of the same code, which the next run
    // reads (with any instructions added to it) in place of the CIF.  An
    // existing file of that name is never replaced.
    const std::string qrl_name = files.output + ".qrl";
    if (Is_File(qrl_name)) {
      out << " => The QRL-file " << qrl_name << " exists already: it has not been replaced\n";
    } else {
      std::ostringstream qrl;
      qrl << "Title  QRL-file generated from CIF file: " << files.cif << '\n';
      orbelin::formats::Write_QRL(&qrl, cell, spg, atoms);
      std::string reason;
      if (orbelin::text::Replace_File(qrl_name, qrl.str(), reason) ==
          orbelin::text::Replace_Outcome::Done) {
        out << " => A QRL-file has been generated from CIF -> " << qrl_name << '\n'
            << "    This file may be used to add instructions for BRAVIK\n";
      } else {
        out << " => The QRL-file " << qrl_name << " could not be written: " << reason << '\n';
        qrl_failed = true;
      }
    }
  } else {
    bvs << " => Content of the input file: \n\n";
    for (const std::string& line : lines.lines) {
      std::string l = line.substr(0, 256);
      l.resize(256, ' ');
      bvs << "          " << l << '\n';
    }
  }
  bvs << " \n\n";

  orbelin::crystal::Report_Cell_Metric(cell, bvs);
  orbelin::symmetry::Report_SpaceGroup(spg, out);
  orbelin::crystal::Report_Atom_List(atoms, 1, bvs, &cell);

  bool& charges = st.charges;
  charges = true;
  for (const auto& a : atoms.Atoms)
    if (std::fabs(a.Charge) <= 0.001f) {
      charges = false;
      break;
    }

  orbelin::geometry::Restraint_Outputs outputs;
  if (settings.restraints) {
    outputs.listing = &bvs;
    outputs.restraints_file = files.restraints;
  } else if (settings.list_distances) {
    outputs.listing = &bvs;
  }
  orbelin::geometry::Write_Restraints(settings.distance_limit, settings.angle_limit, cell, spg,
                                      atoms, table, outputs);
  const auto& geometry_error = orbelin::geometry::Geometry_Error;
  if (geometry_error.flag) {
    const std::string m(Trim_Right(geometry_error.message));
    bvs << '\n' << m << '\n';
    out << '\n' << m << '\n';
    return finish(1);
  }

  Bond_Distributions(atoms, settings.distance_limit, table, bvs);

  auto failure = [&](std::string_view what) {
    const std::string m = std::string(what) + std::string(Trim_Right(bv::BVS_Error.message));
    out << '\n' << m << '\n' << Error_End << "\n\n";
    bvs << '\n' << m << '\n' << Error_End << '\n';
    return finish(1);
  };
  bv::BV_Atoms_List list;
  bool listed = false;
  if (settings.distortion) {
    if (!Species_List(atoms, spg.Multiplicity, settings.tolerance, list))
      return failure("    Species on list: ");
    listed = true;
    Polyhedra_Distortion(list, spg, cell, table, bvs, &out);
  }

  int status = qrl_failed ? 1 : 0;
  if (charges) {
    if (!listed && !Species_List(atoms, spg.Multiplicity, settings.tolerance, list))
      return failure("    Species on list: ");
    if (settings.bvpar.empty())
      bv::Set_Table_d0(list);
    else
      bv::Set_Table_d0(list, std::span<const std::string>(settings.bvpar));
    if (bv::BVS_Error.flag) return failure("    Setting Table: ");
    bv::Calc_BVS(list, table, bvs, std::nullopt, std::nullopt, files.output);
    if (settings.map && !bv::BVS_Error.flag)
      bv::Calc_BVS_Map(list, spg, cell, files.output, settings.map_divisions[0], settings.map_divisions[1],
                       settings.map_divisions[2], settings.map_species, settings.map_distance);
  } else {
    bvs << "\n => Bond-Valence calculations imposible: ionic charges must be provided!\n";
  }
  if (bv::BVS_Error.flag) {
    const std::string m(Trim_Right(bv::BVS_Error.message));
    bvs << '\n' << m << '\n';
    out << '\n' << m << '\n';
    status = 1;
  }

  if (!cif && charges) {
    // The summary, copied to the console.
    std::ifstream sum(files.summary, std::ios::binary);
    if (sum)
      out << sum.rdbuf();
    else
      out << " => The summary file " << files.summary << " cannot be read\n";
    out.flush();
  }

  for (std::ostream* s : {&out, static_cast<std::ostream*>(&bvs)})
    *s << "\n => Normal End of: PROGRAM BRAVIK \n";
  out << " => Results in File: " << files.listing << '\n';
  return finish(status);
}

}  // namespace tools::bravik
