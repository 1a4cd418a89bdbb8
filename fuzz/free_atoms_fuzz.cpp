// The free-atom reader: whatever the input, the count never exceeds the
// records the array holds, a success leaves exactly the atoms counted, and
// the reader keeps reading blocks from where the last one ended.
// Links: orbelin_molecules
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/molecules/free_atoms.h"
#include "orbelin/molecules/molecule.h"

using namespace orbelin::molecules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<orbelin::crystal::Atom_Record> atoms(3);
  for (int k = 0; k < 64; ++k) {
    int count = -1;
    const bool ok = Read_Free_Atoms(in, atoms, count);
    if (ok == Molecule_Error.flag) std::abort();
    if (count < 0 || static_cast<std::size_t>(count) > atoms.size()) std::abort();
    if (ok && atoms.size() != static_cast<std::size_t>(count)) std::abort();
    for (int i = 0; i < count; ++i)
      if (atoms[static_cast<std::size_t>(i)].Label.size() > 6 ||
          atoms[static_cast<std::size_t>(i)].Chem_Symbol.size() > 2)
        std::abort();
    if (!ok) break;
  }
  return 0;
}
