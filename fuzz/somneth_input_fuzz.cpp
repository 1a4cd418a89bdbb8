// The input reader and driver of the representation analysis on arbitrary
// text: keyword lines, blocks of irreps, sites; then the analysis of every
// site when the input gets that far.  A stop of the run is a normal outcome;
// the records must stay consistent.
// Links: tools_somneth
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/somneth/basis_functions.h"
#include "tools/somneth/decomposition.h"
#include "tools/somneth/driver.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/site_representation.h"

using namespace tools::somneth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::ostringstream report, block, console;
  Somneth_Run run;
  run.Report = &report;
  run.Block = &block;
  run.Console = &console;
  try {
    Analysis_Driver(run, lines);
    const Gk_Irreps& gk = run.Gk;
    if (static_cast<int>(gk.Irrep_Dims.size()) != gk.N_Irreps) std::abort();
    if (static_cast<int>(gk.Gk_Op_Rot.size()) != gk.N_Gk_Ops) std::abort();
    if (run.Sites.Sites.size() > static_cast<std::size_t>(Max_Sites)) std::abort();
    if (!run.Model.Kvec_Given || !run.Model.Atoms_Given) return 0;
    for (int s = 0; s < static_cast<int>(run.Sites.Sites.size()); ++s) {
      Site_Calculations(run, s);
      if (run.Site.Missing_Return_Vector) continue;
      Decompose_Representations(run);
      Site_Basis_Functions(run, s);
    }
  } catch (const Program_Stop&) {
  }
  return 0;
}
