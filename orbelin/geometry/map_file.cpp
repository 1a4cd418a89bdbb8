/*
 * Writes and reads a density map as one unbroken byte stream, turning the density between the
 * x-fastest order in memory and the z-fastest order of the file. Read_Map_File runs the stages in
 * the only order that works: header, density, peaks, each beginning at the byte where the one
 * before it stopped. The grid and n_peaks read by the header tell the later stages how much to
 * read. Write_Map_File must keep the same field order as Read_Map_Header, since nothing in the
 * stream marks where a field begins.
 */
#include "orbelin/geometry/map_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/text/binary_records.h"

namespace orbelin::geometry {

namespace {

using namespace orbelin::text::binary;

// Bytes left in the stream, -1 when it cannot tell.
std::streamoff Remaining(std::istream& in) {
  // Measures by seeking to the end and back. The position is restored before the end is judged, so
  // the density read can go on from where the header stopped.
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  if (end == std::streampos(-1)) return -1;
  return end - here;
}

}  // namespace

bool Write_Map_File(const Map_File_Record& m, std::span<const float> density, std::ostream& out) {
  // A negative count becomes 0, so the product cannot wrap to a huge size and only an empty
  // density fits it. Such a map is written, but Read_Map_Header answers Grid_Counts for it.
  const std::size_t nx = static_cast<std::size_t>(std::max(m.grid[0], 0)),
                    ny = static_cast<std::size_t>(std::max(m.grid[1], 0)),
                    nz = static_cast<std::size_t>(std::max(m.grid[2], 0));
  // Tested before the first Put_Text, so a density of the wrong size leaves the stream untouched.
  if (density.size() != nx * ny * nz) return false;
  Put_Text(out, m.title, Map_Title_Length);
  Put_Text(out, m.version, Map_Version_Length);
  crystal::Write_Cell_Record_Bin(m.cell, out);
  symmetry::Write_Spg_Record_Bin(m.spg, out);
  crystal::Write_Atom_List_Bin(m.atoms, out);
  for (const std::string* name : {&m.input_file, &m.binary_file, &m.reflections_file, &m.atoms_file})
    Put_Text(out, *name, Map_File_Name_Length);
  Put_Int32s(out, m.column_map);
  Put_Int32(out, m.list_code);
  Put_Real32s(out, std::array<float, 3>{m.dist_min, m.dist_max, m.dist_angle});
  Put_Real32(out, m.f000);
  Put_Real32(out, m.scale);
  Put_Int32(out, m.synthesis_type);
  Put_Real32s(out, std::array<float, 3>{m.s_min, m.s_max, m.sigma_cut});
  Put_Int32(out, m.n_peaks);
  Put_Int32s(out, m.grid);
  Put_Real32(out, m.rho_min);
  Put_Real32(out, m.rho_max);
  Put_Real32s(out, m.limits);
  Put_Real32s(out, m.steps);
  Put_Real32(out, m.rho_mean);
  Put_Real32(out, m.rho_sigma);
  // One run of nz values per (i, j).
  std::vector<float> run(nz);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      // Gathers values that lie nx * ny apart in memory. In a 2 x 3 x 4 grid the run for i = 1, j
      // = 2 takes elements 5, 11, 17 and 23.
      for (std::size_t k = 0; k < nz; ++k) run[k] = density[i + nx * (j + ny * k)];
      Put_Real32s(out, run);
    }
  // The value of n_peaks decides, not the length of peak_atoms. Read_Map_Peaks applies the same
  // test, so both must change together.
  if (m.n_peaks > 0) crystal::Write_Atom_List_Bin(m.peak_atoms, out);
  return static_cast<bool>(out);
}

Map_Item Read_Map_Header(std::istream& in, Map_File_Record& m) {
  if (!Get_Text(in, m.title, Map_Title_Length)) return Map_Item::Title;
  if (!Get_Text(in, m.version, Map_Version_Length)) return Map_Item::Version;
  bool ok = false;
  crystal::Read_Cell_Record_Bin(m.cell, in, ok);
  if (!ok) return Map_Item::Cell;
  symmetry::Read_Spg_Record_Bin(m.spg, in, ok);
  if (!ok) return Map_Item::Space_Group;
  crystal::Read_Atom_List_Bin(m.atoms, in, ok);
  if (!ok) return Map_Item::Atoms;
  for (std::string* name : {&m.input_file, &m.binary_file, &m.reflections_file, &m.atoms_file})
    if (!Get_Text(in, *name, Map_File_Name_Length)) return Map_Item::Files;
  // The three distances are read as one group and copied only after the whole item succeeds. On
  // failure they keep their old values, though column_map and list_code may already have changed.
  std::array<float, 3> d{};
  if (!Get_Int32s(in, m.column_map) || !Get_Int32(in, m.list_code) || !Get_Real32s(in, d))
    return Map_Item::Columns;
  m.dist_min = d[0], m.dist_max = d[1], m.dist_angle = d[2];
  std::array<float, 3> s{};
  if (!Get_Real32(in, m.f000) || !Get_Real32(in, m.scale) || !Get_Int32(in, m.synthesis_type) ||
      !Get_Real32s(in, s) || !Get_Int32(in, m.n_peaks))
    return Map_Item::Job;
  m.s_min = s[0], m.s_max = s[1], m.sigma_cut = s[2];
  if (!Get_Int32s(in, m.grid) || !Get_Real32(in, m.rho_min) || !Get_Real32(in, m.rho_max) ||
      !Get_Real32s(in, m.limits) || !Get_Real32s(in, m.steps))
    return Map_Item::Grid;
  if (!Get_Real32(in, m.rho_mean) || !Get_Real32(in, m.rho_sigma)) return Map_Item::Statistics;
  // The counts are judged after the statistics are read, so a stream that ends there is reported
  // as Statistics even when a count is below 1.
  for (int n : m.grid)
    if (n < 1) return Map_Item::Grid_Counts;
  const std::uint64_t points = static_cast<std::uint64_t>(m.grid[0]) * static_cast<std::uint64_t>(m.grid[1]) *
                               static_cast<std::uint64_t>(m.grid[2]);
  const std::streamoff left = Remaining(in);
  // A grid of 2 x 3 x 4 needs 24 * 4 = 96 bytes. The test comes before Read_Map_File sizes its
  // vector from the counts. The peak block is not included, so a file cut there passes here and
  // fails in Read_Map_Peaks. When the length is unknown, the test is skipped and a short density
  // shows up in Read_Map_Density.
  if (left >= 0 && points * 4 > static_cast<std::uint64_t>(left)) return Map_Item::Too_Short;
  return Map_Item::None;
}

bool Read_Map_Density(std::istream& in, const Map_File_Record& m, std::span<float> density) {
  const std::size_t nx = static_cast<std::size_t>(std::max(m.grid[0], 0)),
                    ny = static_cast<std::size_t>(std::max(m.grid[1], 0)),
                    nz = static_cast<std::size_t>(std::max(m.grid[2], 0));
  if (density.size() != nx * ny * nz) return false;
  std::vector<float> run(nz);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      // A failure part of the way leaves the runs already read in the caller's grid.
      if (!Get_Real32s(in, run)) return false;
      for (std::size_t k = 0; k < nz; ++k) density[i + nx * (j + ny * k)] = run[k];
    }
  return true;
}

bool Read_Map_Peaks(std::istream& in, Map_File_Record& m) {
  // Emptied first, so peaks from an earlier use of the record do not survive a file without any.
  crystal::Release_Atom_List(m.peak_atoms);
  if (m.n_peaks <= 0) return true;
  bool ok = false;
  crystal::Read_Atom_List_Bin(m.peak_atoms, in, ok);
  return ok;
}

bool Read_Map_File(std::istream& in, Map_File_Record& m, std::vector<float>& density, std::string& message) {
  message.clear();
  auto fail = [&](const std::string& item) {
    message = "Reading the binary map file: " + item;
    return false;
  };
  // Read_Map_Header never returns Density or Peaks; they are listed to cover the whole
  // enumeration, and those stages report their failures below. Grid and Statistics share one
  // message.
  switch (Read_Map_Header(in, m)) {
    case Map_Item::None: break;
    case Map_Item::Title: return fail("title");
    case Map_Item::Version: return fail("version");
    case Map_Item::Cell: return fail("cell");
    case Map_Item::Space_Group: return fail("space group");
    case Map_Item::Atoms: return fail("atoms");
    case Map_Item::Files: return fail("file names");
    case Map_Item::Columns: return fail("columns and distances");
    case Map_Item::Job: return fail("job values");
    case Map_Item::Grid_Counts: return fail("grid dimensions below 1");
    case Map_Item::Too_Short: return fail("density (the file is too short)");
    case Map_Item::Density: return fail("density");
    case Map_Item::Peaks: return fail("peaks");
    case Map_Item::Grid:
    case Map_Item::Statistics: return fail("grid");
  }
  // The header stage has ensured that each count is at least 1, and this size is the one
  // Read_Map_Density demands. After a header failure the caller's vector still holds its old
  // content.
  density.assign(static_cast<std::size_t>(m.grid[0]) * static_cast<std::size_t>(m.grid[1]) *
                     static_cast<std::size_t>(m.grid[2]),
                 0.0f);
  if (!Read_Map_Density(in, m, density)) return fail("density");
  if (!Read_Map_Peaks(in, m)) return fail("peaks");
  return true;
}

text::Own_Output_Test Map_File_Test(std::string_view title) {
  // The title is cut or padded just as it is stored, so the test covers the first 80 + 5 = 85
  // bytes of a file.
  std::string head(title.substr(0, Map_Title_Length));
  head.resize(Map_Title_Length, ' ');
  head += Map_Version;
  return text::Leading_Bytes_Test(std::move(head));
}

}  // namespace orbelin::geometry
