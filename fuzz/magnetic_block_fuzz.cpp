// The magnetic phase-block reader on arbitrary text, with and without the
// optional records, and the structure report of whatever it read.
// Links: orbelin_magnetic
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "orbelin/magnetic/phase_block.h"
#include "orbelin/magnetic/structure_report.h"

using namespace orbelin;

// Reads the same lines twice, first with null for the optional outputs and the cell, then with all
// of them, and reports on each result. The report runs even when the block was refused, so it must
// cope with partly filled records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  text::File_Lines lines;
  for (std::string l; std::getline(in, l);) lines.lines.push_back(l);
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell({5, 6, 7}, {90, 100, 90}, cell);
  for (int variant = 0; variant < 2; ++variant) {
    magnetic::Magnetic_K_Symmetry symmetry;
    magnetic::Magnetic_Atom_List atoms;
    magnetic::Magnetic_Domain_Set domains;
    magnetic::Shubnikov_Group shubnikov;
    // Fresh records and a range from 0 keep the second reading independent of the first.
    int first = 0, last = 0;
    std::ostringstream echo;
    magnetic::Read_Magnetic_Block(lines, first, last, symmetry, atoms, variant ? &shubnikov : nullptr,
                                  variant ? &domains : nullptr, variant ? &cell : nullptr, &echo);
    if (atoms.Count != static_cast<int>(atoms.Atoms.size())) std::abort();
    if (first < 0 || last < 0 || last > static_cast<int>(lines.lines.size())) std::abort();
    std::ostringstream report;
    magnetic::Report_Magnetic_Structure(report, symmetry, atoms, variant ? &domains : nullptr,
                                        variant ? &cell : nullptr);
  }
  return 0;
}
