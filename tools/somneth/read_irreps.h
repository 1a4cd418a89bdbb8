#pragma once
// Irreps given in the input file instead of computed: the irreps of G_k
// (block LITTLE_GROUP) or the physically irreducible representations of the
// whole space group (block FULL_GROUP_IR).  The block is read into the run's
// Gk_Irreps at its keyword line and echoed in the report at the KVEC line.
//
// Block layout (columns of the left-adjusted lines):
//   keyword, then from column 14: n_op, n_ir and n_ir dimensions (a negative
//   dimension announces a line of phases for that irrep);
//   per operator: a line with the operator (x,y,z form) from column 10, then
//   per irrep a line with the |d|^2 moduli (or real values) from column 10,
//   the first index fastest, and for a negative dimension a line with the
//   phases in turns.
#include <cstddef>

#include "tools/somneth/records.h"

namespace tools::somneth {

// Reads the block whose keyword stands in line `index` (0-based) of the run's
// input lines.  A count, a dimension, an operator or a value line that cannot
// be read, or a capacity passed, stops the run with a message naming the line.
void Read_Irreps_Block(Somneth_Run& run, std::size_t index);

// The echo of the block in the report, after the space group of the run has
// been set up from the input's symbol (or its generators).
void List_Read_Irreps(Somneth_Run& run);

}  // namespace tools::somneth
