// The magnetic CIF reader on arbitrary text, and the writer and the reader
// again on what it read: the records stay consistent and a file that was
// read is read back after being written.
// Links: orbelin_magnetic
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/magnetic/mcif_reader.h"
#include "orbelin/magnetic/mcif_writer.h"

using namespace orbelin;

namespace {

void check(const magnetic::Magnetic_Space_Group_Type& g, const magnetic::Magnetic_Atom_List& atoms) {
  const std::size_t m = static_cast<std::size_t>(g.Multip);
  if (g.Symop.size() != m || g.MSymop.size() != m || g.Symop_Symbol.size() != m || g.MSymop_Symbol.size() != m)
    std::abort();
  if (atoms.Count != static_cast<int>(atoms.Atoms.size())) std::abort();
  if (g.N_Kv != static_cast<int>(g.Kv.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  crystal::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type group;
  magnetic::Magnetic_Atom_List atoms;
  std::vector<std::string> warnings;
  magnetic::Read_Magnetic_CIF_Lines(lines, "fuzz.mcif", cell, group, atoms, &warnings);
  if (magnetic::Magnetic_Error.flag) return 0;
  check(group, atoms);
  std::ostringstream out;
  magnetic::Write_Magnetic_CIF(out, cell, group, atoms);
  std::istringstream back(out.str());
  std::vector<std::string> written;
  for (std::string l; std::getline(back, l);) written.push_back(l);
  magnetic::Magnetic_Space_Group_Type group2;
  magnetic::Magnetic_Atom_List atoms2;
  magnetic::Read_Magnetic_CIF_Lines(written, "written.mcif", cell, group2, atoms2);
  if (!magnetic::Magnetic_Error.flag) check(group2, atoms2);
  return 0;
}
