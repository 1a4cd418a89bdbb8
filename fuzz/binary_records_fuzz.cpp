// The binary record readers of the map files: the first byte chooses the
// space-group, cell or atom-list record, the rest is the stream.  A record
// that reads must hold counts that match its arrays and must read back the
// same after it is written again.
// Links: orbelin_crystal
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/binary_storage.h"

using namespace orbelin;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  bool ok = false;
  switch (data[0] % 3) {
    case 0: {
      symmetry::Spg_Record spg;
      symmetry::Read_Spg_Record_Bin(spg, in, ok);
      if (!ok) return 0;
      Check(spg.Multiplicity == static_cast<int>(spg.Sym_Op.size()));
      Check(spg.Multiplicity == static_cast<int>(spg.Sym_Op_Text.size()));
      Check(spg.Num_Lattice == static_cast<int>(spg.Centring_Vectors.size()));
      // Written again, it reads back to a record that writes the same bytes.
      std::ostringstream out;
      symmetry::Write_Spg_Record_Bin(spg, out);
      std::istringstream back(out.str());
      symmetry::Spg_Record again;
      symmetry::Read_Spg_Record_Bin(again, back, ok);
      Check(ok);
      std::ostringstream out_again;
      symmetry::Write_Spg_Record_Bin(again, out_again);
      Check(out_again.str() == out.str());
      break;
    }
    case 1: {
      crystal::Cell_Type cell;
      crystal::Read_Cell_Record_Bin(cell, in, ok);
      break;
    }
    default: {
      crystal::Atom_List list;
      crystal::Read_Atom_List_Bin(list, in, ok);
      if (!ok) return 0;
      Check(list.Count == static_cast<int>(list.Atoms.size()));
      std::ostringstream out;
      crystal::Write_Atom_List_Bin(list, out);
      std::istringstream back(out.str());
      crystal::Atom_List again;
      crystal::Read_Atom_List_Bin(again, back, ok);
      Check(ok && again.Count == list.Count);
      std::ostringstream out_again;
      crystal::Write_Atom_List_Bin(again, out_again);
      Check(out_again.str() == out.str());
      break;
    }
  }
  return 0;
}
