/*
 * Writes the run's results as fixed-column text. Write_Listing prints the body, a sequence of
 * sections that each start with Heading, and leaves out those that were not asked for or have no
 * data. Write_Banner and Write_End_Of_Run print the framed blocks around it. Everything comes from
 * the Ombrix_Run; the one thing changed there is display_title, which Write_Listing must set
 * before the first heading and which the end block prints again. The cell, symmetry, atom and
 * distance tables are left to library reports.
 */
#include "fourier/ombrix/listing.h"

#include <array>
#include <filesystem>

#include "fourier/ombrix/peaks.h"
#include "orbelin/crystal/atom_report.h"
#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/crystal/peaks_to_atoms.h"
#include "orbelin/geometry/distance_listing.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

namespace {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

// Cuts or fills to exactly `width` characters, so that the closing frame marks stay in their
// column whatever the text.
std::string Pad(std::string_view s, std::size_t width) {
  std::string t(s.substr(0, std::min(s.size(), width)));
  t.resize(width, ' ');
  return t;
}

// Blanks up to column `column` (1-based) of a line that holds `line` so far.
std::string To_Column(const std::string& line, std::size_t column) {
  // The text added next starts in `column`: a line of 36 characters asked for column 40 gets 3
  // blanks. A line that already reaches the column comes back unchanged, with no blank added.
  return line.size() + 1 < column ? line + std::string(column - 1 - line.size(), ' ') : line;
}

// Two digits for dates and times, 7 as "07"; v must not be negative.
std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// 78 characters in all. The other framed lines are built to the same width, for example 8 + 63 + 7
// in Date_Line.
std::string Stars() { return " !" + std::string(75, '*') + "!"; }

std::string Date_Line(const Ombrix_Run& run) {
  // A clock set in the run takes the place of the system clock, which lets a test print a fixed
  // date. It is read anew on each call, so two date lines in one listing may differ.
  const orbelin::text::Clock_Reading c = run.clock ? run.clock() : orbelin::text::Read_Clock();
  std::string field = "Date: " + Two(c.day) + "/" + Two(c.month) + "/" + std::to_string(c.year);
  // The date is filled to 49 characters and the time takes 14, which makes up the 63 of the frame.
  field = Pad(field, 49) + "Time: " + Two(c.hour) + ":" + Two(c.minute) + ":" + Two(c.second);
  return " !****  " + Pad(field, 63) + "  ****!";
}

// Fixed at 32 characters because the banner puts its closing marks straight after it: 41 + 32 + 5
// = 78.
std::string Version_Field() { return Pad(Version_Text, 32); }

// Needs display_title to be set. The listing test finds the sections by the mark and five blanks
// before the section name, so a change to that spacing changes what it compares.
void Heading(const Ombrix_Run& run, std::ostream& out, std::string_view section) {
  out << " !----\n";
  out << " !----  FOURIER  PROGRAM " << Version_Field() << '\n';
  out << " !----     " << section << '\n';
  out << " !----  " << run.job.display_title << '\n';
  out << " !----\n";
  out << " \n";
}

// The error code overload keeps a failed file query from throwing; such a name simply counts as
// absent.
bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

void Files_Section(const Ombrix_Run& run, std::ostream& out) {
  const Fourier_Job& job = run.job;
  const std::string indent(7, ' ');
  // Holds pointers and not copies, because the loop below recognises the output file by the
  // address of its string, even if another entry has the same text.
  const std::array<std::pair<const char*, const std::string*>, 4> files = {{{"  Input Data:  ", &job.input_file},
                                                                            {" Output Data:  ", &job.output_file},
                                                                            {" HKL- F Data:  ", &job.reflections_file},
                                                                            {"   Atom Data:  ", &job.atoms_file}}};
  // The listing being written is on disk under its temporary name until the
  // run ends.
  for (const auto& [label, name] : files)
    if (Exists(*name) || (name == &job.output_file && run.listing.is_open()))
      out << indent << label << Trim_Right(*name) << '\n';
  // These two names follow the job's switches alone; the disk is not consulted, unlike for the
  // four files above.
  if (job.write_binary) out << indent << " Binary Data:  " << Trim_Right(job.binary_file) << '\n';
  if (job.search_peaks) out << indent << "  Peaks Data:  " << Trim_Right(job.peaks_file) << '\n';
}

// The peaks as the atom routines take them: x, y, z and the occupancy.
std::vector<std::array<float, 4>> Peak_Positions(const Ombrix_Run& run) {
  // Keeps the order of run.peaks, on which any numbering of the peaks by position depends.
  std::vector<std::array<float, 4>> p;
  for (const Peak_Record& k : run.peaks) p.push_back({k.x, k.y, k.z, k.occupancy});
  return p;
}

void Structure_Factor_Section(const Ombrix_Run& run, std::ostream& out) {
  out << "\n  LIST OF HKL AND STRUCTURE FACTORS READ FROM " << Trim_Right(run.job.reflections_file) << '\n';
  out << "  " << std::string(69, '=') << " \n";
  out << "\n        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda\n";
  // The last column prints 2 * s under the heading 2sinTheta/Lambda, so s is sinTheta/Lambda: 0.25
  // appears as 0.50000. The widths here must match the heading line above.
  for (const Fourier_Reflection& r : run.refl.records)
    out << "     " << Write_I(r.h[0], 4) << Write_I(r.h[1], 4) << Write_I(r.h[2], 4) << "   " << Write_F(r.fo, 14, 5)
        << Write_F(r.fc, 14, 5) << Write_F(r.phase, 14, 3) << Write_F(2.0 * r.s, 16, 5) << '\n';
  out << "\n\n\n";
}

// Merges atoms and peaks into one list, prints it, then lists the distances and angles within that
// list. It also runs when both are empty.
void Distance_Section(const Ombrix_Run& run, std::ostream& out) {
  const Fourier_Job& job = run.job;
  const auto peaks = Peak_Positions(run);
  orbelin::crystal::Atom_List combined;
  orbelin::crystal::Peaks_To_Atoms(job.cell, job.atoms, static_cast<int>(peaks.size()), peaks, job.spg, combined);
  out << " \n";
  out << "   In the following list <Chem> corresponds to the number of the peak that \n";
  out << "   is close to a given atom, or to ** when no atom is close to the found peak\n";
  orbelin::crystal::Report_Atom_List(combined, 0, out);
  out << " \n";
  orbelin::geometry::Neighbour_Table table;
  orbelin::geometry::List_Distances_Angles(job.dist_max, job.dist_angle, job.cell, job.spg, combined, table, &out);
  // The library reports failure through this shared flag, so it is looked at straight after the
  // call. The message goes into the listing only; run.error is left as it was, and the sections
  // already written stay.
  if (orbelin::geometry::Geometry_Error.flag) {
    out << '\n' << orbelin::geometry::Geometry_Error.message << '\n';
    out << " WARNING: Further distance calculations suppressed! \n";
  }
}

}  // namespace

std::string_view Synthesis_Name(int type) {
  static constexpr std::array<std::string_view, 7> names = {"Fourier Fo     ", "Fourier Fc     ", "Differ. (Fo-Fc)",
                                                            "Patterson (Fo) ", "Patterson (Fc) ", "Fourier (A,B)  ",
                                                            "Fourier (A,B)  "};
  // Types count from 1 and the array from 0. Any other number gives 15 blanks, so the line keeps
  // its width and the array is not overrun.
  return type >= 1 && type <= 7 ? names[static_cast<std::size_t>(type - 1)] : std::string_view("               ");
}

void Write_Banner(const Ombrix_Run& run, std::ostream& out) {
  out << Stars() << '\n';
  out << " !****  FOURIER MAPS CALCULATION PROGRAM " << Version_Field() << "****!\n";
  out << " !****  " << std::string(63, ' ') << "  ****!\n";
  out << Date_Line(run) << '\n';
  out << Stars() << '\n';
  out << " \n";
}

// After an error the banner is written here first, ahead of the closing lines. On success it is
// left out, so the caller has to have written it at the start.
void Write_End_Of_Run(const Ombrix_Run& run, std::ostream& out) {
  if (run.error) Write_Banner(run, out);
  out << " \n";
  // Plain difference of the two readings: 2.0 and 2.25 print as 0.25.
  out << "       Cpu Time: " << Write_F(run.cpu_end - run.cpu_start, 8, 2) << " secs\n";
  out << " \n";
  out << "       " << (run.error ? "Fourier Program finished in Error" : "Fourier Program finished OK") << '\n';
  out << " \n";
  out << Stars() << '\n';
  // The frame takes 63 characters, so a longer display title is cut again and loses its "..." as
  // well.
  out << " !****  " << Pad(run.job.display_title, 63) << "  ****!\n";
  out << Date_Line(run) << '\n';
  out << " !****" << std::string(67, ' ') << "****!\n";
  out << Stars() << '\n';
}

void Write_FFT_Summary(const Ombrix_Run& run, std::ostream& out) {
  const Fourier_Job& job = run.job;
  const Fourier_Reflections& t = run.refl;
  const std::string indent(7, ' ');
  out << indent << "Type: " << Synthesis_Name(job.synthesis_type) << '\n';
  out << " \n";
  static constexpr std::array<const char*, 3> n_names = {"Nx = ", "Ny = ", "Nz = "};
  static constexpr std::array<const char*, 3> d_names = {"Dx = ", "Dy = ", "Dz = "};
  for (std::size_t a = 0; a < 3; ++a) {
    // Only the first axis carries the label; the other two get 27 blanks, the length of indent and
    // label (7 + 20), so the three rows line up.
    std::string line = a == 0 ? indent + "Grid Dimensions:    " : std::string(27, ' ');
    line += n_names[a] + Write_I(job.grid[a], 4);
    // The step is the fraction of the axis between points, 0.016 for 64 points. A grid of 0 prints
    // 0.000 instead of dividing by zero.
    line = To_Column(line, 40) + d_names[a] + Write_F(job.grid[a] != 0 ? 1.0 / job.grid[a] : 0.0, 6, 3);
    out << line << '\n';
  }
  out << " \n";
  out << indent << "Reflections used: " << Write_I(job.refl_used, 8) << '\n';
  out << " \n";
  static constexpr std::array<char, 3> letter = {'H', 'K', 'L'};
  for (std::size_t a = 0; a < 3; ++a)
    out << std::string(27, ' ') << letter[a] << " max = " << Write_I(t.hkl_max[a], 4) << "     " << letter[a]
        << " min = " << Write_I(t.hkl_min[a], 4) << "     \n";
  out << " \n";
  std::string line = indent + "F000 = " + Write_F(job.f000, 10, 3);
  out << To_Column(line, 38) << "Scale = " << Write_F(job.scale, 10, 3) << '\n';
  out << " \n";
  // The four density labels are 13 characters long and the second of each pair starts in column
  // 38, which keeps the numbers of both rows under each other.
  line = indent + "Density Max: " + Write_F(job.rho_max, 12, 3);
  out << To_Column(line, 38) << "Density Min: " << Write_F(job.rho_min, 12, 3) << '\n';
  line = indent + "Average Den: " + Write_F(job.rho_mean, 12, 3);
  out << To_Column(line, 38) << "  Sigma Den: " << Write_F(job.rho_sigma, 12, 3) << '\n';
}

void Write_Listing(Ombrix_Run& run, std::ostream& out) {
  Fourier_Job& job = run.job;
  const std::string_view title = Trim_Right(job.title);
  // A title of exactly 72 characters stays whole; one of 73 becomes 72 and "...", 75 in all. This
  // has to come before the first Heading, which prints it.
  job.display_title = title.size() > 72 ? std::string(title.substr(0, 72)) + "..." : std::string(title);

  Heading(run, out, "Files Information");
  Files_Section(run, out);
  out << " \n";
  Heading(run, out, "Cell parameters Information");
  orbelin::crystal::Report_Cell_Metric(job.cell, out);
  out << " \n";
  Heading(run, out, "Space Group Information");
  orbelin::symmetry::Report_SpaceGroup(job.spg, out);
  out << " \n";
  Heading(run, out, "FFT Information");
  Write_FFT_Summary(run, out);
  out << " \n";
  if (job.atoms.Count >= 1) {
    Heading(run, out, "Atoms Information");
    orbelin::crystal::Report_Atom_List(job.atoms, 0, out);
    out << " \n";
  }
  if (!run.peaks.empty()) {
    Heading(run, out, "Scan Peaks Information");
    Write_Peak_Table(run, out);
    out << " \n";
  }
  // Codes 1 and 3 ask for the atoms in the cell, 2 and 3 for the distances, so 3 gives both
  // sections. Without atoms this one is dropped, heading included.
  if ((job.list_code == 1 || job.list_code == 3) && job.atoms.Count >= 1) {
    Heading(run, out, "Atoms List in the Unit Cell");
    orbelin::crystal::Atom_List cell_atoms;
    orbelin::crystal::Atoms_In_Cell(job.spg, job.atoms, cell_atoms, true);
    orbelin::crystal::Report_Atom_List(cell_atoms, 0, out);
    out << " \n";
  }
  if (job.list_sf) {
    Heading(run, out, "Structure factors list in the reflections file");
    Structure_Factor_Section(run, out);
    out << " \n";
  }
  // No test for atoms here, unlike above, because peaks alone can also have distances.
  if (job.list_code == 2 || job.list_code == 3) {
    Heading(run, out, "List of Distance/Angles (Atoms - Peaks)");
    Distance_Section(run, out);
    out << " \n";
  }
}

}  // namespace fourier::ombrix
