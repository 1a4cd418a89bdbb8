/*
 * Loads a binary Fourier map into the session's map and builds the closed grid from it.
 * Load_Binary_Map settles the file name by input_kind, opens the file and passes one stream
 * through header, allocation, density and peaks. The stream is read front to back, so that order
 * is fixed, and each stage needs what the one before left in g.map: the counts size the grids, the
 * grids receive the density. Failures travel through g.input.error_flag, which is tested after
 * each stage; the menus are enabled only when it stays clear.
 */
#include "fourier/gombrix/map_load.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <new>

#include "fourier/gombrix/ombrix_run.h"
#include "fourier/gombrix/sections.h"
#include "fourier/gombrix/settings.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::gombrix {

namespace {

using orbelin::geometry::Map_File_Record;
using orbelin::geometry::Map_Item;

constexpr float Tolerance = 1.0e-4f;

// An empty message raises the flag without a box; Header_Message returns one for the statistics
// group, which therefore fails silently.
bool Fail(Gombrix& g, std::string_view message) {
  if (!message.empty()) orbelin::messages::Error_Message_Box(message);
  g.input.error_flag = true;
  return false;
}

}  // namespace

Map_File_Record Map_File_Record_Of(const Fourier_Map& m) {
  Map_File_Record r;
  r.title = m.title, r.version = m.version, r.cell = m.cell, r.spg = m.spg, r.atoms = m.atoms;
  r.input_file = m.input_file, r.binary_file = m.binary_file, r.reflections_file = m.reflections_file;
  r.atoms_file = m.atoms_file, r.column_map = m.columns, r.list_code = m.list_option;
  r.dist_min = m.list_dist[0], r.dist_max = m.list_dist[1], r.dist_angle = m.list_dist[2];
  r.f000 = m.f000_value, r.scale = m.scale, r.synthesis_type = m.synthesis;
  r.s_min = m.stl_min, r.s_max = m.stl_max, r.sigma_cut = m.sigma_cut, r.n_peaks = m.n_peaks;
  r.grid = m.grid, r.rho_min = m.rho_min, r.rho_max = m.rho_max, r.limits = m.limits, r.steps = m.steps;
  r.rho_mean = m.rho_mean, r.rho_sigma = m.rho_sigma;
  return r;
}

namespace {

// Mirrors Map_File_Record_Of field by field. A field carried by only one of the two would be lost,
// or replaced by the record's default, when a header is read.
void Take_Record(Fourier_Map& m, Map_File_Record&& r) {
  m.title = std::move(r.title), m.version = std::move(r.version), m.cell = r.cell, m.spg = std::move(r.spg);
  m.atoms = std::move(r.atoms);
  m.input_file = std::move(r.input_file), m.binary_file = std::move(r.binary_file);
  m.reflections_file = std::move(r.reflections_file), m.atoms_file = std::move(r.atoms_file);
  m.columns = r.column_map, m.list_option = r.list_code, m.list_dist = {r.dist_min, r.dist_max, r.dist_angle};
  m.f000_value = r.f000, m.scale = r.scale, m.synthesis = r.synthesis_type;
  m.stl_min = r.s_min, m.stl_max = r.s_max, m.sigma_cut = r.sigma_cut, m.n_peaks = r.n_peaks;
  m.grid = r.grid, m.rho_min = r.rho_min, m.rho_max = r.rho_max, m.limits = r.limits, m.steps = r.steps;
  m.rho_mean = r.rho_mean, m.rho_sigma = r.rho_sigma;
}

std::string_view Header_Message(Map_Item item) {
  switch (item) {
    case Map_Item::Title: return "Error reading the binary file...(Title)";
    case Map_Item::Version: return "Version of Fourier-Gombrix NOT FOUND in the binary file";
    case Map_Item::Cell: return "Error reading the binary file...(Cell...)";
    case Map_Item::Space_Group: return "Error reading the binary file...(Symmetry...)";
    case Map_Item::Atoms: return "Error reading the binary file...(Number of Atoms ...)";
    case Map_Item::Files:
    case Map_Item::Columns: return "Error reading the binary file...(Files...)";
    case Map_Item::Job: return "Error reading the binary file...(Variables...)";
    case Map_Item::Grid:
    case Map_Item::Grid_Counts: return "Error reading the binary file...(Grid size of FFT...)";
    case Map_Item::Too_Short:
    case Map_Item::Density: return "Error reading the binary file...(Density Map...)";
    case Map_Item::Peaks: return "Error reading the binary file...( Peaks data...)";
    case Map_Item::Statistics:
    case Map_Item::None: break;
  }
  return {};
}

// The reason Ombrix gave in its listing for a run that ended in error (it
// names the input file and the line), printable characters only; empty
// when the listing holds none.
std::string Ombrix_Reason(const std::string& listing) {
  constexpr std::string_view Mark = "=> Message Error: ";
  constexpr std::size_t Longest = 200;
  std::ifstream in(listing, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(Mark);
    if (at == std::string::npos) continue;
    std::string reason = line.substr(at + Mark.size(), Longest);
    for (char& c : reason)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return std::string(orbelin::text::Trim_Right(reason));
  }
  return {};
}

// A fraction brought into the cell: within the tolerance of 0 or 1 it is
// that bound, else one shift up for a negative value and one down above 1.
float Into_Cell(float u) {
  // Snapping comes before the shifts: a rounding remainder such as -0.00003 becomes 0, where a
  // shift would carry it to 0.99997 at the far end of the cell.
  if (std::fabs(u) <= Tolerance) return 0.0f;
  if (std::fabs(u - 1.0f) <= Tolerance) return 1.0f;
  // One shift only, so u has to lie between about -1 and 2; -0.25 becomes 0.75 and 1.125 becomes
  // 0.125.
  if (u < 0.0f) u += 1.0f;
  if (u > 1.0f) u -= 1.0f;
  return u;
}

}  // namespace

std::string Binary_Open_Message(std::string_view name) {
  return "Error opening the binary file: " + std::string(orbelin::text::Trim(name));
}

std::string Name_With_Tail(const std::string& name, std::string_view tail) {
  const auto dot = name.rfind('.');
  return (dot == std::string::npos ? std::string() : name.substr(0, dot + 1)) + std::string(tail);
}

void Init_Map_State(Gombrix& g) {
  Fourier_Map& m = g.map;
  g.input.working_folder.clear();
  g.argument.clear();
  m.input_file.clear(), m.atoms_file.clear(), m.reflections_file.clear();
  g.input.output_file.clear();
  m.binary_file.clear();
  g.metafile_name.clear(), g.postscript_name.clear();
  m.map_file.clear();
  g.settings.os_kind = guikit::OS_Kind() == "WIND" ? "WIND" : "UNIX";
  g.settings.dir_sep = guikit::Path_Separator();
  g.input.error_flag = g.input.cancelled = g.input.modified = g.input.run_done = false;
  g.settings.settings_changed = false;
  m.input_kind = 0;
  m.title = "****---- GOmbrix Program ----****";
  m.n_peaks = 0;
  m.grid = {};
  m.f000_value = 0.0f;
  m.scale = 1.0f;
  m.limits = {};
  m.steps = {};
  m.list_option = 0;
  m.columns = {};
  m.list_dist = {};
}

void Read_Map_Header(Gombrix& g, std::istream& in) {
  // Starts from the map's present fields, so a field the reader does not set comes back from
  // Take_Record unchanged.
  Map_File_Record r = Map_File_Record_Of(g.map);
  const Map_Item failed = orbelin::geometry::Read_Map_Header(in, r);
  Take_Record(g.map, std::move(r));
  if (failed != Map_Item::None) {
    Fail(g, Header_Message(failed));
    return;
  }
  // A map opened as a file holds the job's atoms in its atom list; a map
  // just made by the job keeps the atoms the job was read with.
  if (g.map.input_kind != 0) g.map.job_atoms = g.map.atoms;
}

// Sizes both grids from the counts of the header. A grid that already has the right extents is
// kept with its values; negative counts are taken as 0. The closed grid has one more point along
// each axis: 4 x 3 x 2 points need 5 x 4 x 3.
void Allocate_Map_Grids(Gombrix& g) {
  Fourier_Map& m = g.map;
  const int nx = std::max(m.grid[0], 0), ny = std::max(m.grid[1], 0), nz = std::max(m.grid[2], 0);
  try {
    if (m.rho.nx != nx || m.rho.ny != ny || m.rho.nz != nz) m.rho = orbelin::contour::Rho_Map(nx, ny, nz);
    if (m.rho_closed.nx != nx + 1 || m.rho_closed.ny != ny + 1 || m.rho_closed.nz != nz + 1)
      m.rho_closed = orbelin::contour::Rho_Map(nx + 1, ny + 1, nz + 1);
  } catch (const std::bad_alloc&) {
    // Both grids are dropped together, also when only the second allocation failed, so neither
    // stays behind without its partner. The flag is raised with no message box.
    m.rho = {};
    m.rho_closed = {};
    g.input.error_flag = true;
  }
}

void Read_Map_Density(Gombrix& g, std::istream& in) {
  Fourier_Map& m = g.map;
  const Map_File_Record r = [&] {
    Map_File_Record grid_only;
    grid_only.grid = {m.rho.nx, m.rho.ny, m.rho.nz};
    return grid_only;
  }();
  // The extents are compared first: if the grid was not allocated for this header, nothing is
  // taken from the stream. Either failure gives the density message.
  if (m.rho.nx != std::max(m.grid[0], 0) || m.rho.ny != std::max(m.grid[1], 0) ||
      m.rho.nz != std::max(m.grid[2], 0) || !orbelin::geometry::Read_Map_Density(in, r, m.rho.v)) {
    Fail(g, Header_Message(Map_Item::Density));
    return;
  }
  Close_Map_Grid(g);
}

void Read_Map_Peaks(Gombrix& g, std::istream& in) {
  Fourier_Map& m = g.map;
  if (m.n_peaks <= 0) return;
  Map_File_Record r;
  r.n_peaks = m.n_peaks;
  if (!orbelin::geometry::Read_Map_Peaks(in, r)) {
    Fail(g, Header_Message(Map_Item::Peaks));
    return;
  }
  // Replaces the atom list, which is why Read_Map_Header has to save job_atoms earlier for a map
  // opened as a file. A failed read returns above with the atoms unchanged.
  m.atoms = std::move(r.peak_atoms);
}

void Close_Map_Grid(Gombrix& g) {
  Fourier_Map& m = g.map;
  const orbelin::contour::Rho_Map& rho = m.rho;
  orbelin::contour::Rho_Map& closed = m.rho_closed;
  const int nx = rho.nx, ny = rho.ny, nz = rho.nz;
  const auto& lim = m.limits;
  auto near = [](float a, float b) { return std::fabs(a - b) <= Tolerance; };
  const bool whole = near(lim[0], 0) && near(lim[1], 1) && near(lim[2], 0) && near(lim[3], 1) && near(lim[4], 0) &&
                     near(lim[5], 1);
  // The loops below run up to nx, ny and nz inclusive, so the closed grid is written only when it
  // has that extra point along each axis.
  if (nx > 0 && ny > 0 && nz > 0 && closed.nx == nx + 1 && closed.ny == ny + 1 && closed.nz == nz + 1) {
    if (whole) {
      // The remainder wraps the extra last plane onto the first: with nx = 4, i = 4 reads point 0.
      for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
          for (int i = 0; i <= nx; ++i) closed(i, j, k) = rho(i % nx, j % ny, k % nz);
    } else {
      for (int k = 0; k <= nz; ++k) {
        const Grid_Interval c = Locate_Interval(Into_Cell(lim[4] + static_cast<float>(k) * m.steps[2]), nz);
        for (int j = 0; j <= ny; ++j) {
          const Grid_Interval b = Locate_Interval(Into_Cell(lim[2] + static_cast<float>(j) * m.steps[1]), ny);
          for (int i = 0; i <= nx; ++i) {
            // With nx = 4, a start of 0.125 and a step of 0.25, i = 3 lands at 0.875, halfway
            // between point 3 and the periodic image of point 0.
            const Grid_Interval a = Locate_Interval(Into_Cell(lim[0] + static_cast<float>(i) * m.steps[0]), nx);
            // The eight corners go in with x varying slowest and z fastest, the reverse of the
            // storage order; a swapped pair would interpolate along the wrong axis.
            closed(i, j, k) = orbelin::contour::Trilinear_Interpolation(
                static_cast<float>(a.offset), static_cast<float>(b.offset), static_cast<float>(c.offset), rho(a.lower, b.lower, c.lower), rho(a.lower, b.lower, c.upper),
                rho(a.lower, b.upper, c.lower), rho(a.lower, b.upper, c.upper), rho(a.upper, b.lower, c.lower),
                rho(a.upper, b.lower, c.upper), rho(a.upper, b.upper, c.lower), rho(a.upper, b.upper, c.upper));
          }
        }
      }
    }
  }
  // Recomputed from the closed grid, so they replace the header's values and describe the
  // displayed region. With an empty grid the start values stay, leaving rho_min above rho_max.
  m.rho_min = std::numeric_limits<float>::max();
  m.rho_max = -std::numeric_limits<float>::max();
  if (nx > 0 && ny > 0 && nz > 0)
    for (float v : closed.v) {
      m.rho_min = std::min(m.rho_min, v);
      m.rho_max = std::max(m.rho_max, v);
    }
  // Each flag belongs to a section plane, not to the angle of the same index: gamma for x-y, then
  // alpha for y-z, then beta for z-x.
  if (std::fabs(m.cell.Angles[2] - 90.0f) > Tolerance) m.oblique[0] = true;
  if (std::fabs(m.cell.Angles[0] - 90.0f) > Tolerance) m.oblique[1] = true;
  if (std::fabs(m.cell.Angles[1] - 90.0f) > Tolerance) m.oblique[2] = true;
}

void Open_Ascii_Input(Gombrix& g) {
  orbelin::text::Text_Input in(g.map.map_file);
  if (!in) Fail(g, "Opening the Ascii File");
}

// error_flag is not cleared here, so the caller must do it: a flag left from before would stop the
// load after the header even when that was read well.
void Load_Binary_Map(Gombrix& g) {
  Fourier_Map& m = g.map;
  switch (m.input_kind) {
    case 0:
      Run_Ombrix(g);
      if (g.input.error_flag) return;
      m.binary_file = Name_With_Tail(m.input_file, "bin");
      break;
    case 1: break;
    case 2:
      // The map itself comes from the binary file; the ASCII file only has to open.
      m.binary_file = Name_With_Tail(m.map_file, "bin");
      Open_Ascii_Input(g);
      if (g.input.error_flag) return;
      break;
    default: break;
  }
  std::ifstream in(m.binary_file, std::ios::binary);
  if (!in) {
    // The map Ombrix did not write: its reason, when the run just made
    // ended in error.
    std::string message = Binary_Open_Message(m.binary_file);
    if (m.input_kind == 0)
      if (const std::string reason = Ombrix_Reason(Name_With_Tail(m.input_file, "fout")); !reason.empty())
        message += "\n" + reason;
    Fail(g, message);
    return;
  }
  // Comes after the open test, so a file that cannot be opened leaves the present view alone.
  Reset_View_State(g);
  Read_Map_Header(g, in);
  if (g.input.error_flag) return;
  Allocate_Map_Grids(g);
  if (g.input.error_flag) return;
  Read_Map_Density(g, in);
  if (g.input.error_flag) return;
  Read_Map_Peaks(g, in);
  if (g.input.error_flag) return;
  in.close();
  // The Fourier program runs an input file (again); a map file has none.
  guikit::Menu_Set_Enabled(Cmd_Run, m.input_kind == 0);
  for (int id : {Cmd_Plot, Cmd_Save, Cmd_Print, Popup_Calculations, Popup_Edit}) guikit::Menu_Set_Enabled(id, true);
}

}  // namespace fourier::gombrix
