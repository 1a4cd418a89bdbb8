#pragma once
// The basis functions of a site in the report (XX.bsr) and in the block of
// lines for the engine's control file (XX.qv): per irrep a SYMM line per
// atom with its BASR and BASI lines (the real and imaginary components of
// every function), read by the engine as the symmetry block of a magnetic
// phase refined on basis-function coefficients.
#include <string>

#include "tools/somneth/irrep_basis.h"
#include "tools/somneth/records.h"

namespace tools::somneth {

void Write_Site_Header(Somneth_Run& run, int s);
void Write_Site_Closing(Somneth_Run& run);
void Write_Irrep_Output(Somneth_Run& run, int s, int nu, const Irrep_Basis& basis);

// The BASR (real parts) or BASI (imaginary parts) line of atom j: per
// function three integers in 3 columns when all are integral, else three
// reals in 8 columns with 4 decimals; every value follows a blank, so that a
// free-format read never merges two of them.
std::string Basis_Line(const Irrep_Basis& basis, int j, bool imaginary);

}  // namespace tools::somneth
