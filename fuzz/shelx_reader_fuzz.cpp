// The SHELX instruction-file reader of the formats group on arbitrary text.
// Links: orbelin_formats
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/shelx_reader.h"

using namespace orbelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The explicit length keeps zero bytes as part of the text.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  // A final newline adds no empty line: "A\n\nB\n" gives "A", "" and "B".
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
  // Nothing is caught here, so an exception leaving the reader ends the process, as the abort
  // below does.
  formats::Read_Shx_Structure(lines, cell, spg, atoms);
  if (atoms.Count != static_cast<int>(atoms.Atoms.size())) std::abort();
  return 0;
}
