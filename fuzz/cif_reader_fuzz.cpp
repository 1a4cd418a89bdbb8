// The CIF structure reader and the CIF item readers of the formats group on
// arbitrary text: every phase asked for, and the scanner under every reader.
// Links: orbelin_formats
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/formats/cif_items.h"
#include "orbelin/formats/cif_structure.h"
#include "orbelin/formats/format_error.h"

using namespace orbelin;

// Splits the input into lines and gives them to the structure reader, then to the item readers in
// turn. No error state is looked at, so refused text is a normal outcome; only a count that
// disagrees with its container aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Index of the last line; empty input gives -1, a range that ends before start.
  const int end = static_cast<int>(lines.size()) - 1;
  for (int phase = 1; phase <= 2; ++phase) {
    crystal::Cell_Type cell;
    symmetry::Spg_Record spg;
    crystal::Atom_List atoms;
    formats::Read_Cif_Structure(lines, cell, spg, atoms, std::nullopt, phase);
    if (atoms.Count != static_cast<int>(atoms.Atoms.size())) std::abort();
  }
  int start = 0;
  std::array<float, 6> six{}, sigma{};
  formats::Read_Cif_Cell(lines, start, end, six, &sigma);
  std::string text;
  start = 0;
  formats::Read_Cif_HM(lines, start, end, text);
  start = 0;
  formats::Read_Cif_Title(lines, start, end, text);
  std::vector<std::string> ops;
  start = 0;
  formats::Read_Cif_SymOps(lines, start, end, ops);
  int n = 0;
  std::vector<float> numbers;
  start = 0;
  // ops still holds the symmetry operators, so any leftovers not counted in n abort the run.
  formats::Read_Cif_Formula(lines, start, end, n, ops, &numbers);
  if (n != static_cast<int>(ops.size()) || numbers.size() != ops.size()) std::abort();
  return 0;
}
