// The QRL keyword reader of the formats group on arbitrary text, with the
// job description, the molecule blocks and every phase block asked for.
// Links: orbelin_formats
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/structure_file.h"

using namespace orbelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (int phase = 1; phase <= 2; ++phase) {
    crystal::Cell_Type cell;
    symmetry::Spg_Record spg;
    crystal::Atom_List atoms;
    formats::Struct_Job job;
    formats::Read_QRL_Structure(lines, cell, spg, atoms, std::nullopt, phase, &job);
    if (atoms.Count != static_cast<int>(atoms.Atoms.size())) std::abort();
    if (job.Pattern_Count != 0 && job.Pattern_Count != static_cast<int>(job.D_Limits.size()))
      std::abort();
    molecules::Molecular_Crystal crystal;
    text::File_Lines copy;
    copy.lines = lines;
    formats::Read_Molecular_Crystal_File("fuzz.qrl", crystal, "QRL", phase, &job, &copy);
    if (crystal.N_Mol != static_cast<int>(crystal.Mol.size())) std::abort();
    if (crystal.N_Free != static_cast<int>(crystal.Free_Atom.size())) std::abort();
  }
  return 0;
}
