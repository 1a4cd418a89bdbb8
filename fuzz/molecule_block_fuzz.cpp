// The molecule-block readers: every block of the input read from a stream,
// and the same text read as lines held in memory from each header on.
// Whatever the input, a record keeps one length for all its per-atom arrays,
// a block read without error holds its announced atoms (a Z-matrix block
// referring only to earlier atoms), and the index handed back stays within
// the lines passed, or one beyond them.
// Links: orbelin_molecules
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/molecules/molecule_readers.h"

using namespace orbelin::molecules;

namespace {

void check(const Molecule_Type& m, bool ok) {
  const auto n = static_cast<std::size_t>(m.Natoms);
  if (m.Atom_Label.size() != n || m.Coor.size() != n || m.Conn.size() != n ||
      m.Atom_Slots_B.size() != n || m.Occ_Vary.size() != n)
    std::abort();
  if (Molecule_Error.flag == ok) std::abort();
  if (Molecule_Error.message.size() > 150) std::abort();
  if (!ok) return;
  if (m.Natoms < 1 || m.Name.size() > 80) std::abort();
  if (m.Coor_Type == 'Z')
    for (int i = 0; i < m.Natoms; ++i)
      for (int r : m.Conn[static_cast<std::size_t>(i)])
        if (r < 0 || r > i) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  Molecule_Type m;
  for (int k = 0; k < 64; ++k) {
    const bool ok = Read_Molecule_File(in, m);
    check(m, ok);
    if (!ok) break;
  }

  std::vector<std::string> lines;
  std::istringstream split(text);
  std::string line;
  while (std::getline(split, line) && lines.size() < 4096) lines.push_back(line);
  const int last = static_cast<int>(lines.size()) - 1;
  int index = 0;
  for (int k = 0; k < 64 && index <= last; ++k) {
    const int start = index;
    const bool ok = Read_Molecule_Lines(lines, index, last, m);
    check(m, ok);
    if (index < start || index > last + 1) std::abort();
    ++index;
  }
  return 0;
}
