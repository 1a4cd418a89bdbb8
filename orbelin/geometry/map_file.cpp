#include "orbelin/geometry/map_file.h"

#include <cstdint>

#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/text/binary_records.h"

namespace orbelin::geometry {

namespace {

using namespace orbelin::text::binary;

// Bytes left in the stream, -1 when it cannot tell.
std::streamoff Remaining(std::istream& in) {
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
  const std::size_t nx = static_cast<std::size_t>(std::max(m.grid[0], 0)),
                    ny = static_cast<std::size_t>(std::max(m.grid[1], 0)),
                    nz = static_cast<std::size_t>(std::max(m.grid[2], 0));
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
      for (std::size_t k = 0; k < nz; ++k) run[k] = density[i + nx * (j + ny * k)];
      Put_Real32s(out, run);
    }
  if (m.n_peaks > 0) crystal::Write_Atom_List_Bin(m.peak_atoms, out);
  return static_cast<bool>(out);
}

bool Read_Map_File(std::istream& in, Map_File_Record& m, std::vector<float>& density, std::string& message) {
  message.clear();
  auto fail = [&](const std::string& item) {
    message = "Reading the binary map file: " + item;
    return false;
  };
  if (!Get_Text(in, m.title, Map_Title_Length)) return fail("title");
  if (!Get_Text(in, m.version, Map_Version_Length)) return fail("version");
  bool ok = false;
  crystal::Read_Cell_Record_Bin(m.cell, in, ok);
  if (!ok) return fail("cell");
  symmetry::Read_Spg_Record_Bin(m.spg, in, ok);
  if (!ok) return fail("space group");
  crystal::Read_Atom_List_Bin(m.atoms, in, ok);
  if (!ok) return fail("atoms");
  for (std::string* name : {&m.input_file, &m.binary_file, &m.reflections_file, &m.atoms_file})
    if (!Get_Text(in, *name, Map_File_Name_Length)) return fail("file names");
  std::array<float, 3> d{};
  if (!Get_Int32s(in, m.column_map) || !Get_Int32(in, m.list_code) || !Get_Real32s(in, d))
    return fail("columns and distances");
  m.dist_min = d[0], m.dist_max = d[1], m.dist_angle = d[2];
  std::array<float, 3> s{};
  if (!Get_Real32(in, m.f000) || !Get_Real32(in, m.scale) || !Get_Int32(in, m.synthesis_type) ||
      !Get_Real32s(in, s) || !Get_Int32(in, m.n_peaks))
    return fail("job values");
  m.s_min = s[0], m.s_max = s[1], m.sigma_cut = s[2];
  if (!Get_Int32s(in, m.grid) || !Get_Real32(in, m.rho_min) || !Get_Real32(in, m.rho_max) ||
      !Get_Real32s(in, m.limits) || !Get_Real32s(in, m.steps) || !Get_Real32(in, m.rho_mean) ||
      !Get_Real32(in, m.rho_sigma))
    return fail("grid");
  for (int n : m.grid)
    if (n < 1) return fail("grid dimensions below 1");
  const std::uint64_t nx = static_cast<std::uint64_t>(m.grid[0]), ny = static_cast<std::uint64_t>(m.grid[1]),
                      nz = static_cast<std::uint64_t>(m.grid[2]);
  const std::uint64_t points = nx * ny * nz;
  const std::streamoff left = Remaining(in);
  if (left >= 0 && points * 4 > static_cast<std::uint64_t>(left)) return fail("density (the file is too short)");
  density.assign(static_cast<std::size_t>(points), 0.0f);
  std::vector<float> run(static_cast<std::size_t>(nz));
  for (std::uint64_t i = 0; i < nx; ++i)
    for (std::uint64_t j = 0; j < ny; ++j) {
      if (!Get_Real32s(in, run)) return fail("density");
      for (std::uint64_t k = 0; k < nz; ++k) density[static_cast<std::size_t>(i + nx * (j + ny * k))] = run[k];
    }
  crystal::Release_Atom_List(m.peak_atoms);
  if (m.n_peaks > 0) {
    crystal::Read_Atom_List_Bin(m.peak_atoms, in, ok);
    if (!ok) return fail("peaks");
  }
  return true;
}

}  // namespace orbelin::geometry
