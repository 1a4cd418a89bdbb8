#pragma once
// The representation GAMMA of a site (the vectors on its atoms: axial for
// magnetic moments, polar for displacements; character chi_V chi_P) and its
// permutation representation reduced into the irreps of G_k by the character
// formula, with the exchange multiplets for magnetic moments.
#include <string>
#include <vector>

#include "tools/somneth/records.h"

namespace tools::somneth {

// "   1 Irep_k( 1) + 2 Irep_k( 3)": the sum of the irreps with their counts.
std::string Sum_Text(const std::vector<int>& counts);

// Fills run.Site.N_Mag and N_Perm and writes the decomposition of the site
// analysed last.
void Decompose_Representations(Somneth_Run& run);

}  // namespace tools::somneth
