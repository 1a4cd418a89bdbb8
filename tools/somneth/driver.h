#pragma once
// The input file of a run and its driver.  The file (the program's own .smb
// or the library's structure file .qrl, read with one grammar) holds keyword
// lines, acted on in file order:
//   TITLE text                 the title
//   SPGR symbol                space group (Hermann-Mauguin or Hall symbol)
//   GEN g1; g2; ...            space group from its generators
//   LITTLE_GROUP / FULL_GROUP_IR  irreps given in the file (before KVEC)
//   KVEC k1 k2 k3 label        the propagation vector and its zone label
//   BASIR ... AXI ... CEL      axial vectors (moments); positions in the cell
//   ATOM label type x y z      a site given by one position
//   SUBL label n, n lines      a site given by its whole orbit
// Lines beginning with "!" or "#" are comments; other lines are ignored.
#include <string>
#include <vector>

#include "tools/somneth/records.h"

namespace tools::somneth {

// The report banner of the run.
void Write_Report_Banner(std::ostream& out);
// The box of four lines that names the program, its version and its maker.
std::vector<std::string> Banner_Box();

// Reads the lines (each left-adjusted into run.Input_Lines) and acts on every
// keyword line: space group, k, the irreps of G_k (computed or read) and their
// listing, the group of k, the sites, and the atom summary.  Input errors stop
// the run (Program_Stop) with a message naming the line.
void Analysis_Driver(Somneth_Run& run, const std::vector<std::string>& lines);

// The component of k snapped to 1/2, 1/3, 2/3, 1/4, 3/4, 1/6, 5/6, 1/8, 3/8,
// 5/8 or 7/8 (with its sign) when within 0.001 of one of them.
float Snap_K_Component(float k);

}  // namespace tools::somneth
