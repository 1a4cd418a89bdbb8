/*
 * Writes the displayed section of the map as text and turns an ASCII map into a binary map file.
 * Write_Ascii_Section takes its values from the closed grid and its coordinates from the view.
 * Import_Map_File goes through the text twice, once for the structure and once line by line for
 * title, grid and values, then computes the statistics and writes the result to m.binary_file,
 * which has to be set beforehand. It does not fill the density grids in g.map; the values get
 * there when that binary file is loaded. Both report failure by a box and g.input.error_flag.
 */
#include "fourier/gombrix/map_text.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string_view>
#include <vector>

#include "fourier/gombrix/map_load.h"
#include "orbelin/contour/rho_map.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::gombrix {

namespace {

constexpr std::string_view Open_Message = "Opening the Ascii File";

void Fail(Gombrix& g, std::string_view message) {
  orbelin::messages::Error_Message_Box(message);
  g.input.error_flag = true;
}

// The width is a minimum: 1.5 with width 10 and 4 decimals becomes four blanks and 1.5000, while a
// value that needs more room widens its column.
std::string Fixed(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

// The nine integers of a GRID line (characters 5 to 80 of the adjusted
// line), in free format: blanks or commas between them.
bool Grid_Integers(std::string_view text, std::array<int, 9>& values) {
  std::size_t at = 0;
  for (int& v : values) {
    while (at < text.size() && (text[at] == ' ' || text[at] == ',' || text[at] == '\t')) ++at;
    // Fewer than nine numbers fail; text after the ninth is not looked at.
    if (at >= text.size()) return false;
    const char* first = text.data() + at;
    if (*first == '+') ++first, ++at;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    // A number must end at a separator, so 12.5 is refused rather than read as 12.
    if (ec != std::errc() || (end < text.data() + text.size() && *end != ' ' && *end != ',' && *end != '\t'))
      return false;
    at = static_cast<std::size_t>(end - text.data());
  }
  return true;
}

// Reads `count` reals in free format (blanks, commas, tabs and line ends
// between them) from the rest of the stream into the work grid.
bool Read_Values(std::istream& in, std::vector<float>& values) {
  std::size_t filled = 0;
  std::string line;
  while (filled < values.size() && orbelin::text::Read_Text_Line(in, line)) {
    std::size_t at = 0;
    while (filled < values.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
      if (at >= line.size()) break;
      std::size_t end = at;
      while (end < line.size() && line[end] != ' ' && line[end] != ',') ++end;
      std::string field = line.substr(at, end - at);
      // from_chars knows only e or E: 1.5D+02 becomes 1.5e+02, which is 150.
      for (char& c : field)
        if (c == 'd' || c == 'D') c = 'e';  // Fortran exponents
      const char* first = field.c_str();
      if (*first == '+') ++first;
      float v = 0.0f;
      const auto [stop, ec] = std::from_chars(first, field.c_str() + field.size(), v);
      if (ec != std::errc() || stop != field.c_str() + field.size()) return false;
      values[filled++] = v;
      at = end;
    }
  }
  return filled == values.size();
}

}  // namespace

// Cuts at the first dot: map.v2.txt gives map.bin, and map without a dot gives map.bin too.
std::string Imported_Binary_Name(const std::string& map_file) {
  const auto dot = map_file.find('.');
  return (dot == std::string::npos ? map_file + "." : map_file.substr(0, dot + 1)) + "bin";
}

void Write_Ascii_Section(Gombrix& g) {
  const Fourier_Map& m = g.map;
  const Contour_View& v = g.view;
  std::ofstream out(m.map_file, std::ios::trunc);
  if (!out) {
    Fail(g, Open_Message);
    return;
  }
  std::string title = m.title.substr(0, 80);
  title.resize(80, ' ');
  out << title << '\n' << "CELL ";
  for (int i = 0; i < 3; ++i) out << Fixed(m.cell.Lengths[static_cast<std::size_t>(i)], 12, 5);
  for (int i = 0; i < 3; ++i) out << Fixed(m.cell.Angles[static_cast<std::size_t>(i)], 12, 5);
  out << '\n';
  const orbelin::contour::Rho_Map& rho = m.rho_closed;
  const int nx = m.grid[0], ny = m.grid[1], nz = m.grid[2];
  // Without a matching closed grid, or with an axis outside 1 to 3, the file gets only the title
  // and CELL lines.
  const bool grids_ready = nx > 0 && ny > 0 && nz > 0 && rho.nx == nx + 1 && rho.ny == ny + 1 && rho.nz == nz + 1;
  if (grids_ready && v.section_axis >= 1 && v.section_axis <= 3) {
    // The fixed layer, 1-based like the view's layer numbers, kept within
    // the closed grid.
    auto layer = [](int l, int n) { return std::clamp(l, 1, n + 1) - 1; };
    // The two running axes follow the fixed one in cyclic order: x and y for axis 1, y and z for
    // axis 2, z and x for axis 3. The counts here have to agree with the index order in the switch
    // below, or rho is read out of range.
    const int first_count = v.section_axis == 1 ? nx + 1 : v.section_axis == 2 ? ny + 1 : nz + 1;
    const int second_count = v.section_axis == 1 ? ny + 1 : v.section_axis == 2 ? nz + 1 : nx + 1;
    std::string line;
    for (int i = 0; i < first_count; ++i) {
      for (int j = 0; j < second_count; ++j) {
        float value = 0.0f;
        switch (v.section_axis) {
          case 1: value = rho(i, j, layer(v.layer_z, nz)); break;
          case 2: value = rho(layer(v.layer_x, nx), i, j); break;
          default: value = rho(j, layer(v.layer_y, ny), i); break;
        }
        line = Fixed(v.h_min + i * v.h_step, 10, 4) + Fixed(v.v_min + j * v.v_step, 10, 4) + "   " +
               Fixed(value, 15, 3);
        out << line << '\n';
      }
    }
  }
  // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the test
  // after it.
  out.close();
  if (!out) Fail(g, "Error writing the Ascii File " + m.map_file);
}

// m is filled as the steps go, so a failed import leaves in it what had been read up to then.
void Import_Map_File(Gombrix& g) {
  Fourier_Map& m = g.map;
  // 1. The structure, read as a QRL keyword file.
  orbelin::formats::Read_Structure_File(m.map_file, m.cell, m.spg, m.atoms, "QRL");
  if (orbelin::formats::Format_Error.flag) {
    Fail(g, orbelin::formats::Format_Error.message);
    return;
  }
  // 2-4. Title and GRID line.
  orbelin::text::Text_Input in(m.map_file);
  if (!in) {
    Fail(g, Open_Message);
    return;
  }
  std::string line;
  if (!orbelin::text::Read_Text_Line(in, line) || !orbelin::text::Read_Text_Line(in, line)) {
    Fail(g, "Error reading the Ascii File in MAP format (the title line is missing)");
    return;
  }
  m.title = line.substr(0, 80);
  std::string grid_line;
  bool found = false;
  while (orbelin::text::Read_Text_Line(in, line)) {
    grid_line = std::string(orbelin::text::Adjust_Left(line.substr(0, 80)));
    if (grid_line.starts_with("GRID")) {
      found = true;
      break;
    }
  }
  if (!found) {
    Fail(g, "Error reading the Ascii File in MAP format (no GRID line)");
    return;
  }
  // 5-6. The job values of an imported map and the grid.
  m.synthesis = 1;
  m.f000_value = 0.0f;
  m.scale = 1.0f;
  std::array<int, 9> grid_values{};
  if (!Grid_Integers(std::string_view(grid_line).substr(4), grid_values)) {
    Fail(g, "Error reading the Ascii File in MAP format (the GRID line needs nine integers)");
    return;
  }
  // Only the first three integers are used; the other six need to be present for Grid_Integers to
  // succeed.
  m.grid = {grid_values[0], grid_values[1], grid_values[2]};
  // Has to precede the product below: cast to an unsigned type, a negative count would turn into a
  // huge one.
  if (m.grid[0] <= 0 || m.grid[1] <= 0 || m.grid[2] <= 0) {
    Fail(g, "Opening the Ascii File in MAP format (Grid Dimensions)");
    return;
  }
  // 7. The DENSITY_MAP line, from column 1.
  if (!orbelin::text::Read_Text_Line(in, line) || !line.starts_with("DENSITY_MAP")) {
    Fail(g, "Keyword DENSITY_MAP not provided!");
    return;
  }
  // 8. The values, x fastest.  A grid that needs more values than the file
  // could hold (each takes at least a digit and a separator) is refused
  // before it is allocated.
  const std::uint64_t count = static_cast<std::uint64_t>(m.grid[0]) * static_cast<std::uint64_t>(m.grid[1]) *
                              static_cast<std::uint64_t>(m.grid[2]);
  std::error_code size_error;
  const auto file_size = std::filesystem::file_size(m.map_file, size_error);
  std::vector<float> work;
  try {
    // The last value needs no separator, hence the + 1: the 5 bytes of "1 2 3" allow 5 / 2 + 1 = 3
    // values. The throw shares the message of a real allocation failure.
    if (size_error || count > file_size / 2 + 1) throw std::bad_alloc();
    work.assign(static_cast<std::size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    Fail(g, "Error reading the Ascii File in MAP format (data)");
    return;
  }
  if (!Read_Values(in, work)) {
    Fail(g, "Error reading the Ascii File in MAP format (data)");
    return;
  }
  in.close();
  // 9. Statistics, the whole cell as the region.
  {
    orbelin::contour::Rho_Map grid(m.grid[0], m.grid[1], m.grid[2]);
    grid.v = std::move(work);
    orbelin::contour::Rho_Statistics(grid, m.rho_max, m.rho_min, m.rho_mean, m.rho_sigma);
    work = std::move(grid.v);
  }
  m.limits = {0, 1, 0, 1, 0, 1};
  // With limits of 0 to 1 these are the grid's own spacing, 0.25 for 4 points, so Close_Map_Grid
  // copies the cell without interpolating.
  m.steps = {1.0f / static_cast<float>(m.grid[0]), 1.0f / static_cast<float>(m.grid[1]),
             1.0f / static_cast<float>(m.grid[2])};
  // With no peaks, Read_Map_Peaks returns at once on loading and the atoms of the structure stay.
  m.n_peaks = 0;
  m.version = Program_Version;
  // 10-12. The binary map file, written whole or not at all.
  orbelin::geometry::Map_File_Record record = Map_File_Record_Of(m);
  record.input_file.clear();
  record.reflections_file.clear();
  std::ostringstream bytes;
  if (!orbelin::geometry::Write_Map_File(record, work, bytes)) {
    Fail(g, "Opening the Binary File");
    return;
  }
  std::ofstream out(m.binary_file, std::ios::binary | std::ios::trunc);
  if (!out) {
    Fail(g, "Opening the Binary File");
    return;
  }
  const std::string data = bytes.str();
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out) Fail(g, "Error writing the binary file " + m.binary_file);
}

}  // namespace fourier::gombrix
